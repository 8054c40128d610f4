// The second pass of a batch run: every record of the input file converted
// in turn, on several threads, with the result of converting them one after
// another on one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "io/interruptions.h"
#include "records/field_records.h"

namespace korvan {

// Why a station record was not converted.
enum class Fault {
  none,
  unreadable,        // its position or grid cannot be read: the run ends at it
  no_zone,           // an *81* record without a zone code, kept unchanged
  improper_zone,     // an *81* record whose zone code is no zone's, kept unchanged
  unavailable_zone,  // an *81* record of a zone without constants, kept unchanged
  no_position,       // an *81* record whose result no *80* record holds, kept unchanged
};

// What converting one record gave. A conversion that returns a bool says
// only whether the run goes on: false is a faulty record, which ends it.
struct RecordOutcome {
  RecordOutcome(bool go_on) : fault(go_on ? Fault::none : Fault::unreadable) {}  // NOLINT
  RecordOutcome(Fault why, int code) : fault(why), zone(code) {}
  bool ends_run() const { return fault == Fault::unreadable; }

  Fault fault = Fault::none;
  int zone = 0;  // the zone code of an improper or unavailable zone
};

// A station record not converted: its line of the input file (from 1), its
// "n name" label and why.
struct StationFault {
  std::size_t line = 0;
  std::string label;
  Fault fault = Fault::none;
  int zone = 0;
};

// What a second pass went through: the station records handled, up to and
// with the one that ended it, and those of them not converted, in file order.
struct RunTally {
  std::size_t stations = 0;
  std::vector<StationFault> faults;
};

// Calls convert(record, station) for each record of the batch input file, in
// file order, each run of records with a `convert` of its own, made by
// make_conversion, up to the end of the file or the first call that returns
// false (the run stops after that record). The record, its 80 columns, is a
// view that holds until the call returns: most records are left in the lines
// read. An interruption stops it between records, after the effects of every
// record before it are made, as end_batch_if_interrupted says; the records
// with `station_code` are the stations it counts.
//
// The records are read in runs, one thread at a time, by worker threads and
// by this one, each converting the runs it reads and keeping the effects of
// each record (its writes and listing page steps) instead of making them. The
// thread that completes the next run due makes its effects, and those of every
// later run done already, one thread at a time, in file order, while the others
// go on converting; where the process has more processors than threads, the
// files that take the most lines write them on threads of their own. So the
// files, the screen and the listing are those of one thread converting record
// after record: `convert` takes each station's values as its own, keeps in
// itself the room it reads them into, and may read the shared blocks, never
// write them.
// What cannot be deferred (a read, an open, a close, a write of the geoid or
// zone table, the ellipsoid constants, the listing kind or the page count)
// stops the program with an internal error when asked for while a run's
// effects are kept, on any thread.
// `station` says whether the record has `station_code`, which the run tests
// once for its count. `tally` gets the stations whose effects were made and
// their faults, as far as the run went, also when a failure ends it.
using RecordConversion = std::function<RecordOutcome(const RecordText&, bool station)>;
using ConversionMaker = std::function<RecordConversion()>;
void convert_records(const ConversionMaker& make_conversion, std::string_view station_code,
                     RunTally& tally);

// The first pass of a batch run: every record of the batch input file with
// `code` in columns 7-10 read as a geoid record (read_geoid) and added to the
// geoid table (add_geoid) in file order, one thread at a time; returns the number
// of records whose columns past 80 held more than blanks. The file is read to
// its end, on the threads that convert_records uses, each finding and reading
// the records of its runs: of a file opened by name and not read yet, each
// thread reads the blocks of its runs itself, at their offsets, and the lines
// across the seams of the blocks are joined in file order. An interruption
// stops it between runs, after station 0. `stations` gets the number of
// records with `station_code`.
int gather_geoid_records(std::string_view code, std::string_view station_code,
                         std::size_t& stations);

// The interruption of a batch run between two records, with the count of
// the stations handled before it, for a caller that tells it in its words.
struct BatchInterrupted : Interrupted {
  std::size_t stations = 0;
};

// Tells the screen how many stations of the batch file were handled,
// "0 INTERRUPTED AFTER STATION n", and throws BatchInterrupted.
[[noreturn]] void end_interrupted_batch(std::size_t stations);

// When the program has been interrupted: end_interrupted_batch. Tested after
// every record, so the test alone stands here.
inline void end_batch_if_interrupted(std::size_t stations) {
  if (interruption() != 0) end_interrupted_batch(stations);
}

// The number of threads asked of convert_records and gather_geoid_records,
// this one among them: KORVAN_THREADS when it is set to a number from 1 to
// 64, else the processors this process may run on. Any other setting is
// named in one line on standard error and the default is used. With 1 the
// records are converted on this thread, each effect made at once. Of more
// than two, no more work than the processors allowed less one, which the
// thread that writes the listing takes while the others convert, nor more
// than the runs' memory keeps busy: more threads would only share it in
// shorter runs, each handed over at a cost of its own.
int batch_threads();

// The number of threads of the command line's forward and inverse and of the
// module's conversions: KORVAN_THREADS as batch_threads reads it, else the
// processors this process may run on, at most kMostThreadsByDefault.
int conversion_threads();

// The most threads the command line's filters and the module take unless
// asked for more.
inline constexpr int kMostThreadsByDefault = 4;

}  // namespace korvan

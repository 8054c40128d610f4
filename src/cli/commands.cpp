#include "cli/commands.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "cli/angles_in.h"
#include "cli/batch_geojson.h"
#include "cli/text.h"
#include "cli/zone_choice.h"
#include "dialogue/dialogues.h"
#include "io/channels.h"
#include "io/interruptions.h"
#include "io/output_file.h"
#include "report/report.h"
#include "zones/convert.h"

namespace korvan::cli {

namespace {

constexpr std::size_t kProjectColumns = 8;

// Takes every byte and keeps none: the screen of a run without --verbose (an
// unbound screen would be standard output).
class DiscardBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type ch) override { return traits_type::not_eof(ch); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// The screen of a command: standard error with --verbose, else nowhere.
class Screen {
 public:
  Screen(bool verbose, std::ostream& err) : discard_(&buffer_), out_(verbose ? err : discard_) {
    bind(kScreen, nullptr, &out_);
  }
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;
  ~Screen() { bind(kScreen, nullptr, nullptr); }

 private:
  DiscardBuffer buffer_;
  std::ostream discard_;
  std::ostream& out_;
};

// A failure of the files a batch names: not a usage error, exit 1.
struct FileError {
  std::string message;
};

int listing_kind(const Options& o) {
  if (!o.kind) return 0;
  for (std::size_t i = 0; i < std::size(kListingKinds); ++i) {
    if (*o.kind == kListingKinds[i]) return static_cast<int>(i) + 1;
  }
  throw UsageError{"--kind is preliminary or final"};
}

std::string project_number(const Options& o) {
  const std::string project = o.project.value_or("");
  if (project.size() > kProjectColumns) throw UsageError{"--project has at most 8 characters"};
  return project + std::string(kProjectColumns - project.size(), ' ');
}

void open_input(const std::string& name) {
  if (!open(kInput, name, OpenStatus::old)) {
    throw FileError{"cannot open " + name + ": " + channels.last_error};
  }
}

// Two names of one file, whether or not it exists yet: their paths with
// links, "." and ".." resolved as far as the folders exist.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code error_a;
  std::error_code error_b;
  const auto path_a = std::filesystem::weakly_canonical(std::filesystem::absolute(a), error_a);
  const auto path_b = std::filesystem::weakly_canonical(std::filesystem::absolute(b), error_b);
  return error_a || error_b ? a == b : path_a == path_b;
}

// Every refusal comes before any output is made, so that a refused run leaves
// no empty file behind: an output naming the input or an earlier output, and
// unless `force`, one that exists.
void check_outputs(const std::vector<std::string>& names, bool force) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (names_open_file(name, kInput)) throw FileError{name + " is the input; give another name"};
    for (std::size_t j = 0; j < i; ++j) {
      if (same_file(name, names[j])) {
        throw FileError{name + " is another output; give another name"};
      }
    }
    std::error_code error;
    if (!force && std::filesystem::exists(name, error)) {
      throw FileError{name + " exists; --force writes over it"};
    }
  }
}

void open_output_file(int unit, const std::string& name, bool force) {
  if (!open(unit, name, force ? OpenStatus::unknown : OpenStatus::new_)) {
    throw FileError{"cannot write " + name + ": " + channels.last_error};
  }
}

// Reads the zones of -z.
ZoneRequest batch_zones(const Options& o) {
  if (!o.zones) throw UsageError{"batch forward needs -z CODES"};
  ZoneRequest request = read_zones(*o.zones, 3);
  if (request.automatic) throw UsageError{"batch forward needs zone codes, not auto"};
  return request;
}

// The codes of -z as the dialogue's (I4,1X,I4,1X,I4) answer holds them.
ZoneCodes batch_codes(const ZoneRequest& request) {
  ZoneCodes icode{};
  for (std::size_t i = 0; i < request.codes.size(); ++i) icode[i] = request.codes[i];
  return icode;
}

// The listing kind, project number and unit of the run, before it converts.
void set_listing(const Options& o, const Unit& unit) {
  report_block.to_write("setting the listing kind") = {listing_kind(o), project_number(o),
                                                       unit.grid};
}

int close_outputs(std::ostream& err) {
  int status = 0;
  close(kInput);
  for (const int unit : {kListing, kRecords}) {
    const std::string name = channels.unit[static_cast<std::size_t>(unit)].path.string();
    if (!is_open(unit) || close(unit)) continue;
    if (channels.last_errno == EEXIST) {
      err << "korvan: " << name << " was made by another program during the run; "
          << "the run's file was not kept (--force writes over it)\n";
    } else {
      err << "korvan: " << name << " was not written in full: " << channels.last_error << '\n';
    }
    status = 1;
  }
  return status;
}

BatchResult batch_forward(const Options& o, const std::string& input) {
  if (!o.listing) throw UsageError{"batch forward needs -l LISTING"};
  const ZoneRequest zones = batch_zones(o);
  const ZoneCodes icode = batch_codes(zones);
  set_listing(o, unit_of(o, zones));
  open_input(input);
  std::vector<std::string> outputs{*o.listing};
  if (o.geojson_file) outputs.push_back(*o.geojson_file);
  check_outputs(outputs, o.force);
  open_output_file(kListing, *o.listing, o.force);
  return run_batgp(icode);
}

BatchResult batch_inverse(const Options& o, const std::string& input) {
  if (!o.output) throw UsageError{"batch inverse needs -o OUTPUT"};
  set_listing(o, unit_of(o, {}));
  open_input(input);
  std::vector<std::string> outputs{*o.output};
  if (o.listing) outputs.push_back(*o.listing);
  if (o.geojson_file) outputs.push_back(*o.geojson_file);
  check_outputs(outputs, o.force);
  open_output_file(kRecords, *o.output, o.force);
  if (o.listing) open_output_file(kListing, *o.listing, o.force);
  return run_batpc(o.listing ? 1 : 0);
}

// The GeoJSON of a run that ended, made from its files, written to the file
// of --geojson as the run's outputs are: to a temporary that takes the name
// at the end, over a file that has it only with --force.
int write_geojson(const Options& o, const BatchResult& result, bool forward, std::ostream& err) {
  if (!o.geojson_file) return 0;
  RunStations run{result.done.stations, {}};
  for (const StationFault& fault : result.done.faults) run.failed_lines.push_back(fault.line);
  const std::string& input = o.words[2];
  const ZoneRequest zones = forward ? batch_zones(o) : ZoneRequest{};
  const Unit unit = unit_of(o, zones);
  const std::string json = forward ? forward_collection(input, zones.codes, unit, run)
                                   : inverse_collection(input, *o.output, unit, run);
  const std::string& name = *o.geojson_file;
  int error = 0;
  const auto file = o.force ? OutputFile::write_over(name, error) : OutputFile::create(name, error);
  if (file) {
    const auto size = static_cast<std::streamsize>(json.size());
    const bool whole = file->sputn(json.data(), size) == size;
    error = file->finish(whole, true);
    if (error == 0 && !whole) error = EIO;
  }
  if (error == 0) return 0;
  if (error == EEXIST) {
    err << "korvan: " << name << " was made by another program during the run; "
        << "the run's file was not kept (--force writes over it)\n";
  } else {
    err << "korvan: cannot write " << name << ": " << std::strerror(error) << '\n';
  }
  return 1;
}

// Why a station was not converted, in the words of the dialogue's messages.
std::string fault_reason(const StationFault& fault, bool forward) {
  const std::string code = four_digits(fault.zone);
  switch (fault.fault) {
    case Fault::unreadable:
      return forward ? "faulty position (unreadable, out of range or south); the run ends here"
                     : "the grid cannot be read; the run ends here";
    case Fault::no_zone:
      return "no state zone code, record kept unchanged";
    case Fault::improper_zone:
      return "improper state zone code " + code + ", record kept unchanged";
    case Fault::unavailable_zone:
      return "the zone constants are not yet available for " + code + ", record kept unchanged";
    case Fault::no_position:
    case Fault::none:
      break;
  }
  return "no position computed, record kept unchanged";
}

// One line for each station not converted, naming the input line and the
// station, a line for a read that failed and one for records cut at column
// 80, and the count of the stations converted; 1 when any station was not
// converted.
int tell_result(const BatchResult& result, const std::string& input, bool forward,
                std::ostream& err) {
  for (const StationFault& fault : result.done.faults) {
    const std::string station =
        fault.label.empty() ? "a station without serial number or name" : "station " + fault.label;
    err << "korvan: " << input << ": line " << fault.line << ": " << station << ": "
        << fault_reason(fault, forward) << '\n';
  }
  if (result.read_error != 0) {
    err << "korvan: " << input << ": cannot be read: " << std::strerror(result.read_error) << '\n';
  }
  if (result.long_records != 0) {
    err << "korvan: " << input << ": " << result.long_records
        << (result.long_records == 1 ? " record" : " records")
        << " longer than 80 columns: only columns 1-80 were read\n";
  }
  if (result.counted) {
    err << "korvan: " << result.converted() << " of " << result.stations << " stations converted\n";
  }
  return result.failed() ? 1 : 0;
}

// The outcome of a print in the command's words; the reason is the
// dialogue's, as the printer or the system gave it.
int tell_printing(const PrintOutcome& outcome, const std::string& listing, std::ostream& err) {
  switch (outcome.fault) {
    case PrintFault::none:
      if (!outcome.request.empty()) err << "korvan: request id is " << outcome.request << '\n';
      return 0;
    case PrintFault::cannot_read:
      err << "korvan: " << listing << ": cannot be read: " << outcome.why << '\n';
      break;
    case PrintFault::no_printer:
      err << "korvan: the printer cannot be reached: " << outcome.why << '\n';
      break;
    case PrintFault::failed:
      err << "korvan: printing failed: " << outcome.why << '\n';
      break;
  }
  return 1;
}

// korvan zones --at LAT LON: the zone of the point, and the zones whose
// county lines pass too close to it to tell.
int zone_at(const Options& o, std::ostream& out, std::ostream& err) {
  if (o.csv) throw UsageError{"zones --at takes no option --csv"};
  std::string point;
  for (std::size_t i = 1; i < o.words.size(); ++i) point += o.words[i] + ' ';
  const auto read = read_position(point);
  const auto* p = std::get_if<Position>(&read);
  if (o.words.size() != 3 || !p) throw UsageError{"zones --at takes a latitude and a longitude"};
  const double lat = p->lat.sign * p->lat.degrees;
  const double lon = p->lon.sign * p->lon.degrees;
  const std::optional<int> code = zone_of_point(lat, lon);
  if (!code) {
    err << "korvan: no zone holds the point\n";
    return 1;
  }
  out << four_digits(*code) << ' ' << zone_info(*code).name << '\n';
  for (const int near : zones_near_boundary(lat, lon, zones_holding(lat, lon))) {
    if (near != *code)
      err << "korvan: the point lies near the boundary of " << zone_label(near) << '\n';
  }
  return 0;
}

}  // namespace

int zones(const Options& o, std::ostream& out, std::ostream& err) {
  allow_only(o, kZones, "zones");
  set_up_conversions();
  if (o.at) return zone_at(o, out, err);
  if (o.words.size() > 1) throw UsageError{"zones takes no file"};
  out << (o.epsg ? epsg_table(o.csv) : zone_table(o.csv));
  return 0;
}

int batch(const Options& o, std::ostream& err) {
  if (o.words.size() != 3 || (o.words[1] != "forward" && o.words[1] != "inverse")) {
    throw UsageError{"batch takes forward or inverse and one input file"};
  }
  // "-" names standard input or output for the filters; here it made a file
  // of that name, which the next run then found existing.
  for (const auto* name :
       {&o.words[2], o.listing ? &*o.listing : nullptr, o.output ? &*o.output : nullptr,
        o.geojson_file ? &*o.geojson_file : nullptr}) {
    if (name && *name == "-") throw UsageError{"batch reads and writes named files, not '-'"};
  }
  const bool forward = o.words[1] == "forward";
  if (forward) {
    allow_only(o, kBatchForward, "batch forward");
  } else {
    allow_only(o, kBatchInverse, "batch inverse");
  }
  set_up_conversions();
  // A signal ends the run between two records, as in the dialogue.
  watch_interruptions();
  int status = 0;
  bool interrupted = false;
  std::string after;  // " after station n" of an interruption between two records
  std::optional<BatchResult> result;
  {
    // The run's screen lines (its progress and any faulty record) go to
    // standard error with --verbose alone: a script reads the command's own.
    const Screen screen(o.verbose, err);
    try {
      result = forward ? batch_forward(o, o.words[2]) : batch_inverse(o, o.words[2]);
    } catch (const FileError& failure) {
      err << "korvan: " << failure.message << '\n';
      status = 1;
    } catch (const BatchInterrupted& stop) {
      // Ended like the dialogue: the files keep the stations converted so far.
      interrupted = true;
      after = " after station " + std::to_string(stop.stations);
    } catch (const Interrupted&) {
      interrupted = true;
    } catch (...) {
      close_outputs(err);
      throw;
    }
    status = std::max(status, close_outputs(err));
  }
  if (interrupted) {
    err << "korvan: interrupted" << after << '\n';
    return exit_status();
  }
  if (result) {
    // Made from the run's files, and so only when they were all kept.
    if (status == 0) status = write_geojson(o, *result, forward, err);
    status = std::max(status, tell_result(*result, o.words[2], forward, err));
  }
  return status;
}

int print(const Options& o, std::ostream& err) {
  allow_only(o, kPrint, "print");
  if (o.words.size() != 2) throw UsageError{"print takes one listing file"};
  watch_interruptions();
  std::optional<PrintOutcome> outcome;
  {
    // The dialogue's messages go to standard error with --verbose alone; the
    // command tells the outcome in its own words.
    const Screen screen(o.verbose, err);
    try {
      outcome = print_listing(o.words[1]);
    } catch (const Interrupted&) {
    }
    close_all();
  }
  if (!outcome) {
    err << "korvan: interrupted\n";
    return exit_status();
  }
  if (interruption() != 0) return exit_status();
  return tell_printing(*outcome, o.words[1], err);
}

}  // namespace korvan::cli

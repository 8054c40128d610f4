#include "cli/commands.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "cli/text.h"
#include "cli/zone_choice.h"
#include "dialogue/dialogues.h"
#include "io/channels.h"
#include "io/interruptions.h"
#include "report/report.h"
#include "zones/convert.h"

namespace korvan::cli {

namespace {

constexpr std::size_t kProjectColumns = 8;

// A failure of the files a batch names: not a usage error, exit 1.
struct FileError {
  std::string message;
};

int listing_kind(const Options& o) {
  if (!o.kind) return 0;
  if (*o.kind == "preliminary") return 1;
  if (*o.kind == "final") return 2;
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
  check_outputs({*o.listing}, o.force);
  open_output_file(kListing, *o.listing, o.force);
  return run_batgp(icode);
}

BatchResult batch_inverse(const Options& o, const std::string& input) {
  if (!o.output) throw UsageError{"batch inverse needs -o OUTPUT"};
  set_listing(o, unit_of(o, {}));
  open_input(input);
  std::vector<std::string> outputs{*o.output};
  if (o.listing) outputs.push_back(*o.listing);
  check_outputs(outputs, o.force);
  open_output_file(kRecords, *o.output, o.force);
  if (o.listing) open_output_file(kListing, *o.listing, o.force);
  return run_batpc(o.listing ? 1 : 0);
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
// station, a line for a read that failed, and the count of the stations
// converted; 1 when any station was not converted.
int tell_result(const BatchResult& result, const std::string& input, bool forward,
                std::ostream& err) {
  if (!result.failed()) return 0;
  for (const StationFault& fault : result.done.faults) {
    const std::string station =
        fault.label.empty() ? "a station without serial number or name" : "station " + fault.label;
    err << "korvan: " << input << ": line " << fault.line << ": " << station << ": "
        << fault_reason(fault, forward) << '\n';
  }
  if (result.read_error != 0) {
    err << "korvan: " << input << ": cannot be read: " << std::strerror(result.read_error) << '\n';
  }
  if (result.counted) {
    err << "korvan: " << result.converted() << " of " << result.stations << " stations converted\n";
  }
  return 1;
}

}  // namespace

int zones(const Options& o, std::ostream& out) {
  allow_only(o, kZones, "zones");
  if (o.words.size() > 1) throw UsageError{"zones takes no file"};
  set_up_conversions();
  out << zone_table(o.csv);
  return 0;
}

int batch(const Options& o, std::ostream& err) {
  if (o.words.size() != 3 || (o.words[1] != "forward" && o.words[1] != "inverse")) {
    throw UsageError{"batch takes forward or inverse and one input file"};
  }
  // "-" names standard input or output for the filters; here it made a file
  // of that name, which the next run then found existing.
  for (const auto* name :
       {&o.words[2], o.listing ? &*o.listing : nullptr, o.output ? &*o.output : nullptr}) {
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
  // The run's screen lines (its progress and any faulty record) go to standard error.
  bind(kScreen, nullptr, &err);
  int status = 0;
  std::optional<BatchResult> result;
  try {
    result = forward ? batch_forward(o, o.words[2]) : batch_inverse(o, o.words[2]);
  } catch (const FileError& failure) {
    err << "korvan: " << failure.message << '\n';
    status = 1;
  } catch (const Interrupted&) {
    // Ended like the dialogue: the files keep the stations converted so far.
    close_outputs(err);
    bind(kScreen, nullptr, nullptr);
    err << "korvan: interrupted\n";
    return exit_status();
  } catch (...) {
    close_outputs(err);
    bind(kScreen, nullptr, nullptr);
    throw;
  }
  status = std::max(status, close_outputs(err));
  bind(kScreen, nullptr, nullptr);
  if (result) status = std::max(status, tell_result(*result, o.words[2], forward, err));
  return status;
}

int print(const Options& o, std::ostream& err) {
  allow_only(o, kPrint, "print");
  if (o.words.size() != 2) throw UsageError{"print takes one listing file"};
  bind(kScreen, nullptr, &err);
  watch_interruptions();
  bool printed = false;
  try {
    printed = print_listing(o.words[1]);
  } catch (const Interrupted&) {
    err << "korvan: interrupted\n";
  }
  close_all();
  bind(kScreen, nullptr, nullptr);
  return interruption() != 0 ? exit_status() : printed ? 0 : 1;
}

}  // namespace korvan::cli

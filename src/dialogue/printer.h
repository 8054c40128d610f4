// The listing printer, reached the way a Unix user prints.
//
// By default a listing goes to the print spooler: the lp command of CUPS is
// started directly (no shell) and the listing is written to its standard
// input. The environment variable KORVAN_PRINTER chooses another printer: a
// value with a "/" is a file or device path written directly (/dev/usb/lp0),
// any other value is a destination name handed to lp -d. Either way every
// line reaches the printer ended by CR LF, as a line printer wants it.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvan {

// The only setting the program reads.
inline constexpr const char* kPrinterVariable = "KORVAN_PRINTER";

// Where a listing goes, as KORVAN_PRINTER says (`setting` is its value, or
// null when it is not set).
struct PrinterTarget {
  bool is_path = false;  // true: write `name` directly as a file or device
  std::string name;      // the path, or the lp destination; empty: lp's default
};
PrinterTarget printer_target(const char* setting);

// The lp command line for a job titled `title`: landscape at 17 characters
// and 8 lines per inch fits 133-column lines on a page of a filtered queue,
// and a raw queue passes the text through unchanged.
std::vector<std::string> lp_command(const PrinterTarget& target, std::string_view title);

// Opens channel `unit` for writing on the printer, for a job titled `title`.
// Returns false when the printer cannot be reached, with the reason in *why.
// The job ends when the channel is closed: close() then returns false if the
// job failed, and *why says why (lp's own message when lp failed); when lp
// took the job, *request is the id lp gave it (queue-12), which lp cancel
// takes, and stays empty for a file or device.
bool open_printer(int unit, std::string_view title, const std::shared_ptr<std::string>& why,
                  const std::shared_ptr<std::string>& request);

// The job id of lp's "request id is queue-12 (1 file(s))" among its lines;
// empty when none names one.
std::string request_id(const std::string& said);

}  // namespace korvan

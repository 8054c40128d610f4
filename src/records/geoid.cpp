#include "records/geoid.h"

#include <algorithm>

#include "records/channels.h"
#include "records/layout.h"

namespace korvan {

namespace {

constexpr std::size_t kGeoidTextLength = 5;

}  // namespace

int donum() {
  return static_cast<int>(geods.gdnum.size());
}

void empty_geoid_table() {
  geods.gdnum.clear();
  geods.gdval.clear();
}

void add_geoid(std::string_view record) {
  static const Layout kSerial("(T11,I3)");
  static const Layout kHeight("(T72,A5)");
  static const Layout kUnreadable("(' SERIAL NUMBER CANNOT BE READ, RECORD IGNORED: ',A)");
  int serial = 0;
  if (read_text(record, kSerial, {&serial}) != ReadStatus::ok) {
    write(kScreen, kUnreadable, {record});
    return;
  }
  std::string height(kGeoidTextLength, ' ');
  read_text(record, kHeight, {&height});
  geods.gdnum.push_back(serial);
  geods.gdval.push_back(std::move(height));
}

std::string find_geoid(int serial) {
  // The whole table is scanned so that the last record of a serial number counts.
  std::string height(kGeoidTextLength, ' ');
  const double wanted = serial;
  const std::size_t count = std::min(geods.gdnum.size(), geods.gdval.size());
  for (std::size_t i = 0; i < count; ++i) {
    if (geods.gdnum[i] == wanted) height = geods.gdval[i];
  }
  return height;
}

}  // namespace korvan

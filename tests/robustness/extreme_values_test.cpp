// Positions far outside every zone and values that drive the projections to
// NaN or infinity, typed and in batch records: latitude 90, seconds
// 99.99999, negative degrees, a northing of 99999999999, exponents up to
// 1E308. Each must give a defined, printed result in fixed columns, with
// asterisks where a number does not fit, and never a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "robustness/hostile.h"

namespace korvan::testing {
namespace {

// Lambert (CA 4), oblique Mercator (AK 1) and transverse Mercator (NV C).
const std::string kThreeZones = "0404,5001,2702";

std::vector<std::string> screen_lines_after(const std::string& screen, const std::string& caption) {
  std::vector<std::string> found;
  for (std::size_t at = screen.find(caption); at != std::string::npos;
       at = screen.find(caption, at + 1)) {
    const std::size_t start = screen.find('\n', at + caption.size() - 1) + 1;
    found.push_back(screen.substr(start, screen.find('\n', start) - start));
  }
  return found;
}

bool digits_or_asterisks(std::string_view columns) {
  return columns.find_first_not_of("0123456789") == std::string_view::npos ||
         columns.find_first_not_of('*') == std::string_view::npos;
}

// A converted record: 80 columns, *80*, position fields of digits or
// asterisks, N or S and W or E.
void expect_converted(const std::string& records) {
  EXPECT_TRUE(records_well_formed(records));
  for (std::size_t start = 0; start + kRecordColumns < records.size() + 1;
       start += kRecordColumns + 1) {
    const std::string r = records.substr(start, kRecordColumns);
    EXPECT_EQ(r.substr(6, 4), "*80*") << r;
    for (const auto& [first, length] :
         {std::pair{44, 2}, {46, 2}, {48, 7}, {56, 3}, {59, 2}, {61, 7}}) {
      EXPECT_TRUE(digits_or_asterisks(r.substr(first, length))) << r;
    }
    EXPECT_TRUE(r[55] == 'N' || r[55] == 'S') << r;
    EXPECT_TRUE(r[68] == 'W' || r[68] == 'E') << r;
  }
}

struct Typed {
  const char* what;
  std::string first;   // latitude, or northing
  std::string second;  // longitude, or easting
  std::string direction = "W";
};

TEST(ExtremeValues, TypedPositionsGiveFixedColumnsOnScreenAndListing) {
  const Typed points[]{
      {"latitude 90", "90 00 00", "118 30 00"},
      {"the south pole, east", "-90 00 00", "000 00 00", "E"},
      {"seconds 99.99999", "45 30 99.99999", "096 30 99.99999"},
      {"negative degrees", "-5 30 00", "-96 30 00"},
      {"every field at its largest", "99 99 99.99999", "999 99 99.99999"},
      {"seconds of 1E300 and of -1D308", "00 00 1E300", "000 00 -1D308"},
      {"seconds below the smallest double", "00 00 1E-400", "000 00 1E-400"},
  };
  for (const Typed& p : points) {
    SCOPED_TRACE(p.what);
    Folder f;
    const ProcessResult screen = run_korvan("1\nY\nN\n" + p.first + "\n" + p.second + "\n" +
                                            p.direction + "\n" + kThreeZones + "\nN\nN\n");
    ASSERT_TRUE(ended_in_order(screen));
    const auto results =
        screen_lines_after(screen.screen, "   NORTH(Y)     EAST(X)   ZONE   CONVERGENCE  SCALE\n");
    ASSERT_EQ(results.size(), 3u) << screen.screen;
    for (const std::string& line : results) EXPECT_EQ(line.size(), 56u) << "[" << line << "]";
    const ProcessResult listed =
        run_korvan("1\nY\nY\nX.LST\nEXTREME\n" + p.first + "\n" + p.second + "\n" + p.direction +
                   "\n" + kThreeZones + "\nN\nN\n");
    ASSERT_TRUE(ended_in_order(listed));
    const std::string listing = f.read("X.LST");
    EXPECT_TRUE(listing_well_formed(listing));
    EXPECT_EQ(count_of(listing, "\n EXTREME "), 1u) << listing;
  }
}

TEST(ExtremeValues, TypedGridPointsGiveFixedColumnsAndWellFormedRecords) {
  const Typed points[]{
      {"a northing of 99999999999", "99999999999", "99999999999"},
      {"a northing of 99999999999 metres", "99999999999.", "-9999999999."},
      {"1E300 and -1E300", "1E300", "-1E300"},
      {"-1D308 and 1E-300", "-1D308", "1E-300"},
      {"the origin", "0", "0"},
  };
  for (const Typed& p : points) {
    SCOPED_TRACE(p.what);
    Folder f;
    const ProcessResult screen =
        run_korvan("2\nY\nN\nN\n" + p.first + "\n" + p.second + "\n" + kThreeZones + "\nN\nN\n");
    ASSERT_TRUE(ended_in_order(screen));
    const auto results =
        screen_lines_after(screen.screen,
                           "0  LATITUDE        LONGITUDE        ZONE    CONVERGENCE    SCALE "
                           "FACTOR\n   NORTH           WEST\n\n");
    ASSERT_EQ(results.size(), 3u) << screen.screen;
    for (const std::string& line : results) EXPECT_EQ(line.size(), 71u) << "[" << line << "]";
    const ProcessResult listed = run_korvan("2\nY\nY\nX.LST\nY\nX.DAT\nEXTREME\n" + p.first + "\n" +
                                            p.second + "\n" + kThreeZones + "\nN\nN\n");
    ASSERT_TRUE(ended_in_order(listed));
    EXPECT_TRUE(listing_well_formed(f.read("X.LST")));
    EXPECT_EQ(count_of(f.read("X.LST"), "\nEXTREME "), 1u);
    const std::string records = f.read("X.DAT");
    EXPECT_EQ(count_of(records, "\n"), 3u);
    expect_converted(records);
  }
}

TEST(ExtremeValues, BatchRecordsFarOutsideEveryZone) {
  const std::vector<std::string> positions{
      record({{7, "*80*"}, {15, "NINES"}, {45, "9999999999999999999999999"}}),
      record({{7, "*80*"}, {15, "POLE"}, {45, "90000000000N000000000000E"}}),
      record({{7, "*80*"}, {15, "NEGATIVE"}, {45, "-5-1-999999N-96-1-999999W"}}),
      record({{7, "*80*"}, {15, "EXPONENTS"}, {45, "00001E300  N00000-1D308 W"}}),
  };
  std::string grids;
  for (const char* zone : {"0404", "5001", "2702"}) {
    grids += record({{7, "*81*"}, {15, "NINES"}, {45, "999999999999999999999"}, {66, zone}}) + "\n";
    grids +=
        record({{7, "*81*"}, {15, "EXPONENTS"}, {45, "     1E300     -1D308"}, {66, zone}}) + "\n";
    grids += record({{7, "*81*"}, {15, "ZERO"}, {66, zone}}) + "\n";
  }
  Folder f;
  std::string input;
  for (const std::string& p : positions) (input += p) += "\n";
  f.make("GP.DAT", input);
  f.make("PC.DAT", grids);
  const ProcessResult forward = run_korvan("1\nN\nGP.DAT\nGP.LST\n" + kThreeZones + "\n1\nT\nN\n");
  ASSERT_TRUE(ended_in_order(forward));
  EXPECT_TRUE(listing_well_formed(f.read("GP.LST")));
  for (const char* name : {"NINES", "POLE", "NEGATIVE", "EXPONENTS"}) {
    EXPECT_EQ(count_of(f.read("GP.LST"), std::string("\n ") + name + " "), 1u) << name;
  }
  const ProcessResult inverse = run_korvan("2\nN\nPC.DAT\nOUT.DAT\nY\nPC.LST\n1\nT\nN\n");
  ASSERT_TRUE(ended_in_order(inverse));
  EXPECT_TRUE(f.unchanged());
  EXPECT_TRUE(listing_well_formed(f.read("PC.LST")));
  EXPECT_EQ(count_of(f.read("OUT.DAT"), "\n"), 9u);
  expect_converted(f.read("OUT.DAT"));
}

}  // namespace
}  // namespace korvan::testing

// Positions far outside every zone and values that drive the projections to
// NaN or infinity, typed and in batch records: latitude 90, negative degrees,
// a northing of 99999999999, exponents up to 1E308. Each must give a defined,
// printed result in fixed columns, with asterisks where a number does not fit
// the listing, and never a crash. A position no angle has (minutes 60,
// seconds 99.99999) is asked again or is a faulty record, and a result that
// fits no record leaves its record unchanged.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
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

const std::string kKept = ": NO POSITION COMPUTED, RECORD KEPT UNCHANGED\n";

// The first column (counted from 0) and width of the position fields of a converted record:
// latitude degrees, minutes and seconds, then longitude degrees, minutes and seconds.
constexpr std::pair<std::size_t, std::size_t> kPositionFields[] = {{44, 2}, {46, 2}, {48, 7},
                                                                   {56, 3}, {59, 2}, {61, 7}};

bool digits(std::string_view columns) {
  return columns.find_first_not_of("0123456789") == std::string_view::npos;
}

// A converted record: 80 columns, *80*, position fields of digits that read
// back as a position, N or S and W or E. Never asterisks.
void expect_converted(const std::string& r) {
  EXPECT_EQ(r.size(), kRecordColumns);
  EXPECT_EQ(r.substr(6, 4), "*80*") << r;
  for (const auto& [first, length] : kPositionFields) {
    EXPECT_TRUE(digits(r.substr(first, length))) << r;
  }
  EXPECT_LE(std::stoi(r.substr(44, 2)), 90) << r;
  EXPECT_LE(std::stoi(r.substr(46, 2)), 59) << r;
  EXPECT_LE(std::stoi(r.substr(48, 7)), 6000000) << r;
  EXPECT_LE(std::stoi(r.substr(56, 3)), 360) << r;
  EXPECT_LE(std::stoi(r.substr(59, 2)), 59) << r;
  EXPECT_LE(std::stoi(r.substr(61, 7)), 6000000) << r;
  EXPECT_TRUE(r[55] == 'N' || r[55] == 'S') << r;
  EXPECT_TRUE(r[68] == 'W' || r[68] == 'E') << r;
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
      // The farthest south two columns hold ("-90" would put its 0 in the
      // blank column after them, and is refused), on Greenwich.
      {"the farthest south, 0 E", "-9 59 60", "000 00 00", "E"},
      {"seconds 60 exactly", "45 30 60.00000", "096 30 60"},
      {"negative degrees", "-5 30 00", "-96 30 00"},
      {"longitude 360 59 60", "00 00 00", "360 59 60"},
      {"seconds of -1D308", "00 00 -1D308", "000 00 -1D308"},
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

// A typed position no angle has gets its message and the same prompt again;
// the answer typed then is the one converted.
TEST(ExtremeValues, TypedPositionsOutOfRangeAreAskedAgain) {
  const std::string good_latitude = "35 00 00\n";
  const std::string good_longitude = "118 30 00\n";
  const std::pair<const char*, const char*> latitudes[]{
      {"degrees 91", "91 00 00"},
      {"minutes 60", "45 60 00"},
      {"seconds 60.00001", "45 30 60.00001"},
      {"every field at its largest", "99 99 99.99999"},
      {"seconds 1E300", "00 00 1E300"},
  };
  const std::pair<const char*, const char*> longitudes[]{
      {"degrees 361", "361 00 00"},
      {"minutes 60", "096 60 00"},
      {"seconds 99.99999", "096 30 99.99999"},
      {"every field at its largest", "999 99 99.99999"},
  };
  const std::string prompt = "0ENTER LATITUDE:\n";
  const std::string again = "0 THE ANSWER IS OUT OF RANGE, PLEASE TYPE IT AGAIN\n";
  const std::string plain =
      run_korvan("1\nY\nN\n" + good_latitude + good_longitude + "W\n0405\nN\nN\n").screen;
  for (const auto& [what, latitude] : latitudes) {
    SCOPED_TRACE(std::string("latitude, ") + what);
    const ProcessResult r = run_korvan("1\nY\nN\n" + std::string(latitude) + "\n" + good_latitude +
                                       good_longitude + "W\n0405\nN\nN\n");
    ASSERT_TRUE(ended_in_order(r));
    EXPECT_EQ(count_of(r.screen, again + prompt), 1u) << r.screen;
    const std::string asked = prompt + " DD MM SS.SSSSS\n\n";
    std::string want = plain;
    want.insert(want.find(asked) + asked.size(), again + asked);
    EXPECT_TRUE(same_screen(want, r.screen));
  }
  for (const auto& [what, longitude] : longitudes) {
    SCOPED_TRACE(std::string("longitude, ") + what);
    const ProcessResult r = run_korvan("1\nY\nN\n" + good_latitude + std::string(longitude) + "\n" +
                                       good_longitude + "W\n0405\nN\nN\n");
    ASSERT_TRUE(ended_in_order(r));
    EXPECT_EQ(count_of(r.screen, again + "0ENTER LONGITUDE: \n"), 1u) << r.screen;
    EXPECT_EQ(count_of(r.screen, "   NORTH(Y)     EAST(X)"), 1u);
    EXPECT_EQ(r.screen.substr(r.screen.find("   NORTH(Y)")),
              plain.substr(plain.find("   NORTH(Y)")));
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
    // Each zone's result is a record that reads back, or no record and the
    // message that says so.
    const std::string records = f.read("X.DAT");
    EXPECT_TRUE(records_well_formed(records));
    for (const std::string& r : lines_of(records)) expect_converted(r);
    EXPECT_EQ(count_of(records, "\n") + count_of(listed.screen, "0 STATION EXTREME" + kKept), 3u);
  }
}

TEST(ExtremeValues, BatchRecordsFarOutsideEveryZone) {
  const std::vector<std::string> positions{
      record({{7, "*80*"}, {15, "POLE"}, {45, "90000000000N000000000000E"}}),
      record({{7, "*80*"}, {15, "NEGATIVE"}, {45, "-5-1-999999N-96-1-999999W"}}),
      record({{7, "*80*"}, {15, "EXPONENTS"}, {45, "0000-1D308 N00000-1D308 W"}}),
      record({{7, "*80*"}, {15, "SIXTY"}, {45, "89596000000N360596000000W"}}),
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
  EXPECT_EQ(count_of(forward.screen, "ERROR IN KESTRAN"), 0u);
  for (const char* name : {"POLE", "NEGATIVE", "EXPONENTS", "SIXTY"}) {
    EXPECT_EQ(count_of(f.read("GP.LST"), std::string("\n ") + name + " "), 1u) << name;
  }
  const ProcessResult inverse = run_korvan("2\nN\nPC.DAT\nOUT.DAT\nY\nPC.LST\n1\nT\nN\n");
  ASSERT_TRUE(ended_in_order(inverse));
  EXPECT_TRUE(f.unchanged());
  EXPECT_TRUE(listing_well_formed(f.read("PC.LST")));
  // Every record is there: converted, or kept as it was with the message.
  const std::vector<std::string> in = lines_of(grids);
  const std::vector<std::string> out = lines_of(f.read("OUT.DAT"));
  ASSERT_EQ(out.size(), in.size());
  std::size_t kept = 0;
  for (std::size_t n = 0; n < out.size(); ++n) {
    if (out[n] == in[n]) {
      ++kept;
    } else {
      expect_converted(out[n]);
    }
  }
  EXPECT_GT(kept, 0u);
  EXPECT_EQ(count_of(inverse.screen, kKept), kept);
}

// A batch position no angle has is a faulty record: its message and the
// record on the screen, the stations before it converted, the run ended.
TEST(ExtremeValues, BatchPositionsOutOfRangeAreFaultyRecords) {
  const std::pair<const char*, const char*> faulty[]{
      {"latitude 99 99 99.99999", "99999999999N118000000000W"},
      {"latitude degrees 91", "91000000000N118000000000W"},
      {"latitude minutes 60", "34600000000N118000000000W"},
      {"latitude seconds 60.00001", "34006000001N118000000000W"},
      {"latitude seconds 1E300", "00001E300  N118000000000W"},
      {"longitude degrees 361", "34000000000N361000000000W"},
      {"longitude minutes 60", "34000000000N118600000000W"},
      {"longitude seconds 99.99999", "34000000000N118009999999W"},
  };
  for (const auto& [what, fields] : faulty) {
    SCOPED_TRACE(what);
    Folder f;
    const std::string bad = record({{7, "*80*"}, {11, "  5"}, {15, "FAULTY"}, {45, fields}});
    f.make("GP.DAT", lines({kStation1, bad, kStation3}));
    const ProcessResult r = run_korvan("1\nN\nGP.DAT\nGP.LST\n0405\n1\nT\nN\n");
    ASSERT_TRUE(ended_in_order(r));
    EXPECT_EQ(count_of(r.screen, "  ERROR IN KESTRAN INPUT RECORD \n" + bad + "\n"), 1u);
    const std::string listing = f.read("GP.LST");
    EXPECT_EQ(count_of(listing, "\n PINE CREEK RM 3"), 1u);
    EXPECT_EQ(count_of(listing, "FAULTY"), 0u);
    EXPECT_EQ(count_of(listing, "THIRD STATION"), 0u);
  }
}

// An *81* record without a zone code converts nothing, as an improper code,
// and says so instead of passing in silence.
TEST(ExtremeValues, BatchGridRecordsWithoutZoneAreKeptWithMessage) {
  Folder f;
  const std::string blank =
      record({{7, "*81*"}, {11, " 21"}, {15, "NO ZONE"}, {45, "050000000006000000000"}});
  std::string zero = blank;
  zero.replace(65, 4, "0000");
  f.make("PC.DAT", lines({blank, kGrid1, zero}));
  const ProcessResult r = run_korvan("2\nN\nPC.DAT\nOUT.DAT\nY\nPC.LST\n1\nT\nN\n");
  ASSERT_TRUE(ended_in_order(r));
  EXPECT_EQ(count_of(r.screen, "0 STATION 21 NO ZONE: NO STATE ZONE CODE, RECORD KEPT UNCHANGED\n"),
            2u);
  const std::vector<std::string> out = lines_of(f.read("OUT.DAT"));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], blank);
  expect_converted(out[1]);
  EXPECT_EQ(out[2], zero);
}

}  // namespace
}  // namespace korvan::testing

// Hostile batch input files, fed to both batch runs of the real program:
// empty, binary, NUL bytes, one line of 1 MB, CRLF line ends, no final line
// end, 200,000 *84* records, and station records with every numeric field
// unreadable in turn. Each run must end in order with the input unchanged
// and the listing and record files well formed; the inverse run's output
// must hold every record of the input in its place.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "robustness/hostile.h"

namespace korvan::testing {
namespace {

struct BatchResult {
  std::string screen;
  std::string listing;
  std::string records;  // the inverse run's output file
};

const std::string kForwardKeys = "1\nN\nIN.DAT\nGP.LST\n0404,0405\n1\nG-1\nN\n";
const std::string kInverseKeys = "2\nN\nIN.DAT\nOUT.DAT\nY\nPC.LST\n1\nG-1\nN\n";

BatchResult run_batch(const std::string& keys, const std::string& input, const char* listing_name) {
  Folder f;
  f.make("IN.DAT", input);
  const ProcessResult r = run_korvan(keys);
  EXPECT_TRUE(ended_in_order(r));
  EXPECT_TRUE(f.unchanged());
  BatchResult b{r.screen, f.read(listing_name), f.has("OUT.DAT") ? f.read("OUT.DAT") : ""};
  EXPECT_TRUE(f.has(listing_name));
  EXPECT_TRUE(listing_well_formed(b.listing));
  EXPECT_TRUE(records_well_formed(b.records));
  return b;
}

BatchResult forward(const std::string& input) {
  return run_batch(kForwardKeys, input, "GP.LST");
}
BatchResult inverse(const std::string& input) {
  return run_batch(kInverseKeys, input, "PC.LST");
}

// The records of a file as the runs read them: a line ends at LF, CR LF or a
// lone CR, a last line without its end is still a line, and each is cut or
// filled to 80 columns.
std::vector<std::string> records_of(const std::string& text) {
  std::vector<std::string> records;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    std::string line = text.substr(start, end - start);
    line.resize(kRecordColumns, ' ');
    records.push_back(line);
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return records;
}

std::string as_file(const std::vector<std::string>& records) {
  std::string text;
  for (const std::string& r : records) (text += r) += '\n';
  return text;
}

std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string text(size, ' ');
  for (char& c : text) c = static_cast<char>(random() & 0xff);
  return text;
}

// A station line of the forward listing starts with a blank and the name.
bool lists_station(const std::string& listing, const std::string& name) {
  return listing.find("\n " + name) != std::string::npos;
}

TEST(HostileBatchFile, EmptyFileGivesExplanationAndHeaderOnly) {
  const BatchResult f = forward("");
  EXPECT_EQ(count_of(f.listing, "EXPLANATION OF DATA"), 1u);
  EXPECT_EQ(count_of(f.listing, "GP TO PC PROGRAM"), 1u);
  EXPECT_EQ(f.listing.substr(f.listing.size() - 2), "\n\n");  // ends with the header's empty lines
  const BatchResult i = inverse("");
  EXPECT_EQ(i.records, "");
  EXPECT_EQ(count_of(i.listing, "PC TO GP PROGRAM"), 1u);
}

// Nothing in these files is a station record: the forward listing holds no
// station, and the inverse output is the input, record for record.
TEST(HostileBatchFile, BinaryFilesAreCopiedRecordForRecord) {
  const std::vector<std::pair<const char*, std::string>> files{
      {"random bytes", random_bytes(20000, 1)},
      {"random bytes, no line end at all",
       [] {
         std::string t = random_bytes(5000, 2);
         std::erase(t, '\n');
         return t;
       }()},
      {"NUL bytes", std::string(4096, '\0')},
      {"NUL lines", std::string("\0\0\0\n\0\n\n\0\0*80*\0\n", 14)},
      {"one line of 1 MB", std::string(1 << 20, 'x')},
      {"only line ends", std::string(1000, '\n')},
      {"only carriage returns", std::string(1000, '\r')},
  };
  for (const auto& [what, text] : files) {
    SCOPED_TRACE(what);
    const BatchResult f = forward(text);
    EXPECT_EQ(count_of(f.listing, "GP TO PC PROGRAM"), 1u);
    const BatchResult i = inverse(text);
    EXPECT_EQ(i.records, as_file(records_of(text)));
  }
}

TEST(HostileBatchFile, NulBytesInsideStationRecords) {
  std::string named = kStation1;
  named[20] = '\0';
  std::string grid = kGrid1;
  grid[20] = '\0';
  grid[2] = '\0';
  const BatchResult f = forward(lines({named, kStation2}));
  EXPECT_EQ(count_of(f.listing, "SIERRA AZ MK"), 1u);
  EXPECT_EQ(count_of(f.listing, std::string("PINE C\0EEK", 10)), 1u);
  const BatchResult i = inverse(lines({grid, kGrid3}));
  const std::vector<std::string> out = records_of(i.records);
  ASSERT_EQ(out.size(), 2u);
  std::string converted = grid;
  converted.replace(6, 4, "*80*");
  EXPECT_EQ(out[0].substr(0, 44), converted.substr(0, 44));  // the NULs pass through
  EXPECT_EQ(out[1].substr(6, 4), "*80*");
}

TEST(HostileBatchFile, StationAtTheStartOfOneLineOfOneMegabyte) {
  const std::string tail(1 << 20, '9');
  const BatchResult f = forward(kStation1 + tail);
  EXPECT_TRUE(lists_station(f.listing, "PINE CREEK RM 3")) << f.listing;
  const BatchResult i = inverse(kGrid1 + tail);
  const std::vector<std::string> out = records_of(i.records);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].substr(0, 44), kGrid1.substr(0, 6) + "*80*" + kGrid1.substr(10, 34));
  EXPECT_EQ(out[0].substr(69), kGrid1.substr(69));
}

// Regression: files are read in blocks of 64 KiB, and a line longer than a
// block was searched for its end from its start again after every block, a
// time that grows with the square of the line (minutes for a few hundred
// MB). The search now resumes where it stopped; these lines put line ends
// and carriage returns on, before and after the block boundaries, and every
// record must still come out in its place.
TEST(HostileBatchFile, LinesAcrossTheReadingBlocks) {
  constexpr std::size_t kBlock = 64 * 1024;
  std::string text;
  auto line_ending_at = [&text](std::size_t end_offset, const std::string& start,
                                const std::string& end) {
    std::string line = start;
    line.resize(end_offset - text.size() - (end.size() - 1), 'y');
    text += line + end;
  };
  line_ending_at(kBlock - 1, kOther, "\n");         // the line end is a block's last byte
  line_ending_at(2 * kBlock, kGrid1, "\r\n");       // its carriage return is a block's last byte
  line_ending_at(3 * kBlock, kOther, "\n");         // the line end is a block's first byte
  line_ending_at(3 * kBlock + 1, kHeight11, "\n");  // an empty line
  line_ending_at(6 * kBlock + 7, kGrid3, "\n");     // three blocks long
  std::mt19937 random(7);
  for (int n = 0; n < 40; ++n) {
    line_ending_at(text.size() + random() % (2 * kBlock) + 1, n % 2 ? kGrid2 : kOther,
                   n % 3 ? "\n" : "\r\n");
  }
  text += kGrid1;  // no line end after the last line
  const std::vector<std::string> want = records_of(text);
  const BatchResult i = inverse(text);
  const std::vector<std::string> got = records_of(i.records);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t n = 0; n < want.size(); ++n) {
    if (want[n].substr(6, 4) == "*81*") {
      EXPECT_EQ(got[n].substr(6, 4), "*80*") << n;
      EXPECT_EQ(got[n].substr(10, 34), want[n].substr(10, 34)) << n;
    } else {
      EXPECT_EQ(got[n], want[n]) << n;
    }
  }
  EXPECT_EQ(count_of(i.listing, "NEVADA C"), 1u);
}

// A file made on Windows, one of an old Mac (a lone CR ends each line), and
// one whose last line has no line end, read exactly as the plain file.
TEST(HostileBatchFile, CrlfLoneCrAndMissingFinalLineEndReadAsThePlainFile) {
  const std::vector<std::string> forward_records{kHeight1, kStation1, kOther, kStation2, kStation3};
  const std::vector<std::string> inverse_records{kStation1, kGrid1, kHeight11,
                                                 kNoZone,   kGrid2, kGrid3};
  const BatchResult f = forward(lines({kHeight1, kStation1, kOther, kStation2, kStation3}));
  const BatchResult i = inverse(lines({kStation1, kGrid1, kHeight11, kNoZone, kGrid2, kGrid3}));
  EXPECT_TRUE(lists_station(f.listing, "THIRD STATION"));
  EXPECT_EQ(count_of(i.records, "*80*"), 4u);
  EXPECT_EQ(count_of(i.records, "*81*"), 1u);  // zone 9999 kept unchanged in its place
  for (const std::string end : {"\r\n", "\r", "\r\r\n"}) {
    SCOPED_TRACE(end == "\r\n" ? "CRLF" : end == "\r" ? "CR" : "CR CR LF");
    const std::string crlf_forward =
        lines({kHeight1, kStation1, kOther, kStation2, kStation3}, end);
    const std::string crlf_inverse =
        lines({kStation1, kGrid1, kHeight11, kNoZone, kGrid2, kGrid3}, end);
    if (end != "\r\r\n") {
      EXPECT_EQ(forward(crlf_forward).listing, f.listing);
      EXPECT_EQ(inverse(crlf_inverse).records, i.records);
      EXPECT_EQ(inverse(crlf_inverse).listing, i.listing);
    } else {  // a lone CR, then CR LF: an empty line after each record
      EXPECT_TRUE(lists_station(forward(crlf_forward).listing, "THIRD STATION"));
      EXPECT_TRUE(records_well_formed(inverse(crlf_inverse).records));
    }
  }
  std::string unended_forward = lines({kHeight1, kStation1, kOther, kStation2, kStation3});
  unended_forward.pop_back();
  std::string unended_inverse =
      lines({kStation1, kGrid1, kHeight11, kNoZone, kGrid2, kGrid3}, "\r\n");
  unended_inverse.resize(unended_inverse.size() - 2);
  EXPECT_EQ(forward(unended_forward).listing, f.listing);
  EXPECT_EQ(inverse(unended_inverse).records, i.records);
}

// Columns past 80 are not read: a record with more than blanks there is
// still converted from its first 80 columns, and the run ends by saying how
// many such records there were. Blanks past column 80 are no cause to say so.
TEST(HostileBatchFile, RecordsLongerThan80ColumnsAreConvertedAndCounted) {
  const std::string blanks(5000, ' ');
  const std::string note = "\n0 2 RECORDS LONGER THAN 80 COLUMNS: ONLY COLUMNS 1-80 WERE READ\n";
  const BatchResult plain = inverse(lines({kGrid1, kGrid2, kGrid3}));
  const BatchResult i =
      inverse(lines({kGrid1 + "  FIELD NOTES", kGrid2 + blanks, kGrid3 + blanks + "X"}));
  EXPECT_EQ(i.records, plain.records);
  EXPECT_EQ(count_of(i.screen, note), 1u);
  EXPECT_EQ(count_of(plain.screen, "LONGER THAN 80"), 0u);
  const BatchResult f = forward(lines({kStation1 + blanks, kStation2 + "*", kStation3 + "**"}));
  EXPECT_EQ(f.listing, forward(lines({kStation1, kStation2, kStation3})).listing);
  EXPECT_EQ(count_of(f.screen, note), 1u);
}

// A line of 200 MB, the first 80 columns of it a record: read in the memory
// of a short line, where keeping it whole took several times its size. The
// bound is on the memory above that of the same run on short lines, so that
// it does not move with the size of the program (which a sanitizer's build
// multiplies).
TEST(HostileBatchFile, TwoHundredMegabyteLineInBoundedMemory) {
  constexpr int kMegabytes = 200;
  long short_lines = 0;
  {
    Folder f;
    f.make("IN.DAT", kGrid1 + '\n' + kGrid3 + '\n');
    const ProcessResult r = run_korvan(kInverseKeys);
    ASSERT_TRUE(ended_in_order(r));
    short_lines = r.peak_kilobytes;
  }
  Folder f;
  {
    std::ofstream in(f.dir() / "IN.DAT", std::ios::binary);
    in << kGrid1;
    const std::string megabyte(std::size_t{1} << 20, '7');
    for (int n = 0; n < kMegabytes; ++n) in << megabyte;
    in << '\n' << kGrid3 << '\n';
  }
  const ProcessResult r = run_korvan(kInverseKeys);
  EXPECT_TRUE(ended_in_order(r));
  EXPECT_EQ(count_of(r.screen, "0 1 RECORDS LONGER THAN 80 COLUMNS"), 1u);
  EXPECT_EQ(count_of(f.read("OUT.DAT"), "*80*"), 2u);
  EXPECT_LT(r.peak_kilobytes - short_lines, kMegabytes / 4 * 1024)
      << "peak memory in kilobytes, " << short_lines << " on short lines";
}

// UTF-8 text: each character is one column. A name with accents gives the
// numbers of its ASCII twin and every later column stays where it belongs,
// in the listing and in the converted records; a Latin-1 name keeps one byte
// per column, as it always had.
TEST(HostileBatchFile, Utf8NamesTakeOneColumnPerCharacter) {
  auto named = [](const std::string& r, const std::string& name) {
    return r.substr(0, 14) + name + r.substr(14 + 10);  // a name of 10 columns
  };
  auto plain = [](std::string text) {
    for (const auto& [wide, narrow] :
         {std::pair{"\u00C9", "E"}, {"\u00D1", "N"}, {"\u00DA", "U"}}) {
      for (std::size_t at; (at = text.find(wide)) != std::string::npos;)
        text.replace(at, 2, narrow);
    }
    return text;
  };
  const std::string wide = "JOS\u00C9 \u00D1AND\u00DA";  // 10 characters, 13 bytes
  const std::string twin = "JOSE NANDU";
  ASSERT_EQ(plain(wide), twin);
  for (const std::string& r : {kStation1, kGrid1}) {
    SCOPED_TRACE(r.substr(6, 4));
    const std::string text = lines({named(r, wide), kStation2, kGrid2});
    const std::string ascii = lines({named(r, twin), kStation2, kGrid2});
    EXPECT_EQ(plain(forward(text).listing), forward(ascii).listing);
    const BatchResult i = inverse(text);
    EXPECT_EQ(plain(i.records), inverse(ascii).records);
    EXPECT_EQ(plain(i.listing), inverse(ascii).listing);
    EXPECT_EQ(count_of(i.records, wide), 1u);
  }
  const std::string latin1 =
      "JOS\xC9 \xD1"
      "AND\xDA";  // one byte a column
  const BatchResult i = inverse(lines({named(kGrid1, latin1)}));
  ASSERT_EQ(i.records.size(), 81u);
  EXPECT_EQ(i.records.substr(14, 10), latin1);
  EXPECT_EQ(i.records.substr(44), inverse(lines({kGrid1})).records.substr(44));
}

// A name with bytes that only look like UTF-8 (a surrogate, ED A0 80; an
// overlong form, C0 AF) is no UTF-8: its line keeps one column per byte, as
// a Latin-1 name does, and the record keeps the bytes.
TEST(HostileBatchFile, InvalidUtf8NamesTakeOneColumnPerByte) {
  const auto named = [](const std::string& r, const std::string& name) {
    return r.substr(0, 14) + name + r.substr(14 + name.size());
  };
  const auto plain = [](std::string text) {  // each byte of 0x80 or more as one '#'
    for (char& c : text) c = static_cast<unsigned char>(c) >= 0x80 ? '#' : c;
    return text;
  };
  static const std::pair<const char*, const char*> cases[]{
      {"a surrogate", "AB\355\240\200CDEFG"},     // ED A0 80
      {"an overlong slash", "AB\300\257CDEFGH"},  // C0 AF
  };
  for (const auto& [what, name] : cases) {
    SCOPED_TRACE(what);
    const std::string bytes = name;
    ASSERT_EQ(bytes.size(), 10u);
    const std::string twin = plain(bytes);
    EXPECT_EQ(plain(forward(lines({named(kStation1, bytes), kStation2})).listing),
              forward(lines({named(kStation1, twin), kStation2})).listing);
    const BatchResult i = inverse(lines({named(kGrid1, bytes), kGrid2}));
    const BatchResult ascii = inverse(lines({named(kGrid1, twin), kGrid2}));
    EXPECT_EQ(plain(i.records), ascii.records);
    EXPECT_EQ(plain(i.listing), ascii.listing);
    EXPECT_EQ(i.records.substr(14, 10), bytes);
  }
}

TEST(HostileBatchFile, TwoHundredThousandGeoidRecords) {
  std::string heights;
  heights.reserve(200001 * 81);
  for (int n = 0; n < 200000; ++n) {
    heights += record({{7, "*84*"}, {11, std::to_string(100 + n % 900)}, {72, "  123"}});
    heights += '\n';
  }
  const BatchResult f = forward(heights + kStation1 + "\n");
  EXPECT_TRUE(lists_station(f.listing, "PINE CREEK RM 3"));
  const BatchResult i = inverse(heights + kGrid1 + "\n");
  EXPECT_EQ(i.records.size(), 200001 * 81u);  // every record kept, in its place
  EXPECT_TRUE(i.records.starts_with(heights));
  EXPECT_EQ(i.records.substr(200000 * 81 + 6, 4), "*80*");
  EXPECT_EQ(count_of(i.listing, "CA FOUR"), 1u);
}

// The threaded first pass reads the file in blocks of 64 KiB and joins the
// lines cut at their seams: a geoid record on the last line, with no line
// end, still gives its station the geoid height, inside the last block,
// across its seam, or cut short of 80 columns.
TEST(HostileBatchFile, ThreadedFirstPassTakesAGeoidRecordOnAnUnendedLastLine) {
  const auto listing_of = [](const std::string& input, const char* threads) {
    Folder f;
    f.make("IN.DAT", input);
    ProcessOptions options;
    options.environment.push_back({"KORVAN_THREADS", threads});
    EXPECT_TRUE(ended_in_order(run_korvan(kForwardKeys, options)));
    return f.read("GP.LST");
  };
  struct Case {
    const char* where;
    int fillers;            // stations between the first station and its geoid record
    std::string last_line;  // the geoid record, with no line end after it
  };
  const Case cases[]{
      {"inside the last block", 3000, kHeight1},
      {"across the seam of two blocks", 3235, kHeight1},  // from byte 262116 to 262196
      {"cut short of 80 columns", 3000, kHeight1.substr(0, 76)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    std::string stations = kStation1 + "\n";
    for (int i = 0; i < c.fillers; ++i) stations += kStation2 + "\n";
    const std::string want = listing_of(stations + c.last_line + "\n", "1");
    ASSERT_FALSE(same_screen(want, listing_of(stations, "1")))
        << "the geoid record changes nothing";
    EXPECT_TRUE(same_screen(want, listing_of(stations + c.last_line, "4")));
  }
}

struct UnreadableField {
  const char* field;
  int column;        // where the X goes
  bool ends_run;     // a position or grid field: the run stops at this record
  const char* says;  // the message on the screen
};

// The second of three *80* records with an X in one field: a position field
// ends the run after the first station, a serial number or elevation only
// leaves that column out.
TEST(HostileBatchFile, ForwardRecordWithEveryFieldUnreadableInTurn) {
  static constexpr UnreadableField fields[]{
      {"serial number", 12, false, " SERIAL NUMBER CANNOT BE READ, NO GEOID HEIGHT: "},
      {"latitude degrees", 45, true, "  ERROR IN KESTRAN INPUT RECORD \n"},
      {"latitude minutes", 48, true, "  ERROR IN KESTRAN INPUT RECORD \n"},
      {"latitude seconds", 51, true, "  ERROR IN KESTRAN INPUT RECORD \n"},
      {"longitude degrees", 58, true, "  ERROR IN KESTRAN INPUT RECORD \n"},
      {"longitude minutes", 61, true, "  ERROR IN KESTRAN INPUT RECORD \n"},
      {"longitude seconds", 68, true, "  ERROR IN KESTRAN INPUT RECORD \n"},
      {"elevation", 72, false, " ELEVATION CANNOT BE READ, NOT LISTED: "},
  };
  for (const UnreadableField& u : fields) {
    SCOPED_TRACE(u.field);
    std::string faulty = kStation2;
    faulty[static_cast<std::size_t>(u.column - 1)] = 'X';
    const BatchResult f = forward(lines({kStation1, faulty, kStation3}));
    EXPECT_NE(f.screen.find(u.says + faulty + "\n"), std::string::npos) << f.screen;
    EXPECT_TRUE(lists_station(f.listing, "PINE CREEK RM 3"));
    EXPECT_EQ(lists_station(f.listing, "SIERRA AZ MK"), !u.ends_run);
    EXPECT_EQ(lists_station(f.listing, "THIRD STATION"), !u.ends_run);
  }
}

TEST(HostileBatchFile, InverseRecordWithEveryFieldUnreadableInTurn) {
  static constexpr UnreadableField fields[]{
      {"serial number", 13, false, " SERIAL NUMBER CANNOT BE READ, NO GEOID HEIGHT: "},
      {"easting", 46, true, "0 ERROR IN KESTRAN INPUT RECORD \n"},
      {"northing", 64, true, "0 ERROR IN KESTRAN INPUT RECORD \n"},
      {"zone code", 68, true, "0 ERROR IN KESTRAN INPUT RECORD \n"},
      {"elevation (taken as text)", 71, false, ""},
  };
  for (const UnreadableField& u : fields) {
    SCOPED_TRACE(u.field);
    std::string faulty = kGrid2;
    faulty[static_cast<std::size_t>(u.column - 1)] = 'X';
    const BatchResult i = inverse(lines({kGrid1, faulty, kGrid3}));
    if (*u.says) {
      EXPECT_NE(i.screen.find(u.says + faulty + "\n"), std::string::npos) << i.screen;
    }
    const std::vector<std::string> out = records_of(i.records);
    ASSERT_EQ(out.size(), u.ends_run ? 1u : 3u) << i.records;
    for (const std::string& r : out) EXPECT_EQ(r.substr(6, 4), "*80*");
    EXPECT_EQ(count_of(i.listing, "NEVADA C"), u.ends_run ? 0u : 1u);
  }
}

TEST(HostileBatchFile, UnreadableGeoidRecords) {
  const std::string bad_serial = record({{7, "*84*"}, {11, " X1"}, {72, " -285"}});
  const std::string bad_height = record({{7, "*84*"}, {11, "  1"}, {72, "ABCDE"}});
  const BatchResult f = forward(lines({bad_serial, bad_height, kStation1}));
  EXPECT_NE(f.screen.find(" SERIAL NUMBER CANNOT BE READ, RECORD IGNORED: " + bad_serial),
            std::string::npos);
  EXPECT_TRUE(lists_station(f.listing, "PINE CREEK RM 3"));
  const std::size_t line = f.listing.find(" PINE CREEK RM 3");
  const std::string station = f.listing.substr(line, f.listing.find('\n', line) - line);
  ASSERT_GT(station.size(), 126u);
  EXPECT_EQ(station.substr(126).find_first_not_of(' '), std::string::npos)
      << "a geoid height that is no number is left out: [" << station << "]";
  const BatchResult i = inverse(lines({bad_serial, bad_height, kGrid1}));
  EXPECT_EQ(records_of(i.records).size(), 3u);
}

}  // namespace
}  // namespace korvan::testing

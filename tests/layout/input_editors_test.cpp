// Compiled reads: a read of a layout known when the program is built into
// variables of known types, against the same read by the layout.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <string_view>

#include "layout/compiled_read.h"

namespace korvan {
namespace {

constexpr LayoutText kText = layout_of("T3,I2", "1X,F6.2,A3", "T20,A1,A4");
constexpr std::string_view kLayout = kText.view();
static_assert(kLayout == "(T3,I2,1X,F6.2,A3,T20,A1,A4)");

// The variables of a read of kLayout.
struct Read {
  int i = -1;
  double f = -1;
  std::string a3 = std::string(3, '?');
  char a1 = '?';
  std::array<char, 4> a4{};
  bool operator==(const Read&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Read& r) {
    return out << r.i << ' ' << r.f << " '" << r.a3 << "' '" << r.a1 << "' '"
               << std::string_view(r.a4.data(), r.a4.size()) << "'";
  }
};

// A line the compiled read takes is read as the layout reads it; it leaves
// any other (short, with a comma, with a field that cannot be read) to the
// layout's read.
TEST(CompiledRead, ReadsAsTheLayoutOrLeavesTheLine) {
  struct Case {
    std::string_view line;
    bool typed;  // the compiled read takes it
  };
  static constexpr Case cases[]{
      {"  12 123456ABCxxxxxZNAME", true},
      {"   7  -1.5 A  xxxxx NAM ", true},
      {"  +1 1.2E1 A  xxxxx NAM   ", true},
      {"               ", false},           // short: the last fields are past its end
      {"  12 12,456ABCxxxxxZNAME", false},  // a comma ends the real early
      {"  1X 123456ABCxxxxxZNAME", false},  // cannot be read
  };
  const Layout layout(kLayout);
  for (const Case& c : cases) {
    const AsciiText line = *AsciiText::of(c.line);
    Read want, compiled;
    const ReadStatus status = read_ascii_text(
        line, layout, {&want.i, &want.f, &want.a3, &want.a1, std::span<char>(want.a4)});
    ASSERT_EQ(CompiledRead<kText>::read(line, compiled.i, compiled.f, compiled.a3, compiled.a1,
                                        std::span<char, 4>(compiled.a4)),
              c.typed)
        << c.line;
    if (!c.typed) continue;
    EXPECT_EQ(status, ReadStatus::ok) << c.line;
    EXPECT_EQ(compiled, want) << c.line;
  }
}

}  // namespace
}  // namespace korvan

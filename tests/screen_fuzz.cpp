#include "tests/screen_fuzz.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/screen.hpp"

namespace fuzz {

namespace {

void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "screen: %s\n", what);
  std::abort();
}

// What the screen shows, row by row down to the cursor's, and the cursor.
struct Picture {
  std::vector<std::string> rows;
  int column, row;
  bool operator==(const Picture&) const = default;
};

// Blanks at the end of a row are no different from cells never written.
Picture picture(const console::Screen& s) {
  Picture p{{}, s.column(), s.row()};
  for (int y = 0; y <= s.row(); ++y) {
    std::string_view cells = s.written(y);
    while (!cells.empty() && cells.back() == ' ') cells.remove_suffix(1);
    p.rows.emplace_back(cells);
  }
  return p;
}

void check(const console::Screen& s) {
  require(s.columns() >= 1 && s.columns() <= console::Screen::MaxSize, "width out of range");
  require(s.rows() >= 1 && s.rows() <= console::Screen::MaxSize, "height out of range");
  require(s.column() >= 0 && s.column() < s.columns(), "cursor column off the screen");
  require(s.row() >= 0 && s.row() < s.rows(), "cursor row off the screen");
  require(s.written(s.row()).size() <= static_cast<std::size_t>(s.columns()),
          "the cursor's row wider than the screen");
  require(s.written(s.rows()).empty(), "a row below the screen");
}

// The sizes a resize picks from: the edges, small ones, the usual, and
// halfway to the top.
int sizeOf(std::uint8_t b, int current) {
  static constexpr int Sizes[] = {0, 1, 2, 5, 80, 32769, 65535};
  return b % 8 == 7 ? current : Sizes[b % 8];
}

}  // namespace

void exerciseScreen(std::span<const std::uint8_t> input) {
  console::Screen s(80, 25);
  const auto next = [&](std::size_t& i) -> std::uint8_t {
    return i < input.size() ? input[i++] : 0;
  };
  for (std::size_t i = 0; i < input.size();) {
    const std::uint8_t op = next(i);
    switch (op) {
      case 0xF0: {  // a resize
        const int columns = sizeOf(next(i), s.columns());
        s.resize(columns, sizeOf(next(i), s.rows()));
        break;
      }
      case 0xF1: {  // the same size again: nothing changes
        const Picture before = picture(s);
        s.resize(s.columns(), s.rows());
        require(picture(s) == before, "a same-size resize changed the screen");
        break;
      }
      case 0xF2: s.clear(); break;
      case 0xF3:  // a run of glyphs, long enough to wrap a wide screen
        for (int n = (next(i) + 1) * 257; n > 0; --n) s.show('x');
        break;
      case 0xF4:  // a run of line feeds, long enough to scroll a tall screen
        for (int n = (next(i) + 1) * 257; n > 0; --n) s.show('\n');
        break;
      case 0xF5: s.show('\r'); break;
      case 0xF6: s.show('\n'); break;
      case 0xF7: s.show('\b'); break;
      default: s.show(op); break;
    }
    check(s);
  }
}

}  // namespace fuzz

#ifdef SCREEN_FUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::exerciseScreen({data, size});
  return 0;
}
#endif

// The text screen as the console sees it: a window of cells, a cursor, and
// what each byte of output does to them. No terminal is involved here; the
// console turns each effect into the terminal's bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace console {

// What showing one byte did, for the terminal to do the same.
enum class Effect {
  None,         // nothing moved (backspace at the left edge)
  Bell,         // sound the bell
  Left,         // cursor one column left
  LineFeed,     // cursor one line down, the window scrolled if it was on the bottom line
  Return,       // cursor to the left edge
  Glyph,        // the byte's glyph at the cursor, cursor one column right
  GlyphAndWrap  // the glyph in the last column, cursor to the start of the next line (scrolling)
};

class Screen {
 public:
  // A window of `columns` x `rows` cells (each at least 1), blank, cursor at the top left.
  Screen(int columns, int rows);

  // Blanks every cell and puts the cursor at the top-left corner.
  void clear();

  // Takes a new size (each at least 1), as a terminal that reflows does: a
  // line that wrapped at the old right edge wraps again at the new one, the
  // cursor keeps its place in its line, and when the lines no longer fit the
  // top ones go so that the cursor stays on the screen.
  void resize(int columns, int rows);

  // Shows `byte` at the cursor: 7 bell, 8 backspace (never past the left
  // edge, erasing nothing), 10 line feed, 13 carriage return; every other
  // byte is a glyph. Moving below the bottom line scrolls the window up.
  Effect show(std::uint8_t byte);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int column() const { return column_; }  // 0-based
  int row() const { return row_; }
  // The byte shown in a cell; 32 (blank) where nothing is.
  std::uint8_t at(int column, int row) const;

 private:
  void lineFeed();

  int columns_;     // width of the window
  int rows_;        // height of the window
  int column_ = 0;  // cursor
  int row_ = 0;
  std::vector<std::uint8_t> cells_;  // rows_ x columns_, row by row
  std::vector<bool> wrapped_;        // per row: its line goes on in the next row
  bool justWrapped_ = false;         // the last byte wrapped the cursor to a new row
};

}  // namespace console

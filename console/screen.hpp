// The text screen as the console sees it: a window of cells, a cursor, and
// what each byte of output does to them. No terminal is involved here; the
// console turns each effect into the terminal's bytes.
//
// Only what has been drawn is held: each row up to its last cell written,
// the rows down to the last one written. Every other cell is blank. So the
// memory follows the output, whatever the window's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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
  // The largest width and height taken; a terminal reports no more.
  static constexpr int MaxSize = 65535;

  // A window of `columns` x `rows` cells (each brought into 1 ... MaxSize),
  // blank, cursor at the top left.
  Screen(int columns, int rows);

  // Blanks every cell and puts the cursor at the top-left corner.
  void clear();

  // Takes a new size (each brought into 1 ... MaxSize), as a terminal that
  // reflows does: a line that wrapped at the old right edge wraps again at
  // the new one, the cursor keeps its place in its line, and when the lines
  // no longer fit the top ones go above the window so that the cursor stays
  // on the screen. A taller window brings back the rows above it (those
  // that a resize or scrolling put there, as many as the tallest window
  // had), as a terminal brings back its scrolled lines.
  // The same size changes nothing. Throws std::bad_alloc, changing nothing,
  // when there is no memory for the new rows.
  void resize(int columns, int rows);

  // Shows `byte` at the cursor: 7 bell, 8 backspace (never past the left
  // edge, erasing nothing), 10 line feed, 13 carriage return; every other
  // byte is a glyph. Moving below the bottom line scrolls the window up.
  // Throws std::bad_alloc, changing nothing, when a glyph finds no memory.
  Effect show(std::uint8_t byte);

  int columns() const { return columns_; }
  int rows() const { return rows_; }
  int column() const { return column_; }  // 0-based
  int row() const { return row_; }
  // The byte shown in a cell; 32 (blank) where nothing is.
  std::uint8_t at(int column, int row) const;
  // The cells of `row` up to the last one written (blanks after it).
  std::string_view written(int row) const;

 private:
  struct Row {
    std::string cells;     // from the left edge to the last cell written
    bool wrapped = false;  // its line goes on in the next row
  };

  void lineFeed();
  std::size_t drawnRows() const { return drawn_.size() - top_; }

  int columns_;     // width of the window
  int rows_;        // height of the window
  int column_ = 0;  // cursor
  int row_ = 0;
  std::vector<Row> drawn_;    // from top_ on: the rows from the top down to the last one written
  std::size_t top_ = 0;       // rows of drawn_ above the window: scrolled off its top
  std::size_t tallest_;       // the most rows the window had: at most as many are kept above it
  bool justWrapped_ = false;  // the last byte wrapped the cursor to a new row
};

}  // namespace console

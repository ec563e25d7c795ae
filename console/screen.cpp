#include "console/screen.hpp"

#include <algorithm>

namespace console {

namespace {

constexpr char Blank = 0x20;

int clamp(int size) { return std::clamp(size, 1, Screen::MaxSize); }

}  // namespace

Screen::Screen(int columns, int rows)
    : columns_(clamp(columns)), rows_(clamp(rows)), tallest_(static_cast<std::size_t>(rows_)) {}

void Screen::clear() {
  justWrapped_ = false;
  drawn_ = {};
  top_ = 0;
  column_ = row_ = 0;
}

void Screen::resize(int columns, int rows) {
  columns = clamp(columns);
  rows = clamp(rows);
  const auto width = static_cast<std::size_t>(columns);
  const auto oldWidth = static_cast<std::size_t>(columns_);
  const std::size_t cursorNow = top_ + static_cast<std::size_t>(row_);  // in drawn_

  // The new rows, line by line, the rows above the window too: each line
  // cut again at the new width. A line is as long as what was written in
  // it, blanks included, so that the same width cuts it into the same rows.
  std::vector<Row> cut;
  std::size_t cursorRow = 0, cursorColumn = 0;
  std::size_t above = 0;  // new rows of what was above the window
  const std::size_t held = drawn_.size();
  const std::size_t lastRow = std::max(held, cursorNow + 1);
  const auto cellsOf = [&](std::size_t y) {
    return y < held ? std::string_view(drawn_[y].cells) : std::string_view();
  };
  std::string line;
  for (std::size_t y = 0; y < lastRow;) {
    std::size_t last = y;
    line.assign(cellsOf(y));
    while (last + 1 < lastRow && last < held && drawn_[last].wrapped) {
      ++last;
      // The row's cells in their place; an empty row adds no blanks.
      const std::string_view cells = cellsOf(last);
      if (cells.empty()) continue;
      line.resize((last - y) * oldWidth, Blank);
      line += cells;
    }
    const bool withCursor = cursorNow >= y && cursorNow <= last;
    const std::size_t cursorAt =
        withCursor ? (cursorNow - y) * oldWidth + static_cast<std::size_t>(column_) : 0;
    // At the old width the line keeps every row it had, even the empty
    // ones it went on into.
    const std::size_t pieces =
        std::max({(line.size() + width - 1) / width, withCursor ? cursorAt / width + 1 : 1,
                  width == oldWidth ? last - y + 1 : 1});
    if (withCursor) {
      cursorRow = cut.size() + cursorAt / width;
      cursorColumn = cursorAt % width;
    }
    if (last < top_) {
      above += pieces;
    } else if (y < top_) {  // a line that went on from above the window into it
      above += std::min(pieces, (top_ - y) * oldWidth / width);
    }
    for (std::size_t i = 0; i < pieces; ++i) {
      const std::size_t from = std::min(i * width, line.size());
      cut.push_back({line.substr(from, width), i + 1 < pieces});
    }
    y = last + 1;
  }

  // The window: as many rows above it as before, fewer by as many as it
  // grew (they come back, as a terminal brings back its scrolled lines),
  // more when the cursor's row would be below it.
  const std::size_t height = static_cast<std::size_t>(rows);
  const std::size_t grown = rows > rows_ ? static_cast<std::size_t>(rows - rows_) : 0;
  const std::size_t top = std::min(std::max(above > grown ? above - grown : 0,
                                            cursorRow >= height ? cursorRow - (height - 1) : 0),
                                   cursorRow);
  if (cut.size() > top + height) {
    cut.resize(top + height);
    cut.back().wrapped = false;  // it goes on nowhere
  }
  // Only a cursor at the start of a row that goes on from the one above is
  // still just after a wrap.
  justWrapped_ = justWrapped_ && cursorColumn == 0 && cursorRow > 0 && cut[cursorRow - 1].wrapped;
  // Above the window no more rows are kept than the tallest window had.
  tallest_ = std::max(tallest_, height);
  const std::size_t dropped = top > tallest_ ? top - tallest_ : 0;
  cut.erase(cut.begin(), cut.begin() + static_cast<std::ptrdiff_t>(dropped));
  // Blank rows at the end are not held.
  while (cut.size() > top - dropped && cut.back().cells.empty() && !cut.back().wrapped)
    cut.pop_back();

  drawn_ = std::move(cut);
  top_ = top - dropped;
  columns_ = columns;
  rows_ = rows;
  row_ = static_cast<int>(cursorRow - top);
  column_ = static_cast<int>(cursorColumn);
}

std::string_view Screen::written(int row) const {
  const auto y = static_cast<std::size_t>(row);
  return y < drawnRows() ? std::string_view(drawn_[top_ + y].cells) : std::string_view();
}

std::uint8_t Screen::at(int column, int row) const {
  const std::string_view cells = written(row);
  const auto x = static_cast<std::size_t>(column);
  return static_cast<std::uint8_t>(x < cells.size() ? cells[x] : Blank);
}

void Screen::lineFeed() {
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  // The top row goes above the window, where a window grown later finds it
  // again; the new bottom one is blank. Above the window no more rows are
  // kept than the tallest window had, given back in batches of that many.
  if (drawnRows() == 0) {
    // Blank rows come between the rows above and the window, which holds
    // nothing: those rows will not be shown again.
    drawn_.clear();
    top_ = 0;
    return;
  }
  ++top_;
  if (top_ >= 2 * tallest_) {
    drawn_.erase(drawn_.begin(), drawn_.begin() + static_cast<std::ptrdiff_t>(top_ - tallest_));
    top_ = tallest_;
  }
}

Effect Screen::show(std::uint8_t byte) {
  if (byte != 7 && byte != 8 && byte != 10 && byte != 13) {
    // The memory first, so that a failure changes nothing.
    const auto y = static_cast<std::size_t>(row_);
    const auto x = static_cast<std::size_t>(column_);
    if (drawnRows() <= y) drawn_.resize(top_ + y + 1);
    std::string& cells = drawn_[top_ + y].cells;
    if (cells.size() <= x) cells.resize(x + 1, Blank);
    cells[x] = static_cast<char>(byte);
  }
  // A line end right after a wrap: the line ended at the right edge and the
  // row it wrapped into begins a line of its own.
  const bool afterWrap = justWrapped_;
  justWrapped_ = false;
  if ((byte == 10 || byte == 13) && afterWrap && top_ + static_cast<std::size_t>(row_) > 0)
    drawn_[top_ + static_cast<std::size_t>(row_) - 1].wrapped = false;
  switch (byte) {
    case 7: justWrapped_ = afterWrap; return Effect::Bell;
    case 8:
      if (column_ == 0) return Effect::None;
      --column_;
      return Effect::Left;
    case 10: lineFeed(); return Effect::LineFeed;
    case 13: column_ = 0; return Effect::Return;
    default:
      if (++column_ < columns_) return Effect::Glyph;
      column_ = 0;
      drawn_[top_ + static_cast<std::size_t>(row_)].wrapped = true;
      lineFeed();
      justWrapped_ = true;
      return Effect::GlyphAndWrap;
  }
}

}  // namespace console

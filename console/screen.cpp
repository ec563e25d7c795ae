#include "console/screen.hpp"

#include <algorithm>
#include <cstddef>

namespace console {

namespace {
constexpr std::uint8_t Blank = 0x20;
}

Screen::Screen(int columns, int rows)
    : columns_(std::max(columns, 1)),
      rows_(std::max(rows, 1)),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), Blank),
      wrapped_(static_cast<std::size_t>(rows_), false) {}

void Screen::clear() {
  justWrapped_ = false;
  std::fill(cells_.begin(), cells_.end(), Blank);
  std::fill(wrapped_.begin(), wrapped_.end(), false);
  column_ = row_ = 0;
}

void Screen::resize(int columns, int rows) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);

  // The new rows, line by line: each line cut again at the new width.
  std::vector<std::uint8_t> cells;
  std::vector<bool> wrapped;
  int cursorRow = 0, cursorColumn = 0;
  for (int y = 0; y < rows_;) {
    int last = y;
    while (last + 1 < rows_ && wrapped_[static_cast<std::size_t>(last)]) ++last;
    const std::ptrdiff_t oldWidth = columns_;
    std::vector<std::uint8_t> line(cells_.begin() + y * oldWidth,
                                   cells_.begin() + (last + 1) * oldWidth);
    const bool withCursor = row_ >= y && row_ <= last;
    const std::size_t cursorAt =
        withCursor ? static_cast<std::size_t>((row_ - y) * columns_ + column_) : 0;
    while (line.size() > cursorAt && line.back() == Blank) line.pop_back();

    const std::size_t width = static_cast<std::size_t>(columns);
    const std::size_t pieces =
        std::max((line.size() + width - 1) / width, withCursor ? cursorAt / width + 1 : 1);
    if (withCursor) {
      cursorRow = static_cast<int>(wrapped.size() + cursorAt / width);
      cursorColumn = static_cast<int>(cursorAt % width);
    }
    line.resize(pieces * width, Blank);
    cells.insert(cells.end(), line.begin(), line.end());
    for (std::size_t i = 0; i < pieces; ++i) wrapped.push_back(i + 1 < pieces);
    y = last + 1;
  }

  // As many as fit, the cursor's row among them.
  const int total = static_cast<int>(wrapped.size());
  const int top = std::max(cursorRow - (rows - 1), 0);
  const int kept = std::min(total - top, rows);
  cells_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), Blank);
  std::copy_n(cells.begin() + std::ptrdiff_t{top} * columns, std::ptrdiff_t{kept} * columns,
              cells_.begin());
  wrapped_.assign(static_cast<std::size_t>(rows), false);
  std::copy_n(wrapped.begin() + top, kept, wrapped_.begin());
  if (kept > 0) wrapped_[static_cast<std::size_t>(kept - 1)] = false;  // it goes on nowhere
  columns_ = columns;
  rows_ = rows;
  row_ = cursorRow - top;
  column_ = cursorColumn;
}

std::uint8_t Screen::at(int column, int row) const {
  return cells_[static_cast<std::size_t>(row * columns_ + column)];
}

void Screen::lineFeed() {
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  std::copy(cells_.begin() + columns_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - columns_, cells_.end(), Blank);
  wrapped_.erase(wrapped_.begin());
  wrapped_.push_back(false);
}

Effect Screen::show(std::uint8_t byte) {
  // A line end right after a wrap: the line ended at the right edge and the
  // row it wrapped into begins a line of its own.
  const bool afterWrap = justWrapped_;
  justWrapped_ = false;
  if ((byte == 10 || byte == 13) && afterWrap && row_ > 0)
    wrapped_[static_cast<std::size_t>(row_ - 1)] = false;
  switch (byte) {
    case 7: justWrapped_ = afterWrap; return Effect::Bell;
    case 8:
      if (column_ == 0) return Effect::None;
      --column_;
      return Effect::Left;
    case 10: lineFeed(); return Effect::LineFeed;
    case 13: column_ = 0; return Effect::Return;
    default:
      cells_[static_cast<std::size_t>(row_ * columns_ + column_)] = byte;
      if (++column_ < columns_) return Effect::Glyph;
      column_ = 0;
      wrapped_[static_cast<std::size_t>(row_)] = true;
      lineFeed();
      justWrapped_ = true;
      return Effect::GlyphAndWrap;
  }
}

}  // namespace console

#include "console/screen.hpp"

#include <algorithm>
#include <utility>

namespace console {

namespace {
constexpr std::uint8_t Blank = 0x20;
}

Screen::Screen(int columns, int rows)
    : columns_(std::max(columns, 1)),
      rows_(std::max(rows, 1)),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_), Blank) {}

void Screen::clear() {
  std::fill(cells_.begin(), cells_.end(), Blank);
  column_ = row_ = 0;
}

void Screen::resize(int columns, int rows) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  const int shift = std::max(row_ - (rows - 1), 0);  // rows that leave at the top
  std::vector<std::uint8_t> cells(
      static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), Blank);
  for (int y = 0; y < rows && y + shift < rows_; ++y) {
    for (int x = 0; x < columns && x < columns_; ++x)
      cells[static_cast<std::size_t>(y * columns + x)] = at(x, y + shift);
  }
  cells_ = std::move(cells);
  columns_ = columns;
  rows_ = rows;
  row_ -= shift;
  column_ = std::min(column_, columns - 1);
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
}

Effect Screen::show(std::uint8_t byte) {
  switch (byte) {
    case 7: return Effect::Bell;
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
      lineFeed();
      return Effect::GlyphAndWrap;
  }
}

}  // namespace console

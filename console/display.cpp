#include "console/display.hpp"

namespace console {

Display::Display(Device& device, const TerminalEncoding& encoding)
    : device_(device), encoding_(encoding) {
  if (!device_.interactive()) return;
  const DeviceSize size = device_.size();
  screen_.emplace(size.columns > 0 ? size.columns : DefaultColumns,
                  size.rows > 0 ? size.rows : DefaultRows);
}

void Display::send() {
  if (deviceLength_ > 0) device_.write({deviceBytes_.data(), deviceLength_});
  deviceLength_ = 0;
}

void Display::emit(std::string_view bytes) {
  if (deviceLength_ + bytes.size() > deviceBytes_.size()) send();
  bytes.copy(deviceBytes_.data() + deviceLength_, bytes.size());
  deviceLength_ += bytes.size();
}

void Display::show(std::span<const std::uint8_t> bytes) {
  // What the screen took is sent even when it gives up on a byte.
  struct SendAtEnd {
    Display& display;
    ~SendAtEnd() { display.send(); }
  } const sendAtEnd{*this};
  for (const std::uint8_t b : bytes) {
    if (!screen_) {
      if (b == 10) {
        emit("\n");
      } else if (b != 7 && b != 8 && b != 13) {
        emit(encoding_.glyphs[b].view());
      }
      continue;
    }
    switch (screen_->show(b)) {
      case Effect::None: break;
      case Effect::Bell: emit("\a"); break;
      case Effect::Left: emit("\b"); break;
      case Effect::LineFeed: emit("\n"); break;
      case Effect::Return: emit("\r"); break;
      case Effect::Glyph: emit(encoding_.glyphs[b].view()); break;
      case Effect::GlyphAndWrap:
        // A terminal would hold the wrap back until the next glyph; the
        // screen moves on at once, so the terminal is told to.
        emit(encoding_.glyphs[b].view());
        emit("\r\n");
        break;
    }
  }
}

void Display::clear() {
  if (!screen_) return;
  screen_->clear();
  send();
  device_.clear();
}

void Display::takeSize() {
  const DeviceSize size = device_.size();
  if (screen_ && size.columns > 0 && size.rows > 0) screen_->resize(size.columns, size.rows);
}

void Display::redraw() {
  if (!screen_) return;
  send();
  const bool plain = device_.plain();
  if (plain) {
    emit("\r\n");
  } else {
    device_.clear();
  }
  const Screen& s = *screen_;
  // The row's cells up to column `to`, blanks past those written.
  const auto drawRow = [&](std::string_view cells, int to) {
    for (std::size_t x = 0; x < static_cast<std::size_t>(to); ++x) {
      const char cell = x < cells.size() ? cells[x] : ' ';
      emit(encoding_.glyphs[static_cast<std::uint8_t>(cell)].view());
    }
  };
  for (int y = plain ? s.row() : 0; y <= s.row(); ++y) {
    std::string_view cells = s.written(y);
    while (!cells.empty() && cells.back() == ' ') cells.remove_suffix(1);
    const int used = static_cast<int>(cells.size());
    if (y < s.row()) {
      drawRow(cells, used);
      emit("\r\n");
    } else if (plain || used <= s.column()) {
      drawRow(cells, s.column());
    } else {  // text right of the cursor: drawn, then the row again up to the cursor
      drawRow(cells, used);
      emit("\r");
      drawRow(cells, s.column());
    }
  }
  send();
}

}  // namespace console

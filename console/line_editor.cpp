#include "console/line_editor.hpp"

namespace console {

void LineEditor::add(std::uint8_t byte) {
  if (length_ == MaxCharacters) return;
  ++length_;
  echo_[echoed_++] = byte;
}

void LineEditor::removeLast() {
  if (length_ == 0) return;
  --length_;
  for (std::uint8_t b : {std::uint8_t{8}, std::uint8_t{' '}, std::uint8_t{8}}) echo_[echoed_++] = b;
}

LineEditor::Step LineEditor::apply(Key key) {
  echoed_ = 0;
  if (done_) return {true, {}};
  if (key == key::PasteStart || key == key::PasteEnd) {
    pasting_ = key == key::PasteStart;
    return {false, {}};
  }
  if (pasting_) {
    if (key >= 0x20 && key <= 0xFF) add(static_cast<std::uint8_t>(key));
    return {false, {echo_.data(), echoed_}};
  }
  switch (key) {
    case key::Backspace:
    case key::CtrlS: removeLast(); break;
    case key::Escape:
    case key::CtrlA:
      while (length_ > 0) removeLast();
      break;
    case key::Enter:
      echo_[echoed_++] = 13;
      echo_[echoed_++] = 10;
      done_ = true;
      break;
    default:
      // Control keys and keys without a character do nothing: among them
      // Ctrl-D and Ctrl-F, which would bring back a line read before, and
      // the program reads only one.
      if (key >= 0x20 && key <= 0xFF) add(static_cast<std::uint8_t>(key));
      break;
  }
  return {done_, {echo_.data(), echoed_}};
}

}  // namespace console

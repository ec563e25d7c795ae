// The line editor's keys as a user types them on the terminal: one table for
// the program of every host, run on the pseudo-terminal harness.
#pragma once

#include <string>
#include <vector>

#include "tests/support/terminal.hpp"

namespace support {

struct EditorKeys {
  const char* name;
  std::string first;    // typed, and waited for on the screen
  std::string keys;     // typed next
  std::string shown;    // rows 2 and 3 together afterwards, and after Enter
  bool windows = true;  // also for the Windows program (its wine turns these bytes into keys)
};

const std::vector<EditorKeys>& editorKeys();

// Types case `c` at the prompt of `t`, then Enter; checks what the rows show
// and that the program ends normally.
void typeEditorKeys(TerminalSession& t, const EditorKeys& c);

}  // namespace support

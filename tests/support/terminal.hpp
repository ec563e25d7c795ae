// The built program on a real pseudo-terminal, its output read back through
// a real terminal emulator (libvterm), cell by cell.
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

class TerminalSession {
 public:
  struct Options {
    int columns = 80;
    int rows = 25;
    bool reportsSize = true;          // false: the terminal says 0 x 0
    std::filesystem::path directory;  // the program's current directory
    std::string before;               // shown on the terminal before the program starts
    std::optional<std::filesystem::path> standardOutput;  // redirected there; else the terminal
    std::vector<std::pair<std::string, std::string>> environment;
    std::string typedAhead;           // typed before the program starts (ends with a line end)
    std::vector<int> ignoredSignals;  // ignored when it starts, as under nohup or in the background
    // Started as `sampler &` from an interactive shell: in a process group
    // of its own that is not the terminal's foreground group.
    bool background = false;
    // In the session leader's process group, which is orphaned (the
    // leader's parent is outside the session), as a program started in the
    // background of a script is once the script has ended.
    bool orphaned = false;
    bool windows = false;  // the Windows build under wine, with the terminal as its console
    // Windows: started by console_helper.exe with these options (see
    // tests/windows/console_helper.cpp); empty: started by wine directly.
    std::vector<std::string> helper;
  };

  explicit TerminalSession(const Options& options);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Reads the program's output into the emulator until `condition` holds;
  // false after `timeout`.
  bool waitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
  bool waitForText(std::string_view text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The completion line is on the screen: the program waits for Enter (and,
  // under wine, the terminal no longer echoes).
  bool waitForPrompt();

  void type(std::string_view bytes);
  void signal(int number);
  // Sends SIGTSTP and waits until the program has stopped (false if it does
  // not), so that what follows happens while it is stopped.
  bool stop();
  // The window changes its size, as a terminal emulator's does: the emulator
  // and the terminal take the new size, and the program gets SIGWINCH.
  void resize(int columns, int rows);
  // Output from someone else on the terminal, as the shell's while the
  // program is stopped.
  void writeFromOutside(std::string_view bytes);
  // As `fg`: the program's group becomes the foreground group and is
  // continued (background only).
  void bringToForeground();
  // As a shell that takes the terminal back: another process group becomes
  // the foreground group (orphaned only: the program's group is orphaned).
  void takeTerminalAway();
  // The terminal's foreground process group now.
  pid_t foregroundGroup() const;
  // The program's process.
  pid_t program();
  // The program is stopped, or has ended (it may still be reaped by wait).
  bool stopped();
  bool ended() const;

  // A terminal that stops reading, as a frozen emulator: its output queue
  // is filled to the brim and nothing is read from it until resumeReading.
  void stopReading();
  void resumeReading();
  // As waitFor, reading nothing meanwhile.
  bool await(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(20));

  // The bytes typed that the program has not read yet.
  int typedUnread() const;

  // Every byte the program has sent to the terminal so far.
  const std::string& output() const { return output_; }

  // Row `row` as UTF-8, blanks at its end cut off.
  std::string row(int row) const;
  // Every row, joined by newlines, for failure messages.
  std::string screen() const;
  VTermPos cursor() const;
  VTermScreenCell cell(int row, int column) const;

  // Waits for the end: the exit status, or 128 + the signal that ended it.
  int wait();
  // After wait: the input the program left unread, as the shell would get it.
  const std::string& unreadInput() const { return unread_; }
  // The terminal settings, now; the ones it had before the program started.
  termios settings() const;
  const termios& initialSettings() const { return initial_; }
  // Changes the settings, as stty would.
  void changeSettings(const termios& t);

 private:
  bool pump(int timeoutMs);

  VTerm* vt_ = nullptr;
  VTermScreen* vtScreen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  bool windows_ = false;  // wine drives the terminal
  bool ended_ = false;
  bool stalled_ = false;  // stopReading: the output is left unread
  int status_ = -1;
  int programPipe_ = -1;  // the session leader sends the program's process id here
  pid_t program_ = -1;
  termios initial_{};
  int unreadPipe_ = -1;  // the session leader sends the unread input here
  std::string unread_;
  std::string output_;
};

// Two terminal settings are the same in every flag and control character.
bool sameSettings(const termios& a, const termios& b);

}  // namespace support

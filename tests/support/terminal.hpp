// The built program on a real pseudo-terminal, its output read back through
// a real terminal emulator (libvterm), cell by cell.
#pragma once

#include <signal.h>
#include <sys/resource.h>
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

#include "tests/support/children.hpp"
#include "tests/support/program.hpp"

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
    // In an orphaned process group, as `sh -c "sampler &"` typed to an
    // interactive shell leaves it once the script has ended: the group the
    // shell made the foreground group for the script, whose other members
    // have ended; the program's parent is outside the session now.
    bool orphaned = false;
    // In the session leader's process group, as under tmux, script or
    // ssh -t running `sh -c 'sampler; read'`: a shell without job control
    // leads the session and starts the program in its own group (orphaned
    // too, for the leader's parent is outside the session).
    bool inLeadersGroup = false;
    bool windows = false;  // the Windows build under wine, with the terminal as its console
    // Windows: started by console_helper.exe with these options (see
    // tests/windows/console_helper.cpp); empty: started by wine directly.
    std::vector<std::string> helper;
    // Started in place of the program (the path first): a program that
    // itself starts the program, as a benchmark does.
    std::vector<std::string> command;
    std::vector<std::pair<int, rlim_t>> limits;  // setrlimit before it starts
    // Sent to the terminal before the program starts, as output of the shell
    // that the terminal has not shown yet: past the first 4 KiB, and up to
    // 12 KiB in all, it is held up where a flush of the output discards it.
    std::string unshownOutput;
  };

  explicit TerminalSession(const Options& options);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Reads the program's output into the emulator (unless not `reading`)
  // until `condition` holds; false after `timeout`.
  bool waitFor(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20), bool reading = true);
  bool waitForText(std::string_view text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The completion line is on the screen: the program waits for Enter (and,
  // under wine, the terminal no longer echoes).
  bool waitForPrompt();

  void type(std::string_view bytes);
  // Sends the signal to the program's process group (nothing once it has ended).
  void signal(int number);
  // Sends `signal` (SIGTSTP: as the suspend key does) and waits until the
  // program has stopped (false if it does not), so that what follows
  // happens while it is stopped.
  bool stop(int signal = SIGTSTP);
  // Waits, reading nothing, until the program waits for a key (in a poll on
  // the terminal and its wake-up pipe), having sent all it had to before;
  // not for the Windows build.
  bool waitUntilWaitingForKeys();
  // After waitUntilWaitingForKeys: the time limit of the poll the program
  // sleeps in, in milliseconds, -1 for none. Awake just then (an orphaned
  // program looks every 250 ms), it is the next one's.
  int keyWaitLimit();
  // The window changes its size, as a terminal emulator's does: the emulator
  // and the terminal take the new size, and the program gets SIGWINCH.
  void resize(int columns, int rows);
  // Output from someone else on the terminal, as the shell's while the
  // program is stopped.
  void writeFromOutside(std::string_view bytes);
  // As `fg`: the program's group becomes the foreground group and is
  // continued (background only).
  void bringToForeground();
  // As a shell that takes the terminal back: the session leader's group
  // becomes the foreground group (orphaned only: the program's group is
  // orphaned).
  void takeTerminalAway();
  // The terminal's foreground process group now.
  pid_t foregroundGroup() const;
  // The program's process; its pid is its process group's id too, unless
  // `orphaned` or `inLeadersGroup`.
  pid_t program() const { return job_->pid(); }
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

  // Waits for the end, reading the output meanwhile: the exit status, or
  // 128 + the signal that ended it, as a shell shows it. A program still
  // running after 20 s is killed. Whatever is left of the program's process
  // group is killed then, and when the session goes without a wait.
  int wait();
  // After wait: how the program ended, as its parent saw it (a signal, a core).
  const Ending& ending() const { return ending_; }
  // After wait: the input the program left unread, as the shell would get it.
  const std::string& unreadInput() const { return unread_; }
  // The terminal settings, now; the ones it had before the program started
  // (read before it was started, so never the program's own).
  termios settings() const;
  const termios& initialSettings() const { return initial_; }
  // Changes the settings, as stty would.
  void changeSettings(const termios& t);

 private:
  // Reads what the program wrote, waiting at most `timeoutMs` for it (or
  // for `alsoWatched` to become readable); false when nothing came.
  bool pump(int timeoutMs, int alsoWatched = -1);
  // Ends the session: waits for its end until `deadline`, then kills what
  // is left; `drain`: reads the output to its last byte.
  void finish(std::chrono::steady_clock::time_point deadline, bool drain);

  VTerm* vt_ = nullptr;
  VTermScreen* vtScreen_ = nullptr;
  int master_ = -1;
  std::optional<Child> leader_;  // the session leader, as the shell
  std::optional<Child> job_;     // the program, in a process group of its own
  bool windows_ = false;         // wine drives the terminal
  bool ended_ = false;
  bool stalled_ = false;       // stopReading: the output is left unread
  pid_t group_ = -1;           // the program's process group when not its own
  bool scriptsGroup_ = false;  // orphaned: group_ is the ended script's, ended here too
  int status_ = -1;
  Ending ending_;
  termios initial_{};
  int sessionPipe_ = -1;  // the session leader sends the program's pid here, then the unread input
  std::string unread_;
  std::string output_;
};

// Two terminal settings are the same in every flag and control character.
bool sameSettings(const termios& a, const termios& b);

// The program on a terminal, started in a directory of its own.
struct Session {
  TempDir dir;
  TerminalSession terminal;
  explicit Session(TerminalSession::Options o = {});
};

}  // namespace support

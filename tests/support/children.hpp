// The processes a test starts. Each leads a process group of its own, and the
// whole group is ended with it, however the test ends: at the end of a run,
// after a time limit, when a session is dropped, and when the test program
// itself crashes or is killed (a keeper process ends what it left).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace support {

// How a process ended, as its parent saw it.
struct Ending {
  int exitStatus = -1;      // -1 when a signal ended it
  int signal = 0;           // that signal; 0 when it exited
  bool coreDumped = false;  // it left a core as it ended
};

// Called before each process a test starts. Once per test program it makes
// this process the one that orphaned descendants come back to (so none of
// them leaves the test program's tree), and starts the keeper.
void prepareChildren();

// In a child, before it starts anything: group `leader` (the process group
// whose id is its leader's pid) is ended by the keeper if the test program
// ends first. A forked child may call these: they only write to a pipe.
void registerGroup(pid_t leader) noexcept;
// Group `leader`, registered by a child, has been ended here (while one of
// its members was still unreaped): the keeper passes it over.
void forgetGroup(pid_t leader) noexcept;
// A child that does not exec closes its end of the keeper's pipe with this
// once its groups are registered: the keeper acts when every end is closed.
void closeKeeper() noexcept;
// In a child that does not exec: closes every descriptor it inherited above
// standard error but `kept` and the keeper's pipe (another session's
// terminal held open here would hide that session's end).
void closeInheritedDescriptors(int kept) noexcept;

// A process that this one started, the leader of a group of its own: ended
// with its whole group when the object goes, if not before.
class Child {
 public:
  explicit Child(pid_t pid);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Readable once the process has ended: for a poll beside other descriptors.
  int endDescriptor() const { return pidfd_; }
  // Waits until the process has ended, at most until `deadline`; it stays a
  // zombie, so that its group id cannot pass to another group meanwhile.
  std::optional<Ending> awaitEnd(std::chrono::steady_clock::time_point deadline) const;
  // Kills it and whatever is left of its group (SIGKILL), without reaping it.
  void kill() noexcept;
  // Kills it and its group as kill() does, reaps it and returns how it
  // ended; a second call returns the same. The members of its group that
  // came back here are reaped too, unless not `reapingReturned`.
  Ending end(bool reapingReturned = true);
  // Reaps the members of its group that came back here and have ended.
  void reapReturned() noexcept;

 private:
  pid_t pid_;
  int pidfd_ = -1;
  std::optional<Ending> ending_;  // once reaped
};

// How a process ended, from what waitid says of it.
Ending endingOf(int code, int status);

}  // namespace support

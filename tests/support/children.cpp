#include "tests/support/children.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace support {

namespace {

// The write end of the keeper's pipe: each message is a group id, positive
// when the group is registered, negative when it has been ended.
int keeperPipe = -1;

void tellKeeper(std::int32_t message) noexcept {
  if (keeperPipe < 0) return;
  ssize_t n;
  do {
    n = ::write(keeperPipe, &message, sizeof message);  // below PIPE_BUF: never cut
  } while (n < 0 && errno == EINTR);
}

// The keeper: reads the messages until every write end is closed, which is
// when the test program and every child that still held one have gone; then
// kills each group still registered. It ignores what would end it together
// with the test program (the interrupt key, CTest's or a user's SIGTERM),
// and holds nothing of the test program's: not its output, which CTest waits
// to see closed, nor any terminal.
[[noreturn]] void keep(int in) {
  for (const int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU})
    ::signal(s, SIG_IGN);
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
  const unsigned kept = static_cast<unsigned>(in);
  if (kept > 3) ::close_range(3, kept - 1, 0);
  ::close_range(kept + 1, ~0U, 0);

  std::vector<pid_t> groups;
  for (;;) {
    std::int32_t message = 0;
    const ssize_t n = ::read(in, &message, sizeof message);
    if (n < 0 && errno == EINTR) continue;
    if (n != sizeof message) break;
    if (message > 0) {
      groups.push_back(message);
    } else {
      std::erase(groups, -message);
    }
  }
  for (const pid_t group : groups) ::kill(-group, SIGKILL);
  ::_exit(0);
}

}  // namespace

void prepareChildren() {
  if (keeperPipe >= 0) return;
  // Orphans come back here, not to init: a process whose parent ended stays
  // within reach, and within the tree that CTest kills after its time limit.
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) < 0) throw std::runtime_error("PR_SET_CHILD_SUBREAPER");
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) < 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::close(ends[1]);
    keep(ends[0]);
  }
  ::close(ends[0]);
  keeperPipe = ends[1];
}

void registerGroup(pid_t leader) noexcept { tellKeeper(leader); }

void forgetGroup(pid_t leader) noexcept { tellKeeper(-leader); }

void closeKeeper() noexcept {
  if (keeperPipe >= 0) ::close(keeperPipe);
  keeperPipe = -1;
}

void closeInheritedDescriptors(int kept) noexcept {
  int keep[] = {kept, keeperPipe};
  std::sort(std::begin(keep), std::end(keep));
  unsigned from = 3;
  for (const int fd : keep) {
    if (fd < static_cast<int>(from)) continue;
    if (fd > static_cast<int>(from)) ::close_range(from, static_cast<unsigned>(fd) - 1, 0);
    from = static_cast<unsigned>(fd) + 1;
  }
  ::close_range(from, ~0U, 0);
}

Ending endingOf(int code, int status) {
  switch (code) {
    case CLD_EXITED: return {.exitStatus = status};
    case CLD_KILLED: return {.signal = status};
    case CLD_DUMPED: return {.signal = status, .coreDumped = true};
    default: return {};
  }
}

Child::Child(pid_t pid) : pid_(pid), pidfd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {
  if (pidfd_ < 0) {
    end();
    throw std::runtime_error("pidfd_open failed");
  }
}

Child::~Child() { end(); }

std::optional<Ending> Child::awaitEnd(std::chrono::steady_clock::time_point deadline) const {
  if (ending_) return ending_;
  for (;;) {
    siginfo_t info{};
    const int r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
    if (r == 0 && info.si_pid == pid_) return endingOf(info.si_code, info.si_status);
    if (r < 0 && errno != EINTR) return std::nullopt;  // not a child (yet): nothing to wait for
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd p{pidfd_, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 60'000)));
  }
}

void Child::kill() noexcept {
  if (ending_) return;
  // Unreaped, the process keeps its group id from passing to another group.
  // Killed by pid too: just forked, it may not lead its group yet.
  ::kill(pid_, SIGKILL);
  ::kill(-pid_, SIGKILL);
  tellKeeper(-pid_);
}

void Child::reapReturned() noexcept {
  while (::waitpid(-pid_, nullptr, WNOHANG) > 0) {
  }
}

Ending Child::end(bool reapingReturned) {
  if (ending_) return *ending_;
  kill();
  siginfo_t info{};
  int r;
  do {
    r = ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED);
  } while (r < 0 && errno == EINTR);
  ending_ = r == 0 ? endingOf(info.si_code, info.si_status) : Ending{};
  // Members of the group whose parents went first have come back here.
  if (reapingReturned) reapReturned();
  if (pidfd_ >= 0) ::close(pidfd_);
  pidfd_ = -1;
  return *ending_;
}

}  // namespace support

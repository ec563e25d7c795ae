/* A preloaded stand-in for write(2), for faults that cannot be made real on
 * a chosen call. It acts only on writes to a file named Graphic.GRF, or with
 * SHIM_ON=terminal on writes to a terminal, with SHIM_ON=output on writes to
 * standard output:
 *   SHIM_LOG=path       appends "size hex-bytes" for each such write
 *   SHIM_FAIL_AT=n      the n-th such write fails with SHIM_ERRNO (default EIO)
 *   SHIM_EINTR_AT=n     the n-th such write is first interrupted (EINTR), once
 *   SHIM_EINTR_EVERY=1  every such write is first interrupted, once
 *   SHIM_SHORT=n        each such write takes at most n bytes
 *   SHIM_DELAY_US=us    each such write waits this long first
 * Every other write goes straight to the C library. It also stands in for
 * tcsetattr(3), to hold a moment open for a signal:
 *   SHIM_RESTORE_DELAY_US=us  a tcsetattr that turns line editing (ICANON)
 *                             back on returns this long after it took effect
 *   SHIM_RAW_DELAY_US=us      the first tcsetattr that turns it off does the
 *                             same */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static ssize_t (*real_write)(int, const void*, size_t);
static long count;
static int interrupted;
static int interrupted_last; /* SHIM_EINTR_EVERY: the last call was the interrupted one */

static long env_long(const char* name, long fallback) {
  const char* v = getenv(name);
  return v != NULL ? strtol(v, NULL, 10) : fallback;
}

static int is_sample_file(int fd);

static int is_target(int fd) {
  const char* on = getenv("SHIM_ON");
  if (on == NULL) return is_sample_file(fd);
  if (strcmp(on, "terminal") == 0) return isatty(fd);
  if (strcmp(on, "output") == 0) return fd == STDOUT_FILENO;
  return 0;
}

static int is_sample_file(int fd) {
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  const char* name = strrchr(path, '/');
  return name != NULL && strcmp(name + 1, "Graphic.GRF") == 0;
}

static void log_write(const void* data, size_t size) {
  const char* log = getenv("SHIM_LOG");
  if (log == NULL) return;
  const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[4096];
  int used = snprintf(line, sizeof line, "%zu", size);
  for (size_t i = 0; i < size && used < (int)sizeof line - 4; ++i)
    used +=
        snprintf(line + used, sizeof line - (size_t)used, " %02X", ((const unsigned char*)data)[i]);
  line[used++] = '\n';
  real_write(fd, line, (size_t)used);
  close(fd);
}

ssize_t write(int fd, const void* data, size_t size) {
  if (real_write == NULL)
    real_write = (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
  if (!is_target(fd)) return real_write(fd, data, size);

  const long delay = env_long("SHIM_DELAY_US", 0);
  if (delay > 0) {
    struct timespec t = {delay / 1000000, (delay % 1000000) * 1000};
    nanosleep(&t, NULL);
  }
  if (!interrupted && count + 1 == env_long("SHIM_EINTR_AT", -1)) {
    interrupted = 1;
    errno = EINTR;
    return -1;
  }
  if (env_long("SHIM_EINTR_EVERY", 0) != 0) {
    interrupted_last = !interrupted_last;
    if (interrupted_last) {
      errno = EINTR;
      return -1;
    }
  }
  const long most = env_long("SHIM_SHORT", 0);
  if (most > 0 && size > (size_t)most) size = (size_t)most;
  ++count;
  log_write(data, size);
  if (count == env_long("SHIM_FAIL_AT", -1)) {
    errno = (int)env_long("SHIM_ERRNO", EIO);
    return -1;
  }
  return real_write(fd, data, size);
}

int tcsetattr(int fd, int action, const struct termios* t) {
  static int (*real_tcsetattr)(int, int, const struct termios*);
  if (real_tcsetattr == NULL)
    real_tcsetattr = (int (*)(int, int, const struct termios*))dlsym(RTLD_NEXT, "tcsetattr");
  static int raw_taken;
  const int result = real_tcsetattr(fd, action, t);
  long delay = 0;
  if (t->c_lflag & ICANON) {
    delay = env_long("SHIM_RESTORE_DELAY_US", 0);
  } else if (!raw_taken) {
    raw_taken = 1;
    delay = env_long("SHIM_RAW_DELAY_US", 0);
  }
  if (delay > 0) {
    const int saved = errno;
    struct timespec left = {delay / 1000000, (delay % 1000000) * 1000};
    while (nanosleep(&left, &left) < 0 && errno == EINTR) {
    }
    errno = saved;
  }
  return result;
}

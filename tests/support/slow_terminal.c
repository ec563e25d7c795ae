/* A preloaded library that makes every terminal slow to answer: each call
 * that reads or changes a terminal's settings, size or foreground group, or
 * flushes it, waits first for SLOW_TERMINAL_US microseconds (default
 * 100000), and each write that clears a screen waits as long before it and
 * again after it, as a program slow to draw does. Preloaded into every
 * process of a test run (tests/slow_terminal.sh), it shows whether the tests
 * and the harness wait for conditions rather than for moments. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static void wait_a_while(void) {
  const char* v = getenv("SLOW_TERMINAL_US");
  const long us = v != NULL ? strtol(v, NULL, 10) : 100000;
  struct timespec left = {us / 1000000, (us % 1000000) * 1000};
  const int saved = errno;
  while (nanosleep(&left, &left) < 0 && errno == EINTR) {
  }
  errno = saved;
}

static void* next(const char* name) { return dlsym(RTLD_NEXT, name); }

int tcgetattr(int fd, struct termios* t) {
  wait_a_while();
  return ((int (*)(int, struct termios*))next("tcgetattr"))(fd, t);
}

int tcsetattr(int fd, int action, const struct termios* t) {
  wait_a_while();
  return ((int (*)(int, int, const struct termios*))next("tcsetattr"))(fd, action, t);
}

int tcflush(int fd, int queue) {
  wait_a_while();
  return ((int (*)(int, int))next("tcflush"))(fd, queue);
}

pid_t tcgetpgrp(int fd) {
  wait_a_while();
  return ((pid_t(*)(int))next("tcgetpgrp"))(fd);
}

int tcsetpgrp(int fd, pid_t group) {
  wait_a_while();
  return ((int (*)(int, pid_t))next("tcsetpgrp"))(fd, group);
}

int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* argument = va_arg(args, void*);
  va_end(args);
  switch (request) {
    case TCGETS:
    case TCSETS:
    case TCSETSW:
    case TCSETSF:
    case TCFLSH:
    case TIOCGWINSZ:
    case TIOCSWINSZ:
    case TIOCGPGRP:
    case TIOCSPGRP:
    case TIOCSCTTY: wait_a_while(); break;
    default: break;
  }
  return ((int (*)(int, unsigned long, void*))next("ioctl"))(fd, request, argument);
}

ssize_t write(int fd, const void* data, size_t size) {
  const int clears = memmem(data, size, "\x1b[2J", 4) != NULL;
  if (clears) wait_a_while();
  const ssize_t n = ((ssize_t(*)(int, const void*, size_t))next("write"))(fd, data, size);
  if (clears) wait_a_while();
  return n;
}

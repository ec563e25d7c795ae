/* peak_memory FILE PROGRAM [ARG...]: runs PROGRAM and writes the largest
 * resident set it reached, in kilobytes, to FILE. A small process starts it,
 * as the kernel counts the memory of the process that forked as well. */
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const pid_t pid = fork();
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (pid < 0 || wait4(pid, &status, 0, &usage) < 0) return 2;
  FILE* f = fopen(argv[1], "w");
  if (f == NULL) return 2;
  fprintf(f, "%ld\n", usage.ru_maxrss);
  fclose(f);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

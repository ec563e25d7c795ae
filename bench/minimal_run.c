/* The system calls of one headless run of the program, without the program:
 * create the file, 1260 writes of 6 bytes, close, one line out, read standard
 * input to its end. */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

int main(void) {
  static const unsigned char record[6] = {0x7A, 0xB0, 0x48, 0x57, 0xD6, 0x23};
  static const char line[] =
      "\xd0\xa4\xd0\xb0\xd0\xb9\xd0\xbb Graphic.GRF "
      "\xd0\xb7\xd0\xb0\xd0\xbf\xd0\xbe\xd0\xbb\xd0\xbd\xd0\xb5\xd0\xbd!\n";
  const int fd = open("Graphic.GRF", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return 1;
  for (int k = 1; k <= 1260; ++k)
    if (write(fd, record, sizeof record) != (ssize_t)sizeof record) return 101;
  if (close(fd) < 0) return 1;
  if (write(STDERR_FILENO, line, strlen(line)) < 0) return 1;
  char c;
  while (read(STDIN_FILENO, &c, 1) == 1 && c != '\n') {
  }
  return 0;
}

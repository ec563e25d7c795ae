#include "host/charset.hpp"

#include <iconv.h>

#include <cerrno>

namespace host {

bool convertText(const char* from, const char* to, std::string_view in, std::string& out) {
  out.clear();
  const iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input(in);
  char* inPtr = input.data();
  std::size_t inLeft = input.size();
  char buffer[64];
  bool ok = true;
  while (ok && inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t n = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (n == static_cast<std::size_t>(-1)) {
      ok = errno == E2BIG;  // only the buffer was full
    } else {
      ok = n == 0;  // characters converted only approximately count as failures
    }
  }
  ::iconv_close(cd);
  return ok;
}

}  // namespace host

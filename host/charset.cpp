/*
 * Uses iconv to convert a whole string or to read the one character at the front of some bytes.
 * Both functions open a Conversion of their own, so no shift state carries over between calls, and
 * its destructor closes the descriptor on each return.
 */
#include "host/charset.hpp"

#include <iconv.h>

#include <cerrno>

namespace host {

namespace {

// An iconv conversion, closed however the call that opened it ends (a string
// that cannot grow throws).
class Conversion {
 public:
  Conversion(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Conversion() {
    if (opened()) ::iconv_close(cd_);
  }
  // A copy would close the same descriptor twice.
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  bool opened() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t descriptor() const { return cd_; }

 private:
  iconv_t cd_;
};

}  // namespace

bool convertText(const char* from, const char* to, std::string_view in, std::string& out) {
  out.clear();
  const Conversion conversion(to, from);
  if (!conversion.opened()) return false;
  const iconv_t cd = conversion.descriptor();
  // iconv wants a pointer to writable input, hence the copy.
  std::string input(in);
  char* inPtr = input.data();
  std::size_t inLeft = input.size();
  char buffer[64];
  bool ok = true;
  while (ok && inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t n = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Appended before the result is looked at, since a call that fails may have converted
    // characters first; after a false return `out` can hold that part.
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (n == static_cast<std::size_t>(-1)) {
      ok = errno == E2BIG;  // only the buffer was full
    } else {
      ok = n == 0;  // characters converted only approximately count as failures
    }
  }
  return ok;
}

FirstCharacter firstCharacter(const char* from, std::string_view bytes) {
  using Status = FirstCharacter::Status;
  constexpr std::size_t MaxLength = 8;  // no character set in use takes more
  // The byte order is named because plain UTF-32 may put a byte order mark first, filling the only
  // four bytes of output.
  const Conversion conversion("UTF-32LE", from);
  if (!conversion.opened()) return {Status::Invalid, 0, 0};
  const iconv_t cd = conversion.descriptor();
  char input[MaxLength];
  const std::size_t size = bytes.copy(input, MaxLength);
  char* inPtr = input;
  std::size_t inLeft = size;
  unsigned char output[4];
  char* outPtr = reinterpret_cast<char*>(output);
  std::size_t outLeft = sizeof output;  // room for one character only
  const std::size_t n = ::iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  const int error = n == static_cast<std::size_t>(-1) ? errno : 0;
  // Looked at before the error: for "AB" in Shift_JIS iconv writes A, then stops at B with E2BIG,
  // and inLeft of 1 gives length 1. Empty input writes nothing and ends as Invalid.
  if (outLeft == 0) {
    const char32_t c = char32_t{output[0]} | char32_t{output[1]} << 8 | char32_t{output[2]} << 16 |
                       char32_t{output[3]} << 24;
    return {Status::Whole, c, size - inLeft};
  }
  if (error == EINVAL) return {Status::Incomplete, 0, 0};
  return {Status::Invalid, 0, 0};
}

}  // namespace host

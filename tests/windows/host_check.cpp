// host_check.exe: the Windows host's tables, for the tests under wine.
//   host_check error N                   the I/O result for system error N
//   host_check convert FROM TO HEXBYTES  the bytes converted, in hex, or "failed"
//   host_check name HEXUNITS             a name of UTF-16 units (four hex digits
//                                        each) in UTF-8, in hex, and the units
//                                        that UTF-8 gives back
//   host_check write HEXBYTES...         each argument's bytes, one write each, to
//                                        standard output
//   host_check expand HEXUNITS...        the names of the listing that the first
//                                        (the pattern) matches, a line each, in
//                                        the order the wildcards give them
//   host_check attributes FILE [HEX]     sets the file's attributes to HEX first;
//                                        its attributes and those with which
//                                        sampler replaces it, in hex
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/charset.hpp"
#include "host/file.hpp"
#include "host/process.hpp"
#include "host/stream.hpp"
#include "host/windows/names.hpp"
#include "host/windows/utf16.hpp"
#include "host/windows/wildcards.hpp"
#include "runtime/file_errors.hpp"

namespace {

std::string bytesOfHex(const char* hex) {
  std::string bytes;
  for (const char* p = hex; p[0] != '\0' && p[1] != '\0'; p += 2)
    bytes += static_cast<char>(std::stoi(std::string(p, 2), nullptr, 16));
  return bytes;
}

std::wstring unitsOfHex(const char* hex) {
  std::wstring units;
  for (const char* p = hex; std::string_view(p).size() >= 4; p += 4)
    units += static_cast<wchar_t>(std::stoi(std::string(p, 4), nullptr, 16));
  return units;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  if (command == "error" && argc == 3) {
    std::printf("%u\n", runtime::fileError(std::atoi(argv[2]), runtime::FileCall::Write));
    return 0;
  }
  if (command == "convert" && argc == 5) {
    const std::string in = bytesOfHex(argv[4]);
    std::string out;
    if (!host::convertText(argv[2], argv[3], in, out)) {
      std::printf("failed\n");
      return 0;
    }
    for (const char c : out) std::printf("%02X", static_cast<unsigned char>(c));
    std::printf("\n");
    return 0;
  }
  if (command == "name" && argc == 3) {
    const std::wstring units = unitsOfHex(argv[2]);
    const std::string utf8 = host::windows::toUtf8(units);
    for (const char c : utf8) std::printf("%02X", static_cast<unsigned char>(c));
    std::printf(" ");
    for (const wchar_t u : host::windows::toUtf16(utf8))
      std::printf("%04X", static_cast<unsigned>(u));
    std::printf("\n");
    return 0;
  }
  if (command == "write") {
    for (int i = 2; i < argc; ++i) {
      const std::string bytes = bytesOfHex(argv[i]);
      if (host::writeAll(
              host::StandardOutput,
              std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())) != 0)
        return 1;
    }
    return 0;
  }
  if (command == "expand" && argc >= 3) {
    std::vector<std::wstring> listing;
    for (int i = 3; i < argc; ++i) listing.push_back(unitsOfHex(argv[i]));
    for (const std::string& name : host::windows::wildcardMatches(unitsOfHex(argv[2]), listing))
      std::printf("%s\n", name.c_str());
    return 0;
  }
  if (command == "attributes" && (argc == 3 || argc == 4)) {
    const std::wstring name = host::windows::systemName(argv[2]);
    if (argc == 4 &&
        !::SetFileAttributesW(name.c_str(), static_cast<DWORD>(std::stoul(argv[3], nullptr, 16))))
      return 3;
    std::printf("%lx %lx\n", ::GetFileAttributesW(name.c_str()),
                host::windows::replacingAttributes(name));
    return 0;
  }
  return 2;
}

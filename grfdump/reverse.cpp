#include "grfdump/reverse.hpp"

#include <cstring>
#include <iostream>
#include <vector>

#include "grfdump/report.hpp"
#include "numeric/decimal.hpp"
#include "numeric/stored_form.hpp"

namespace grfdump {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view s) {
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The bytes column after the record number: "1  7A B0 ..." or "1,7A B0 ...,".
std::optional<numeric::SixByteReal> bytesColumn(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && isDigit(line[at])) ++at;
  if (at == 0 || at == line.size()) return std::nullopt;
  const bool csv = line[at] == ',';
  if (csv) {
    ++at;
  } else {
    if (!isBlank(line[at])) return std::nullopt;
    while (at < line.size() && isBlank(line[at])) ++at;
  }
  const auto record = numeric::parseHex(line.substr(at, numeric::HexLength));
  if (!record) return std::nullopt;
  at += numeric::HexLength;
  if (at == line.size() && !csv) return record;
  if (at < line.size() && (csv ? line[at] == ',' : isBlank(line[at]))) return record;
  return std::nullopt;
}

// The line as it may be shown in a message: cut short, made printable.
std::string quoted(std::string_view line) {
  constexpr std::size_t Shown = 40;
  const bool cut = line.size() > Shown;
  return '\'' + printableName(line.substr(0, Shown)) + (cut ? "...'" : "'");
}

}  // namespace

LineRecord recordOfLine(std::string_view line) noexcept {
  line = trimmed(line);
  if (line.empty() || line == CsvHeader.substr(0, CsvHeader.size() - 1) ||
      (line.starts_with("==> ") && line.ends_with(" <==")))
    return {LineRecord::Kind::Nothing};
  if (const auto record = bytesColumn(line)) return {LineRecord::Kind::Record, *record};
  if (const auto value = numeric::parseDecimal(line)) {
    if (!value->ok()) return {LineRecord::Kind::TooLarge};
    return {LineRecord::Kind::Record, value->value};
  }
  return {LineRecord::Kind::Unknown};
}

ReverseResult reverse(int handle, const std::string& name, Output& out, std::uint64_t& written) {
  // Lines longer than this are no line of a listing, nor a decimal anyone writes.
  constexpr std::size_t MaxLine = std::size_t{1} << 20;
  constexpr std::size_t Chunk = std::size_t{1} << 16;
  std::vector<std::uint8_t> buffer(Chunk);
  std::size_t have = 0;  // bytes of buffer read and not yet taken as lines
  std::uint64_t lineNumber = 0;
  bool end = false;

  const auto fail = [&](const std::string& why) {
    std::cerr << "grfdump: " << name << ':' << lineNumber << ": " << why << '\n'
              << "grfdump: " << count(written, "record") << " written before it\n";
    return ReverseResult::BadLine;
  };

  while (!end) {
    if (buffer.size() - have < Chunk / 2) {
      if (buffer.size() > MaxLine) {
        ++lineNumber;
        return fail("line longer than " + count(MaxLine, "byte"));
      }
      buffer.resize(2 * buffer.size());
    }
    const host::ReadSome r = host::readSome(handle, std::span(buffer).subspan(have));
    if (r.error != 0) {
      std::cerr << "grfdump: " << name << ": " << host::errorText(r.error) << '\n';
      return ReverseResult::ReadError;
    }
    end = r.size == 0;
    const std::size_t scanned = have;
    have += r.size;

    // Every whole line, and at the end what is left after the last newline.
    std::size_t start = 0;
    const auto* text = reinterpret_cast<const char*>(buffer.data());
    for (std::size_t at = scanned; start < have;) {
      const void* newline = std::memchr(text + at, '\n', have - at);
      std::size_t stop;
      if (newline != nullptr) {
        stop = static_cast<std::size_t>(static_cast<const char*>(newline) - text);
      } else if (end) {
        stop = have;
      } else {
        break;
      }
      ++lineNumber;
      const std::string_view line(text + start, stop - start);
      const LineRecord l = recordOfLine(line);
      switch (l.kind) {
        case LineRecord::Kind::Record: {
          char* to = out.room(numeric::SixByteReal::StoredSize);
          for (const std::uint8_t b : numeric::toBytes(l.record)) *to++ = static_cast<char>(b);
          out.commit(to);
          ++written;
          break;
        }
        case LineRecord::Kind::Nothing: break;
        case LineRecord::Kind::TooLarge:
          return fail(quoted(trimmed(line)) + " is beyond the largest value");
        case LineRecord::Kind::Unknown:
          return fail(quoted(trimmed(line)) + " is no record, listing line or decimal number");
      }
      start = at = stop + 1;
    }
    if (out.failed()) return ReverseResult::Done;
    std::memmove(buffer.data(), buffer.data() + std::min(start, have),
                 have - std::min(start, have));
    have -= std::min(start, have);
    if (have < Chunk && buffer.size() > 2 * Chunk) buffer.resize(2 * Chunk);
  }
  return ReverseResult::Done;
}

}  // namespace grfdump

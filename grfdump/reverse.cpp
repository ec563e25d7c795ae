// -r: lines of text back into six-byte records. A line is one record: a
// listing line or CSV row of grfdump (its number, bytes and, if there, the
// value they hold), or a decimal number.
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "grfdump/listing.hpp"
#include "grfdump/modes.hpp"
#include "grfdump/names.hpp"
#include "grfdump/report.hpp"
#include "numeric/stored_form.hpp"
#include "text/utf16.hpp"
#include "text/utf8.hpp"

namespace grfdump {

namespace {

// Lines longer than this are no line of a listing, nor a decimal anyone
// writes; the limit keeps memory bounded. As the manual says: 1 MiB.
constexpr std::size_t MaxLine = std::size_t{1} << 20;

// The CR of a CR LF line end is not counted.
bool withinLimit(std::string_view line) {
  return line.size() - (line.ends_with('\r') ? 1 : 0) <= MaxLine;
}

// Text as it may be shown in a message: cut short, made printable.
std::string quoted(std::string_view text) {
  constexpr std::size_t Longest = 40;
  const bool cut = text.size() > Longest;
  return '\'' + printableName(text.substr(0, Longest)) + (cut ? "...'" : "'");
}

// Text in UTF-16, as Windows editors save "Unicode", to UTF-8 as it comes:
// code units of two bytes in the order of `bigEndian`, joined into
// characters by utf16::Decoder (a lone surrogate becomes its three bytes,
// which make no record and are shown as stray bytes).
class FromUtf16 {
 public:
  explicit FromUtf16(bool bigEndian) : bigEndian_(bigEndian) {}

  // The UTF-8 of `bytes` after those before; valid until the next call.
  std::string_view convert(std::span<const std::uint8_t> bytes);
  // What is left at the end of the input: a first surrogate still waiting,
  // lone, and half a code unit, as U+FFFD.
  std::string_view end();

 private:
  // Each character into text_, a lone surrogate as its three bytes.
  auto appender() {
    return [this](char32_t c, bool) { utf8::append(text_, c); };
  }

  bool bigEndian_;
  std::string text_;
  int half_ = -1;  // the first byte of a code unit cut by a read
  utf16::Decoder units_;
};

std::string_view FromUtf16::convert(std::span<const std::uint8_t> bytes) {
  text_.clear();
  const auto take = appender();
  for (const std::uint8_t b : bytes) {
    if (half_ < 0) {
      half_ = b;
      continue;
    }
    const auto first = static_cast<char32_t>(half_), second = char32_t{b};
    units_.add(bigEndian_ ? first << 8 | second : second << 8 | first, take);
    half_ = -1;
  }
  return text_;
}

std::string_view FromUtf16::end() {
  text_.clear();
  units_.end(appender());
  if (half_ >= 0) utf8::append(text_, utf8::Replacement);
  half_ = -1;
  return text_;
}

class Reverse final : public Report {
 public:
  explicit Reverse(const Context& c) : context_(c) {}

  Taken take(std::span<const std::uint8_t> bytes) override;
  Verdict finish() override;

 private:
  // The lines of UTF-8 text, as it comes.
  Taken lines(std::string_view text);
  // Writes the record of the next line, `text` without its newline. False
  // when it is none, with the message said.
  bool line(std::string_view text);
  bool refuse(const std::string& why);
  Taken tooLong();

  Context context_;
  // Until the input's first two bytes have come, they, or the one that has:
  // a byte-order mark of UTF-16 there says that the text is UTF-16.
  std::string start_;
  bool started_ = false;
  std::optional<FromUtf16> utf16_;
  std::string partial_;  // the start of a line cut by a read
  std::uint64_t lines_ = 0;
  bool ended_ = false;  // a line that begins with Ctrl-Z has come: nothing after it counts
};

Taken Reverse::take(std::span<const std::uint8_t> bytes) {
  if (!started_) {
    const std::size_t more = std::min(2 - start_.size(), bytes.size());
    start_.append(reinterpret_cast<const char*>(bytes.data()), more);
    bytes = bytes.subspan(more);
    if (start_.size() < 2) return Taken::More;
    started_ = true;
    if (start_ == "\xFF\xFE" || start_ == "\xFE\xFF") {
      utf16_.emplace(start_[0] == '\xFE');
    } else if (const Taken t = lines(start_); t != Taken::More) {
      return t;
    }
  }
  if (utf16_) return lines(utf16_->convert(bytes));
  return lines({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

Taken Reverse::lines(std::string_view bytes) {
  const char* text = bytes.data();
  const char* const end = text + bytes.size();
  while (text != end) {
    const auto* newline =
        static_cast<const char*>(std::memchr(text, '\n', static_cast<std::size_t>(end - text)));
    const char* stop = newline != nullptr ? newline : end;
    // With the start of the line that came with the bytes before, if any;
    // one byte more may be the CR of a CR LF line end.
    if (partial_.size() + static_cast<std::size_t>(stop - text) > MaxLine + 1) return tooLong();
    if (newline == nullptr) {
      partial_.append(text, end);
      break;
    }
    std::string_view whole(text, static_cast<std::size_t>(newline - text));
    if (!partial_.empty()) whole = partial_.append(whole);
    if (!withinLimit(whole)) return tooLong();
    if (!line(whole)) return Taken::Refused;
    partial_.clear();
    if (ended_) return Taken::Settled;
    if (context_.out.failed()) break;
    text = newline + 1;
  }
  return Taken::More;
}

Report::Verdict Reverse::finish() {
  // What is left: the one byte of a one-byte input, the end of UTF-16 text,
  // the last line if it has no newline.
  if (!ended_ && !started_ && lines(start_) == Taken::Refused) return {ExitTrouble, true};
  if (!ended_ && utf16_ && lines(utf16_->end()) == Taken::Refused) return {ExitTrouble, true};
  if (!ended_ && !partial_.empty() && !withinLimit(partial_)) {
    tooLong();
    return {ExitTrouble, true};
  }
  if (!ended_ && !partial_.empty() && !line(partial_)) return {ExitTrouble, true};
  return {ExitFine};
}

bool Reverse::line(std::string_view text) {
  ++lines_;
  // A byte-order mark of UTF-8 is passed over, as editors write it (one of
  // UTF-16 has been taken already).
  if (lines_ == 1 && text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const LineRecord l = recordOfLine(text);
  switch (l.kind) {
    case LineRecord::Kind::Record: {
      char* to = context_.out.room(RecordSize);
      numeric::writeBytes(l.record, to);
      context_.out.commit(to + RecordSize);
      return true;
    }
    case LineRecord::Kind::Nothing: return true;
    case LineRecord::Kind::End: ended_ = true; return true;
    case LineRecord::Kind::TooLarge:
      return refuse(quoted(trimmed(text)) + " is beyond the largest value");
    case LineRecord::Kind::Mismatch:
      return refuse("bytes " + numeric::hex(l.record) + " are " + numeric::shortest(l.record) +
                    ", not " + quoted(l.value));
    case LineRecord::Kind::Unknown: break;
  }
  return refuse(quoted(trimmed(text)) + " is no record, listing line or decimal number");
}

// Says why, and how many records have reached the output: those before the
// line that went out (none when the output has failed from the start).
bool Reverse::refuse(const std::string& why) {
  context_.out.flush();
  context_.messages.say(context_.name + ':' + std::to_string(lines_) + ": " + why);
  context_.messages.say(count(context_.out.sent() / RecordSize, "record") + " written before it");
  return false;
}

Taken Reverse::tooLong() {
  ++lines_;
  refuse("line longer than " + count(MaxLine, "byte"));
  return Taken::Refused;
}

}  // namespace

std::unique_ptr<Report> makeReverse(const Context& c) { return std::make_unique<Reverse>(c); }

}  // namespace grfdump

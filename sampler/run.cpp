#include "sampler/run.hpp"

#include <cstring>
#include <optional>

#include "console/console.hpp"
#include "runtime/termination.hpp"
#include "sampler/check_points.hpp"
#include "sampler/sample_file.hpp"
#include "sampler/samples.hpp"

namespace sampler {

namespace {

// The completion line around the file name, in code page 866: "Файл " and
// " заполнен!".
constexpr std::uint8_t TextBeforeName[] = {0x94, 0xA0, 0xA9, 0xAB, 0x20};
constexpr std::uint8_t TextAfterName[] = {0x20, 0xA7, 0xA0, 0xAF, 0xAE,
                                          0xAB, 0xAD, 0xA5, 0xAD, 0x21};

// The bytes of a name of plain ASCII, the same in code page 866.
std::span<const std::uint8_t> asciiText(const char* text) {
  return {reinterpret_cast<const std::uint8_t*>(text), std::strlen(text)};
}

}  // namespace

void run() {
  using runtime::check;

  console::clearScreen();

  FileVariable file;
  bind(file, SampleFileName);
  check(create(file, RecordSize), locationOf(CheckPoint::CreateFile));

  numeric::SixByteReal value;  // the current sample
  for (std::int16_t k = 1;; ++k) {
    const numeric::Computed y = sample(k);
    if (!y.ok())
      runtime::terminate(static_cast<std::uint16_t>(y.error), locationOf(CheckPoint::Divide));
    value = y.value;
    check(write(file, numeric::toBytes(value)), locationOf(CheckPoint::WriteRecord));
    if (k == SampleCount) break;
  }
  check(close(file), locationOf(CheckPoint::CloseFile));

  // One check point for the whole line, after its end: the line end's
  // result covers the text before it (it fails only when the console's
  // screen finds no memory).
  console::writeText(TextBeforeName);
  console::writeText(asciiText(SampleFileName));
  console::writeText(TextAfterName);
  check(console::writeLineEnd(), locationOf(CheckPoint::CompletionLine));

  check(console::readLine(), locationOf(CheckPoint::ReadLine));
  runtime::terminate(0, std::nullopt);
}

}  // namespace sampler

// The screen model driven by arbitrary bytes, for the fuzzer and for the
// unit tests' fixed random inputs alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzz {

// Reads `input` as a program for a screen: text (line ends, backspaces and
// bells among it), runs of glyphs and of line feeds, clears, and resizes to
// sizes from 0 to 65535, the same size included. After each step checks
// what must hold whatever came before (the cursor on the screen, no row
// wider than the screen, a same-size resize changing nothing) and aborts
// when it does not.
void exerciseScreen(std::span<const std::uint8_t> input);

}  // namespace fuzz

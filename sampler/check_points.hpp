// The check points of the program and the location each one reports.
#pragma once

#include "runtime/termination.hpp"

namespace sampler {

enum class CheckPoint {
  CreateFile,   // the sample file created
  WriteRecord,  // one record written
  CloseFile,    // the sample file closed
  // The four below never fire in a run (console text always leaves 0, the
  // sample arithmetic cannot fail), but each is where the program reports
  // such a failure: keep them.
  CompletionLine,  // the completion line shown
  ReadLine,        // the line read
  Divide,          // a six-byte division
  DivideFault,     // a processor divide fault
};

// One fixed pair for each check point, the same in every build: the order
// of the steps in the program, in the code's own segment 0000.
constexpr runtime::ErrorLocation locationOf(CheckPoint point) {
  switch (point) {
    case CheckPoint::CreateFile: return {0x0000, 0x004A};
    case CheckPoint::Divide: return {0x0000, 0x0079};
    case CheckPoint::WriteRecord: return {0x0000, 0x009C};
    case CheckPoint::CloseFile: return {0x0000, 0x00BD};
    case CheckPoint::CompletionLine: return {0x0000, 0x00FE};
    case CheckPoint::ReadLine: return {0x0000, 0x011F};
    case CheckPoint::DivideFault: return {0x0000, 0x0D2A};
  }
  return {0xFFFF, 0xFFFF};
}

}  // namespace sampler

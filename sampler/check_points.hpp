// The check points of the program and the location each one reports.
#pragma once

#include "runtime/termination.hpp"

namespace sampler {

enum class CheckPoint {
  CreateFile,   // the sample file created
  WriteRecord,  // one record written
  CloseFile,    // the sample file closed
  // The console fails only when its screen finds no memory.
  CompletionLine,  // the completion line shown
  ReadLine,        // the line read
  // The sample arithmetic cannot fail, so Divide never fires in a run, but
  // it is where such a failure would be reported. DivideFault is where a
  // processor divide fault (SIGFPE) is reported.
  Divide,       // a six-byte division
  DivideFault,  // a processor divide fault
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

// sampler: fills "Graphic.GRF" with 1260 six-byte sine samples, says so in
// Russian and waits for Enter. It takes no arguments and reads no settings.
#include "console/console.hpp"
#include "runtime/termination.hpp"
#include "sampler/check_points.hpp"
#include "sampler/run.hpp"

int main() {
  runtime::startUp(sampler::locationOf(sampler::CheckPoint::DivideFault));
  console::startUp(runtime::terminateOnBreak);
  sampler::run();
}

// One whole calculation from the nine default texts to WATS, for counting its
// instructions with callgrind:
//
//   valgrind --tool=callgrind --collect-atstart=no morvane-one-calculation
//
// A first calculation warms up lazy symbol binding and the allocator; only
// the second one is collected.
#include <valgrind/callgrind.h>

#include <cstdio>

#include "bench/WholeCalculation.h"
#include "run/CalcRun.h"

int main() {
  using namespace morvane;
  const TInputTexts texts = InitialInputTexts();
  morvane::TSilentHost host;
  volatile double sink = bench::WholeCalculation(texts, host).Wats;
  CALLGRIND_TOGGLE_COLLECT;
  const TCalcData d = bench::WholeCalculation(texts, host);
  CALLGRIND_TOGGLE_COLLECT;
  sink = d.Wats;
  std::printf("WATS %.17g\n", static_cast<double>(sink));
  return 0;
}

// Speed of the extended type where both types exist (x86): the chain of
// operations of one month's runoff height (products, a sum, a square root,
// stores to single) in each type. The whole run of the largest input is
// labelled with the type of the build, so a build with
// -DKAJIYAMA_SOFT_EXTENDED=ON against one without gives the cost of the
// software type for a whole run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "arithmetic/store_single.h"
#include "records/units.h"
#include "run/run_watershed.h"
#include "support/temp_dir.h"

#if KAJIYAMA_CHECK_SOFT_EXTENDED
#include "arithmetic/soft_extended.h"
#endif

// The label of the whole-run benchmark: the extended type of this build.
const char* extendedKind() {
#if KAJIYAMA_SOFT_EXTENDED
  return "software extended";
#else
  return "x87 long double";
#endif
}

namespace {

// One month's height, as the runoff stage forms it, over 4096 inputs.
template <class Value>
void BM_HeightChain(benchmark::State& state) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> rain(0.0f, 500.0f);
  std::vector<float> inputs(4096);
  for (float& value : inputs) value = rain(random);
  for (auto _ : state) {
    float total = 0.0f;
    for (const float p : inputs) {
      const Value square = Value{p} * Value{p};
      const Value product = Value{0.35f} * Value{138.6f};
      const Value sum = product + Value{10.2f};
      const float term = kajiyama::roundToSingle(sum).value;
      const Value termSquare = sum * Value{term};
      const Value root = kajiyama::squareRoot(
          Value{kajiyama::roundToSingle(square).value} +
          Value{kajiyama::roundToSingle(termSquare).value});
      const Value height = (root + Value{p / 4}) - product;
      total += kajiyama::roundToSingle(height / Value{31.0f}).value;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(inputs.size()));
}
#if KAJIYAMA_CHECK_SOFT_EXTENDED
BENCHMARK(BM_HeightChain<long double>)->Name("BM_HeightChain/x87");
BENCHMARK(BM_HeightChain<kajiyama::SoftExtended>)->Name("BM_HeightChain/soft");
#else
BENCHMARK(BM_HeightChain<kajiyama::Extended>)->Name("BM_HeightChain/Extended");
#endif

}  // namespace

// Speed of the record layer and of a whole run:
//   - F9.2 output per field through the F output rule, and snprintf("%9.2f")
//     per field over the same values as the baseline it must not lag behind;
//   - F6.1 input per field: numeric field collection and F conversion;
//   - one complete in-process run of the largest input the program accepts,
//     10 stations of 30 years each and a closing count of 30, and the file
//     system calls of that run alone, which no run can undercut.
// Figures worth comparing come from a Release or RelWithDebInfo build:
//   kajiyama_bench --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <stdlib.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "records/field_input.h"
#include "records/fixed_output.h"
#include "records/units.h"
#include "run/run_watershed.h"
#include "support/temp_dir.h"

// The extended type of this build (extended_bench.cpp).
const char* extendedKind();

namespace {

// Allocations made while counting is on: the whole-run benchmark reports
// how many one run makes.
std::atomic<bool> countingAllocations{false};
std::atomic<long> allocationCount{0};

void* allocate(std::size_t size) {
  if (countingAllocations.load(std::memory_order_relaxed)) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
  }
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using kajiyama::records::appendFixedField;

// A small deterministic generator (xorshift64*), the same sequence on every
// platform.
class Sequence {
 public:
  explicit Sequence(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1DULL;
  }
  // Uniform in [low, high).
  double uniform(double low, double high) {
    return low + (high - low) * static_cast<double>(next() >> 11) * 0x1p-53;
  }

 private:
  uint64_t state_;
};

constexpr std::size_t FIELD_COUNT = 4096;  // a power of two, for the masks

// Values like those the report's tables print: monthly rainfall and runoff
// height in mm, discharges in m³/s, small and negative values, and a few
// that need more than 7 digits or don't fit F9.2 at all.
std::vector<float> reportValues() {
  Sequence sequence(0x5EEDF00DULL);
  std::vector<float> values;
  values.reserve(FIELD_COUNT);
  while (values.size() < FIELD_COUNT) {
    const uint64_t pick = sequence.next() % 100;
    double v;
    if (pick < 45) {
      v = sequence.uniform(0.0, 600.0);  // monthly rainfall, height
    } else if (pick < 65) {
      v = sequence.uniform(0.0, 60.0);  // discharge
    } else if (pick < 75) {
      v = sequence.uniform(600.0, 9000.0);  // year totals
    } else if (pick < 83) {
      v = sequence.uniform(-1.0, 1.0);  // around zero, both signs
    } else if (pick < 93) {
      v = sequence.uniform(-2000.0, 0.0);  // negative heights
    } else {
      v = sequence.uniform(1.0e5, 3.0e6);  // 8 digits and overflow
    }
    values.push_back(static_cast<float>(v));
  }
  return values;
}

void BM_FixedOutputF92(benchmark::State& state) {
  const std::vector<float> values = reportValues();
  std::string out;
  out.reserve(64);
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    appendFixedField(out, values[i], 9, 2);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
    i = (i + 1) & (FIELD_COUNT - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FixedOutputF92);

void BM_SnprintfF92(benchmark::State& state) {
  const std::vector<float> values = reportValues();
  char buf[64];
  std::size_t i = 0;
  for (auto _ : state) {
    std::snprintf(buf, sizeof buf, "%9.2f", static_cast<double>(values[i]));
    benchmark::DoNotOptimize(buf);
    benchmark::ClobberMemory();
    i = (i + 1) & (FIELD_COUNT - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SnprintfF92);

// Six-byte F6.1 fields as the year rows hold them: with a point, without
// one (implied decimal), negative, blank, and with blanks inside.
std::vector<std::string> rainFields() {
  Sequence sequence(0xF1E1D5ULL);
  std::vector<std::string> fields;
  fields.reserve(FIELD_COUNT);
  char text[32];
  while (fields.size() < FIELD_COUNT) {
    const uint64_t pick = sequence.next() % 100;
    const double v = sequence.uniform(0.0, 1000.0);
    if (pick < 70) {
      std::snprintf(text, sizeof text, "%6.1f", v);  // " 123.4", "1234.5"
    } else if (pick < 85) {
      std::snprintf(text, sizeof text, "%6d", static_cast<int>(v));  // "   123"
    } else if (pick < 92) {
      std::snprintf(text, sizeof text, "%6.1f", -v / 10.0);  // " -12.3"
    } else if (pick < 96) {
      std::snprintf(text, sizeof text, "      ");  // a blank month
    } else {
      std::snprintf(text, sizeof text, "%3.0f %2d", v / 10.0,
                    static_cast<int>(v) % 10);  // " 12  5", blanks inside
    }
    fields.emplace_back(text, 6);
  }
  return fields;
}

// A record's bytes from the current column, as the record layer reads them.
struct FieldSource {
  const char* pos;
  const char* end;
  int peek() const {
    return pos == end ? kajiyama::records::RECORD_END
                      : static_cast<unsigned char>(*pos);
  }
  void take() { ++pos; }
};

void BM_RealInputF61(benchmark::State& state) {
  const std::vector<std::string> fields = rainFields();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string& field = fields[i];
    FieldSource source{field.data(), field.data() + field.size()};
    std::string text;
    kajiyama::records::collectNumericField(source, 6, text);
    const kajiyama::records::RealField real =
        kajiyama::records::convertReal(text, 1);
    benchmark::DoNotOptimize(real);
    i = (i + 1) & (FIELD_COUNT - 1);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RealInputF61);

// The largest input data file the program accepts: 10 station blocks of 30
// year rows each, then a closing count of 30 (tests/data/largest.dat).
std::string largestInput() {
  return kajiyama::testing::readFile(KAJIYAMA_LARGEST_INPUT);
}

// With fresh = 0 every run but the first finds the report of the run before
// and cuts it at its first write, as a rerun does; with fresh = 1 the report
// is removed before each run (outside the timing), so each run creates it.
void BM_LargestRunInProcess(benchmark::State& state) {
  const bool fresh = state.range(0) != 0;
  const std::filesystem::path previous = std::filesystem::current_path();
  const kajiyama::testing::TempDir dir;
  dir.write("largest.dat", largestInput());
  std::filesystem::current_path(dir.path());

  const std::string answers = "largest.dat\nlargest.out\n";
  {
    kajiyama::records::CapturedStreams streams{answers};
    if (kajiyama::runWatershed(streams, {}) != 0) {
      state.SkipWithError("the largest input did not run to its normal stop");
    }
  }
  allocationCount = 0;
  for (auto _ : state) {
    if (fresh) {
      state.PauseTiming();
      std::filesystem::remove("largest.out");
      state.ResumeTiming();
    }
    countingAllocations = true;
    kajiyama::records::CapturedStreams streams{answers};
    const int status = kajiyama::runWatershed(streams, {});
    benchmark::DoNotOptimize(status);
    countingAllocations = false;
  }
  state.SetLabel(extendedKind());
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(allocationCount.load()),
                         benchmark::Counter::kAvgIterations);

  std::filesystem::current_path(previous);
}
BENCHMARK(BM_LargestRunInProcess)
    ->ArgName("fresh")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

#ifndef _WIN32
// The file system's share of the run above, alone: the same opens, the
// input read in 1024-byte blocks up to its last, short one (the run never
// asks for the end of the file), a new report of the largest run's length
// written in 1024-byte blocks, and the closes; the in-process counterpart of
// tools/largest_run_floor.c. No run can take less than this on the machine
// at hand.
void BM_LargestRunFileCalls(benchmark::State& state) {
  const std::filesystem::path previous = std::filesystem::current_path();
  const kajiyama::testing::TempDir dir;
  dir.write("largest.dat", largestInput());
  std::filesystem::current_path(dir.path());
  constexpr std::size_t REPORT_BYTES = 70'778;  // the largest run's report
  char block[1024] = {};
  for (auto _ : state) {
    state.PauseTiming();
    ::unlink("largest.out");
    state.ResumeTiming();
    const int input = ::open("largest.dat", O_RDONLY | O_CLOEXEC);
    const int report =
        ::open("largest.out", O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    while (::read(input, block, sizeof block) ==
           static_cast<ssize_t>(sizeof block)) {
    }
    for (std::size_t written = 0; written < REPORT_BYTES;
         written += sizeof block) {
      const std::size_t bytes = std::min(sizeof block, REPORT_BYTES - written);
      benchmark::DoNotOptimize(::write(report, block, bytes));
    }
    ::close(input);
    ::close(report);
  }
  std::filesystem::current_path(previous);
}
BENCHMARK(BM_LargestRunFileCalls)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();

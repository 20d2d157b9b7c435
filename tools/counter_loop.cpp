// The machine's own ceiling for the batch's scaling: COUNT items of pure
// computation handed out to THREADS threads the way kajiyama-batch hands out
// its runs, each thread taking the next item from one shared atomic counter
// until none is left. An item touches no file, makes no system call and
// shares nothing but the counter, so what THREADS threads lose against one
// is what the cores lose to each other (shared caches, frequency, a host
// that runs other guests) under the batch's own scheme.
//
//   counter_loop THREADS COUNT [STEPS]
//
// STEPS (default 100,000) sets the length of an item: about the CPU time of
// one run of the largest input on a machine of today.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// One item: a chain of dependent integer and floating-point steps that the
// compiler can't fold away, seeded by the item's index.
double item(std::size_t index, long steps) {
  std::uint64_t state = 0x9E3779B97F4A7C15ULL ^ index;
  double sum = 0.0;
  for (long i = 0; i < steps; ++i) {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    sum = sum * 0.999 + static_cast<double>(state >> 40);
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s THREADS COUNT [STEPS]\n", argv[0]);
    return 2;
  }
  const long threads = std::atol(argv[1]);
  const long count = std::atol(argv[2]);
  const long steps = argc > 3 ? std::atol(argv[3]) : 100'000;
  if (threads < 1 || count < 1 || steps < 1) return 2;

  std::atomic<std::size_t> next{0};
  std::vector<double> sums(static_cast<std::size_t>(threads), 0.0);
  auto worker = [&](std::size_t thread) {
    double sum = 0.0;
    for (;;) {
      const std::size_t index = next.fetch_add(1);
      if (index >= static_cast<std::size_t>(count)) break;
      sum += item(index, steps);
    }
    sums[thread] = sum;
  };
  if (threads == 1) {
    worker(0);
  } else {
    std::vector<std::jthread> pool;
    for (long t = 0; t < threads; ++t) {
      pool.emplace_back(worker, static_cast<std::size_t>(t));
    }
  }
  double total = 0.0;
  for (const double sum : sums) total += sum;
  // The sums go out so that no item's work can be left out.
  std::printf("%g\n", total);
  return 0;
}

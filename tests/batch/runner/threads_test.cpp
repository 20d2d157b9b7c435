// The threads of a batch: an exception of one item comes back to the
// caller instead of ending the process.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "batch/runner/batch_runner.h"

namespace kajiyama::batch {
namespace {

TEST(ForEachOnThreads, AnExceptionOfAnItemReachesTheCaller) {
  for (const unsigned jobs : {1u, 4u}) {
    SCOPED_TRACE(jobs);
    std::atomic<int> started{0};
    try {
      forEachOnThreads(1000, jobs, [&](std::size_t i) {
        ++started;
        if (i == 3) throw std::runtime_error("item 3");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      });
      ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "item 3");
    }
    // The items after it are no longer handed out: on one thread none is,
    // on four only what the others took in the moment it took to stop.
    if (jobs == 1) {
      EXPECT_EQ(started.load(), 4);
    } else {
      EXPECT_GE(started.load(), 4);
      EXPECT_LT(started.load(), 500);
    }
  }
}

}  // namespace
}  // namespace kajiyama::batch

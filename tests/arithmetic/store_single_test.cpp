// The one store to single precision on its own: no record layer, no run.
// A fault is raised as a FloatingPointFault of its kind.
#include "arithmetic/store_single.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

#include "support/printers.h"

namespace kajiyama {
namespace {

struct FaultCase {
  Extended value;
  FloatingFault kind;
};

TEST(StoreSingle, FaultIsRaisedAsItsKind) {
  const Extended infinity = std::numeric_limits<Extended>::infinity();
  const FaultCase cases[] = {
      {std::numeric_limits<Extended>::quiet_NaN(), FloatingFault::kInvalid},
      {infinity, FloatingFault::kDivideByZero},
      {-infinity, FloatingFault::kDivideByZero},
      // 2^128 - 2^103, halfway between FLT_MAX and 2^128: the tie rounds to
      // the even 2^128, beyond the single range.
      {Extended{0x1.ffffffp127L}, FloatingFault::kOverflow},
      {Extended{-0x1.ffffffp127L}, FloatingFault::kOverflow},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << &c - cases);
    FloatingFault raised = FloatingFault::kInvalid;
    bool stored = true;
    try {
      storeSingle(c.value);
    } catch (const FloatingPointFault& fault) {
      raised = fault.kind;
      stored = false;
    }
    EXPECT_FALSE(stored);
    EXPECT_EQ(raised, c.kind);
  }
}

TEST(StoreSingle, RoundsToNearestEvenBelowTheThreshold) {
  // The largest extended value below the threshold still stores as FLT_MAX.
  EXPECT_EQ(storeSingle(Extended{0x1.fffffefffffffffep127L}), FLT_MAX);
  EXPECT_EQ(storeSingle(Extended{1.0L + 0x1p-24L}),
            1.0f);  // the tie goes to even
  EXPECT_EQ(storeSingle(Extended{1.0L + 0x1p-24L + 0x1p-60L}), 1.0f + 0x1p-23f);
  // Underflow gives the ordinary IEEE results.
  EXPECT_EQ(storeSingle(Extended{0x1p-149L}),
            std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(storeSingle(Extended{0x1p-151L}), 0.0f);
}

}  // namespace
}  // namespace kajiyama

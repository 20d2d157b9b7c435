/*
 * Works out the runoff height of each month from its area rainfall, its modified rainfall and the
 * watershed coefficient, and passes it on unrounded for the discharge. Those inputs must be filled
 * before computeRunoff is called.
 */
#include "runoff/runoff_height.h"

#include <cmath>

#include "runoff/discharge.h"

namespace kajiyama {

Extended kajiyamaHeight(float rain, float modifiedRain, float coefficient) {
  constexpr float COEFFICIENT_FACTOR = 138.6f;
  constexpr float COEFFICIENT_OFFSET = 10.2f;

  const float rainSquare = storeSingle(Extended{rain} * Extended{rain});
  const Extended coefficientProduct =
      Extended{coefficient} * Extended{COEFFICIENT_FACTOR};
  const Extended coefficientSum =
      coefficientProduct + Extended{COEFFICIENT_OFFSET};
  const float coefficientTerm = storeSingle(coefficientSum);
  // One factor is the unrounded sum, the other its single value; using the same one twice can
  // change the last digits.
  const float coefficientTermSquare =
      storeSingle(coefficientSum * Extended{coefficientTerm});
  const Extended root =
      squareRoot(Extended{rainSquare} + Extended{coefficientTermSquare});
  // For P = 100, E = 0, K = 0.5: √(10000 + 79.5²) is about 127.75, less 69.3 gives 58.45.
  return (root + Extended{modifiedRain}) - coefficientProduct;
}

void computeRunoff(WatershedRun& run) {
  const int years = run.yearCount;
  for (int year = 1; year <= years; ++year) {
    for (int month = 1; month <= MONTHS; ++month) {
      const Extended height = kajiyamaHeight(run.areaRain(month, year),
                                             run.modifiedRain(month, year),
                                             run.watershedCoefficient);
      run.runoffHeight(month, year) = storeSingle(height);
      run.runoffDischarge(month, year) =
          monthlyDischarge(height, run.watershedArea, month);
    }
  }
}

}  // namespace kajiyama

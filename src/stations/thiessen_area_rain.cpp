/*
 * Weights each station's rainfall by area into the slot of its station number, then adds the ten
 * slots into the area rainfall. weightStation has to run before the next station block is read,
 * which replaces stationRain and stationArea; sumAreaRain comes after the last station.
 */
#include "stations/thiessen_area_rain.h"

#include "arithmetic/extended.h"
#include "arithmetic/store_single.h"

namespace kajiyama {

void weightStation(WatershedRun& run) {
  MonthGrid& slot = run.weightedRain[run.stationNumber - 1];
  const int years = run.yearCount;
  for (int year = 1; year <= years; ++year) {
    for (int month = 1; month <= MONTHS; ++month) {
      // The product first, then the quotient; one rounding, at the store.
      const Extended product =
          Extended{run.stationRain(month, year)} * Extended{run.stationArea};
      // 100 mm at a station with 25 of 200 km² is stored as 12.5 mm.
      slot(month, year) = storeSingle(product / Extended{run.watershedArea});
    }
  }
}

void sumAreaRain(WatershedRun& run) {
  const int years = run.yearCount;
  for (int year = 1; year <= years; ++year) {
    for (int month = 1; month <= MONTHS; ++month) {
      Extended w[MAX_STATIONS + 1];
      // A slot no station has filled still holds zeros and adds nothing.
      for (int slot = 1; slot <= MAX_STATIONS; ++slot) {
        w[slot] = run.weightedRain[slot - 1](month, year);
      }
      // All nine additions in extended precision, in this grouping.
      const Extended sum =
          ((w[8] + w[9]) + w[10]) +
          (((w[5] + w[6]) + w[7]) + (((w[1] + w[2]) + w[3]) + w[4]));
      run.areaRain(month, year) = storeSingle(sum);
    }
  }
  for (int year = 1; year <= years; ++year) {
    sumAlongYear(run.areaRain, run.areaRowSums, year);
  }
}

}  // namespace kajiyama

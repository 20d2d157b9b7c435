// A watcher of a run inside the same process: the batch front end reads the
// station blocks through it, since the station grids are overwritten block
// after block. The console program runs without one.
#pragma once

namespace kajiyama {

struct WatershedRun;

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // After each complete station block: its tables are written, its rainfall
  // weighted into its slot, its progress line shown.
  virtual void stationBlockDone(const WatershedRun& run) = 0;
};

}  // namespace kajiyama

// A watcher of a run inside the same process: the batch front end reads the
// state through it, since the station grids are overwritten block after
// block. The console program runs without one.
#pragma once

namespace kajiyama {

struct WatershedRun;

class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // After each complete station block: its tables are written, its rainfall
  // weighted into its slot, its progress line shown.
  virtual void stationBlockDone(const WatershedRun& run) = 0;
  // Once at every end of the run (normal stop and failure stops alike), after
  // Exit, with the state as the run left it and the exit status.
  virtual void runEnded(const WatershedRun& run, int status) = 0;
};

}  // namespace kajiyama

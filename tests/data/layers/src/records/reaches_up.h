// A record-layer header that reaches up into the run.
#include "records/units.h"
#include "run/stages.h"

// How assertions show the record layer's enumerations: by name, not as the
// bytes of an integer.
#pragma once

#include <ostream>

#include "records/failures.h"
#include "records/run_end.h"

namespace kajiyama::records {

void PrintTo(Failure failure, std::ostream* os);
void PrintTo(Statement statement, std::ostream* os);
void PrintTo(RunFailure::Kind kind, std::ostream* os);

}  // namespace kajiyama::records

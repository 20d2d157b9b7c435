// How assertions show the enumerations of the arithmetic and the record
// layer: by name, not as the bytes of an integer.
#pragma once

#include <ostream>

#include "arithmetic/store_single.h"
#include "records/failures.h"
#include "records/run_end.h"

namespace kajiyama {

void PrintTo(FloatingFault fault, std::ostream* os);

}  // namespace kajiyama

namespace kajiyama::records {

void PrintTo(Failure failure, std::ostream* os);
void PrintTo(Statement statement, std::ostream* os);
void PrintTo(RunFailure::Kind kind, std::ostream* os);

}  // namespace kajiyama::records

// Compiled by the test LayoutCompile.MalformedLayoutNamesItsRuleAndColumn,
// which expects the compilation to fail: F9 lacks its .d, and the parse
// stops at the ) in column 12.
#include "records/layout.h"

constexpr kajiyama::records::Layout MALFORMED =
    kajiyama::records::layout("(6X,A5,13F9)");

// A validator for the part of JSON Schema that docs/batch-run.schema.json
// uses: type (one name or a list), enum, properties, required,
// additionalProperties false, items, minItems, maxItems, minimum, maximum
// and $ref to "#/$defs/NAME". As in the standard, the keywords of one kind
// of value apply only to values of that kind.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace kajiyama::testing {

// Every place where `instance` breaks `schema`, as "PATH: what"; empty when
// it conforms. A keyword outside the subset is reported as well, so that
// the schema can't quietly outgrow the validator.
std::vector<std::string> schemaViolations(const nlohmann::json& schema,
                                          const nlohmann::json& instance);

}  // namespace kajiyama::testing

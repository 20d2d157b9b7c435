/*
 * Walks a schema and a JSON value side by side and collects the violations as text.
 * schemaViolations starts check at the root with an empty path; check calls itself for $ref
 * targets, object members and array items, lengthening the path on the way down and appending to
 * one shared list. The root schema is passed along unchanged because $ref is looked up in its
 * $defs.
 */
#include "batch/support/json_schema.h"

#include <set>

namespace kajiyama::testing {

namespace {

using nlohmann::json;

// An integer passes as "number" too, but a value parsed from 1.0 is a float and fails "integer". A
// type name not listed here matches no value and so ends in a violation.
bool hasType(const json& value, const std::string& type) {
  if (type == "object") return value.is_object();
  if (type == "array") return value.is_array();
  if (type == "string") return value.is_string();
  if (type == "boolean") return value.is_boolean();
  if (type == "null") return value.is_null();
  if (type == "integer") return value.is_number_integer();
  if (type == "number") return value.is_number();
  return false;
}

const std::set<std::string> KNOWN = {
    "$schema", "$id",      "title",      "description", "$defs",
    "type",    "enum",     "properties", "required",    "additionalProperties",
    "items",   "minItems", "maxItems",   "minimum",     "maximum",
    "$ref"};

void check(const json& root, const json& schema, const json& value,
           const std::string& path, std::vector<std::string>& out) {
  for (const auto& [keyword, ignored] : schema.items()) {
    // Keywords are looked at only in the schema parts that the instance reaches, and again for
    // each value a part is applied to.
    if (!KNOWN.count(keyword))
      out.push_back(path + ": unknown keyword " + keyword);
  }
  if (schema.contains("$ref")) {
    const std::string ref = schema["$ref"];
    const std::string prefix = "#/$defs/";
    if (ref.rfind(prefix, 0) != 0 ||
        !root["$defs"].contains(ref.substr(prefix.size()))) {
      out.push_back(path + ": unresolved $ref " + ref);
      return;
    }
    // The target is checked against the same value and path; the keywords beside $ref then still
    // apply.
    check(root, root["$defs"][ref.substr(prefix.size())], value, path, out);
  }
  if (schema.contains("type")) {
    const json& type = schema["type"];
    bool ok = false;
    if (type.is_string()) {
      ok = hasType(value, type);
    } else {
      for (const json& one : type) ok = ok || hasType(value, one);
    }
    // A wrong type gives one message and ends the check of this value, its members and items
    // included.
    if (!ok) {
      out.push_back(path + ": not of type " + type.dump());
      return;
    }
  }
  if (schema.contains("enum")) {
    bool found = false;
    for (const json& allowed : schema["enum"])
      found = found || allowed == value;
    if (!found) out.push_back(path + ": not one of " + schema["enum"].dump());
  }
  if (value.is_number()) {
    // Both bounds are inclusive: a minimum of 0 lets 0 pass.
    if (schema.contains("minimum") && value < schema["minimum"]) {
      out.push_back(path + ": below the minimum");
    }
    if (schema.contains("maximum") && value > schema["maximum"]) {
      out.push_back(path + ": above the maximum");
    }
  }
  if (value.is_object()) {
    const json properties = schema.value("properties", json::object());
    if (schema.contains("required")) {
      for (const json& name : schema["required"]) {
        if (!value.contains(name.get<std::string>())) {
          out.push_back(path + ": lacks " + name.get<std::string>());
        }
      }
    }
    for (const auto& [name, member] : value.items()) {
      // A member not named in properties passes unchecked unless additionalProperties is exactly
      // false. Paths grow by name and index: item 2 of the member "runs" is "/runs/2".
      if (properties.contains(name)) {
        check(root, properties[name], member, path + "/" + name, out);
      } else if (schema.contains("additionalProperties") &&
                 schema["additionalProperties"] == false) {
        out.push_back(path + ": has no property " + name);
      }
    }
  }
  if (value.is_array()) {
    if (schema.contains("minItems") &&
        value.size() < schema["minItems"].get<std::size_t>()) {
      out.push_back(path + ": fewer items than " + schema["minItems"].dump());
    }
    if (schema.contains("maxItems") &&
        value.size() > schema["maxItems"].get<std::size_t>()) {
      out.push_back(path + ": more items than " + schema["maxItems"].dump());
    }
    if (schema.contains("items")) {
      for (std::size_t i = 0; i < value.size(); ++i) {
        check(root, schema["items"], value[i], path + "/" + std::to_string(i),
              out);
      }
    }
  }
}

}  // namespace

std::vector<std::string> schemaViolations(const json& schema,
                                          const json& instance) {
  std::vector<std::string> out;
  check(schema, schema, instance, "", out);
  return out;
}

}  // namespace kajiyama::testing

#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Expected.h"
#include "platform/base/FileSystem.h"

// One instantiation of the JSON value type for the whole program (JsonInstantiation.cpp) instead of one in
// every file that reads or writes documents.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace base {

// JSON values keep the order keys were inserted in, so written documents read in the order they were built.
using Json = nlohmann::ordered_json;

// Nesting deeper than this is refused on parse: copying or printing such a value would recurse past the
// stack.
constexpr size_t kMaximumJsonDepth = 512;

// Parses a document or a top-level scalar. Malformed or too deeply nested text gives nullopt; never throws.
std::optional<Json> parseJson(std::string_view text);
Expected<Json> parseJsonWithError(std::string_view text);
Expected<Json> readJsonFile(const std::filesystem::path&);

// Two-space indentation in insertion order; invalid UTF-8 in strings becomes U+FFFD instead of throwing.
std::string dumpPretty(const Json&);
std::string dumpCompact(const Json&);
Expected<void> writeJsonFileAtomically(const std::filesystem::path&, const Json&);

// Type tests that keep booleans, integers and floating point numbers apart.
inline bool isString(const Json& value)
{
    return value.is_string();
}
inline bool isBool(const Json& value)
{
    return value.is_boolean();
}
// Any number, never a boolean.
inline bool isNumber(const Json& value)
{
    return value.is_number();
}
inline bool isInteger(const Json& value)
{
    return value.is_number_integer();
}
inline bool isFloating(const Json& value)
{
    return value.is_number_float();
}
inline bool isObject(const Json& value)
{
    return value.is_object();
}
bool isArrayOfObjects(const Json&);
bool isArrayOfStrings(const Json&);

// The member named key of an object, or null when value is not an object or has no such key.
const Json* member(const Json& object, std::string_view key);

// Safe getters: the fallback when the object lacks the key or the value has another type. Booleans are not
// numbers and numbers are not booleans; doubleOr accepts integers, intOr only integers.
std::string stringOr(const Json& object, std::string_view key, std::string fallback = {});
bool boolOr(const Json& object, std::string_view key, bool fallback = false);
std::int64_t intOr(const Json& object, std::string_view key, std::int64_t fallback = 0);
double doubleOr(const Json& object, std::string_view key, double fallback = 0);

} // namespace base

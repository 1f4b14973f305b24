/*
 * Turns text into JSON values and back, and reads members out of objects with a fallback. Text is
 * checked for a raw NUL and for nesting depth before the library's parser sees it, and the
 * parser's exceptions become Expected errors here. Reading a file and the optional-returning parse
 * both go through that one path. The scalar getters rest on one member lookup that gives null for
 * anything but an object, so they may be handed any JSON value.
 */
#include "platform/base/Json.h"

#include <algorithm>

namespace base {

namespace {

    // Bracket depth outside of string literals; the parser checks the rest of the syntax.
    bool nestsTooDeeply(std::string_view text)
    {
        size_t depth = 0;
        bool inString = false;
        for (size_t i = 0; i < text.size(); ++i) {
            char c = text[i];
            if (inString) {
                // An escape hides the character after it: in "a\"[" the escaped quote does not end
                // the string, so the bracket is not counted.
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
                continue;
            }
            if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                // The depth is raised before the test, so 512 open brackets pass and the 513th is
                // refused.
                if (++depth > kMaximumJsonDepth)
                    return true;
            } else if ((c == ']' || c == '}') && depth) {
                // Reached only above zero, since the unsigned depth would wrap to a huge value; a
                // stray closing bracket is left for the parser to reject.
                --depth;
            }
        }
        return false;
    }

} // namespace

Expected<Json> parseJsonWithError(std::string_view text)
{
    // The parser takes a NUL byte for the end of the input and would return what came before it as the whole
    // document. JSON text never holds a raw NUL (not even inside a string), so one means damage.
    if (size_t nul = text.find('\0'); nul != std::string_view::npos)
        return makeError(ErrorCode::Parse, "JSON holds a NUL byte at offset " + std::to_string(nul));
    // Has to come before the parse, so that no deeply nested value is ever built.
    if (nestsTooDeeply(text))
        return makeError(ErrorCode::Parse, "JSON nests deeper than " + std::to_string(kMaximumJsonDepth) + " levels");
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception& exception) {
        return makeError(ErrorCode::Parse, exception.what());
    }
}

std::optional<Json> parseJson(std::string_view text)
{
    return parseJsonWithError(text).toOptional();
}

Expected<Json> readJsonFile(const std::filesystem::path& path)
{
    ASSIGN_OR_RETURN(std::string text, readFile(path));
    auto json = parseJsonWithError(text);
    // Made anew only to add the path, which the parser does not know.
    if (!json.hasValue())
        return makeError(json.error().code, json.error().message, path.string());
    return json;
}

std::string dumpPretty(const Json& value)
{
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string dumpCompact(const Json& value)
{
    // An indent of -1 puts the whole document on one line.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Expected<void> writeJsonFileAtomically(const std::filesystem::path& path, const Json& value)
{
    return writeFileAtomically(path, dumpPretty(value));
}

bool isArrayOfObjects(const Json& value)
{
    // An empty array passes, here and in isArrayOfStrings, because all_of holds for no elements.
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& e) { return e.is_object(); });
}

bool isArrayOfStrings(const Json& value)
{
    return value.is_array() && std::all_of(value.begin(), value.end(), [](const Json& e) { return e.is_string(); });
}

const Json* member(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string stringOr(const Json& object, std::string_view key, std::string fallback)
{
    const Json* value = member(object, key);
    return value && value->is_string() ? value->get<std::string>() : std::move(fallback);
}

bool boolOr(const Json& object, std::string_view key, bool fallback)
{
    const Json* value = member(object, key);
    return value && value->is_boolean() ? value->get<bool>() : fallback;
}

std::int64_t intOr(const Json& object, std::string_view key, std::int64_t fallback)
{
    const Json* value = member(object, key);
    if (!value)
        return fallback;
    // Tested first because is_number_integer is also true for unsigned values.
    // 9223372036854775808, one above INT64_MAX, would turn negative in the conversion, so it gives
    // the fallback.
    if (value->is_number_unsigned())
        return value->get<std::uint64_t>() <= std::uint64_t(INT64_MAX) ? value->get<std::int64_t>() : fallback;
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    // Floating point numbers end up here too, even whole ones such as 3.0.
    return fallback;
}

double doubleOr(const Json& object, std::string_view key, double fallback)
{
    const Json* value = member(object, key);
    return value && value->is_number() ? value->get<double>() : fallback;
}

} // namespace base

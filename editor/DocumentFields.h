#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"

// Readers for the members of a project document's object records. A missing member, or one of another
// type, reads as the fallback each names, so a damaged record never throws.
namespace document_fields {

// A number as the app reads lengths and angles (0 when absent or unreadable).
double number(const base::Json& record, std::string_view key);
// A number only when the member is one.
std::optional<double> numberIfNumber(const base::Json& record, std::string_view key);
// True only for a boolean member that is true.
bool flag(const base::Json& record, std::string_view key);
std::optional<bool> optionalBool(const base::Json& record, std::string_view key);
std::optional<std::string> optionalString(const base::Json& record, std::string_view key);

}

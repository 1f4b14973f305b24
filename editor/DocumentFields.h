#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Json.h"

// Readers for the members of a project document's object records. A missing member, or one of another
// type, reads as the fallback each names, so a damaged record never throws.
namespace document_fields {

// The largest length, position or size a document may declare, in points: far past any canvas, and small enough
// that what it makes in device pixels, scaled, stays a pixel count.
constexpr double kLargestNumber = 100000;
// The largest scale a document may declare.
constexpr double kLargestScale = 1000;

// The value held within kLargestNumber either way (NaN as 0).
double bounded(double value);
// A number as the app reads lengths and angles (0 when absent or unreadable), held within kLargestNumber.
double number(const base::Json& record, std::string_view key);
// A number only when the member is one, held within kLargestNumber.
std::optional<double> numberIfNumber(const base::Json& record, std::string_view key);
// A scale (0 when absent or unreadable), held within kLargestScale.
double scale(const base::Json& record, std::string_view key);
// True only for a boolean member that is true.
bool flag(const base::Json& record, std::string_view key);
std::optional<bool> optionalBool(const base::Json& record, std::string_view key);
std::optional<std::string> optionalString(const base::Json& record, std::string_view key);

// The members every object record shares: where it stands, how opaque it is, how it is flipped and locked.
struct ObjectPlacement {
    std::optional<std::string> id;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double rotation = 0;
    double alpha = 0;
    bool flipHorizontal = false;
    bool flipVertical = false;
    bool locked = false;
    bool permLocked = false;
};

// `missingAlpha` is the opacity of a record without "alpha", where the kinds differ: a text without one is
// opaque, a picture without one is not shown.
ObjectPlacement placement(const base::Json& record, double missingAlpha);

}

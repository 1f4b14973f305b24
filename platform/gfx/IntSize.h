#pragma once

#include <string>

namespace gfx {

// A size in whole pixels.
struct IntSize {
    int width { 0 };
    int height { 0 };

    bool operator==(const IntSize&) const = default;

    bool isEmpty() const { return width <= 0 || height <= 0; }

    std::string toString() const;
};

} // namespace gfx

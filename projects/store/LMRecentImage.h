#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One row of the recent-items table "images". Made only by the queries. Main thread.
class LMRecentImage {
public:
    std::int64_t id { 0 };
    std::optional<std::string> url;
    std::string fileName;
    std::int64_t thumbWidth { 1 };
    std::int64_t thumbHeight { 1 };
    std::int64_t createdAt { 0 };
};

#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"

namespace shell {

// One template of the web catalogue: a design whose project document lies at `src`, shown by its
// thumbnail. Built once from the service's answer and never changed. A value type.
struct LMTemplate {
    std::string templateID;
    std::optional<std::string> userName;
    std::string thumbnail;
    std::string src;
    std::string caption;
    // The largest integer when the answer gave no number, so such templates sort last.
    std::int64_t sequence { std::numeric_limits<std::int64_t>::max() };
    std::vector<std::string> tags;
    double thumbnailWidth { 0 };
    double thumbnailHeight { 0 };
    double srcWidth { 0 };
    double srcHeight { 0 };
    bool isEmoji { false };
    bool isAppIcon { false };

    // Nothing when "src" reads as the empty text.
    static std::optional<LMTemplate> initWithJSON(const base::Json& object);
    // Some tag, lower-cased, contains "emoji".
    static bool hasEmojiTag(const std::vector<std::string>& tags);
    // Some tag, lower-cased and split at blanks, has the word "icon".
    static bool hasIconTag(const std::vector<std::string>& tags);
};

} // namespace shell

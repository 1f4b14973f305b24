#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "shell/LMTemplateList.h"

namespace shell {

// A named category of templates from the featured template catalogue. A value type.
struct LMTemplateCategory {
    std::int64_t id { 0 };
    std::string name;
    std::string tag;
    std::int64_t sequence { std::numeric_limits<std::int64_t>::max() };
    LMTemplateList templateList;

    // Nothing unless "photoResponses" is an array a template list can be made of.
    static std::optional<LMTemplateCategory> initWithJSON(const base::Json& object);
};

} // namespace shell

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "shell/LMTemplate.h"

namespace shell {

// An ordered list of templates, by `sequence` ascending. A value type.
struct LMTemplateList {
    std::vector<LMTemplate> templates;

    // Nothing unless the value is an array of objects only; objects that make no template are dropped.
    static std::optional<LMTemplateList> initWithJSON(const base::Json* value);
    // The non-empty captions, in list order.
    std::vector<std::string> captions() const;
};

} // namespace shell

#pragma once

#include <vector>

#include "shell/LMTemplate.h"

namespace shell {

// An ordered list of templates. A value type.
struct LMTemplateList {
    std::vector<LMTemplate> templates;
};

} // namespace shell

#pragma once

#include <vector>

#include "platform/base/Json.h"

namespace shell {

// An ordered list of catalogue assets as the web service describes them; the web API client reads each
// record's fields. A value type.
struct LMAssetList {
    std::vector<base::Json> assets;
};

} // namespace shell

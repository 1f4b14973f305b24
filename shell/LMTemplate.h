#pragma once

#include <string>
#include <vector>

namespace shell {

// One template record of the web catalogue: its id, the address of its project document and what the
// lists show. A value type.
struct LMTemplate {
    std::string templateID;
    std::string src;
    std::string caption;
    std::vector<std::string> tags;
    bool isEmoji { false };
    bool isAppIcon { false };
};

} // namespace shell

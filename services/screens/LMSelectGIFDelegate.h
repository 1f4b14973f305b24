#pragma once

#include <optional>
#include <string>

#include "platform/base/Url.h"

// How a GIF picker hands a picked GIF back to the list row that opened it: the GIF's bytes and the address
// they came from. Adopted by the home GIF rows. Main thread.
class LMSelectGIFDelegate {
public:
    virtual ~LMSelectGIFDelegate() = default;
    virtual void didChooseGIF(const std::string& data, const std::optional<base::Url>& url) = 0;
};

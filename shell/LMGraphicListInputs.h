#pragma once

#include <optional>
#include <string>

#include "shell/LMAssetList.h"

namespace shell {

// What the openers hand the graphic list ("PhotoEdit" LMGraphicListVC): the home search (the assets it found,
// its text, from the start page) and the editor's emoji parts (the part alone). The screen receives them by
// implementing LMGraphicListInputReceiver.
struct LMGraphicListInputs {
    std::optional<LMAssetList> graphicList;
    std::optional<std::string> graphicCategoryName;
    std::string searchTag;
    bool isFromStartPage { false };
    // The raw value of the editor's emoji part (0 outside emoji mode; 9 and above name no part).
    int emojiGraphicMode { 0 };
};

class LMGraphicListInputReceiver {
public:
    virtual ~LMGraphicListInputReceiver() = default;
    virtual void applyGraphicListInputs(const LMGraphicListInputs&) = 0;
};

} // namespace shell

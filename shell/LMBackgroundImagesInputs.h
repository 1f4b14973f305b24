#pragma once

#include <optional>

#include "shell/AppEnumerations.h"
#include "shell/LMAssetList.h"

namespace shell {

// What a row opens the background grid ("SelectPhoto" LMBackgroundImagesVC) with: the assets to show, or the
// numbered meme pictures of the app's catalogue. The screen receives them by implementing
// LMBackgroundImagesInputReceiver.
struct LMBackgroundImagesInputs {
    std::optional<LMAssetList> backgroundImageList;
    bool isMemeImages { false };
    bool isFromStartPage { false };
    LM_MODE editMode { LM_MODE::_DESIGN };
};

class LMBackgroundImagesInputReceiver {
public:
    static constexpr const char* kClassName = "LMBackgroundImagesVC";

    virtual ~LMBackgroundImagesInputReceiver() = default;
    virtual void applyBackgroundImagesInputs(const LMBackgroundImagesInputs&) = 0;
};

} // namespace shell

#pragma once

#include "shell/screens/LMHomeBaseVC.h"

namespace shell::screens {

// A maker tool's home of a sibling edition, pushed over the main home; never shows recent projects and never
// applies a deep-link word.
class LMHomeToolSourceVC final : public LMHomeBaseVC {
public:
    LMHomeToolSourceVC() { isMainHome = false; }
    static Ref<LMHomeToolSourceVC> instantiate();
};

} // namespace shell::screens

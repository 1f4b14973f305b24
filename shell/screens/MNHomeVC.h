#pragma once

#include "shell/screens/LMHomeBaseVC.h"

namespace shell::screens {

// The home of this code base's editions.
class MNHomeVC final : public LMHomeBaseVC {
public:
    void viewWillAppear(bool animated) override;
};

} // namespace shell::screens

#pragma once

#include "extensions/action/AEActionBaseVC.h"

// The hand-off tool of this edition: its group, store identifier and the app's URL scheme.
class ActionViewController : public AEActionBaseVC {
public:
    void viewDidLoad() override;
};

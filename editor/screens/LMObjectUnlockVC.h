#pragma once

#include "controls/LMToolBaseVC.h"
#include "editor/screens/LMObjectEditorPanel.h"

class LMEditMainVC;
class LMObjectView;

// The bottom panel the canvas opens for a locked object: unlock it, close the panel, or delete it.
class LMObjectUnlockVC : public controls::LMToolBaseVC, public LMObjectEditorPanel {
public:
    static constexpr const char* kClassName = "LMObjectUnlockVC";

    Ref<LMObjectView> editObject;
    WeakRef<LMEditMainVC> mEditMainVC;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void onUnlock();
    void onApply();
    void onDelete();
};

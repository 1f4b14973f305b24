#pragma once

#include "shell/screens/LMHomeBaseVC.h"

namespace shell::screens {

// The emoji edition's home: three more ways to make an emoji (with AI, from a photo, on a blank canvas).
class MNEmojiHomeVC final : public LMHomeBaseVC {
public:
    static constexpr double kBlankEmojiSide = 1500;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void onEmojiAI();
    void onEmojiPhoto();
    void onEmojiBlank();

private:
    Ref<ui::View> viewEmojiButtons;
};

} // namespace shell::screens

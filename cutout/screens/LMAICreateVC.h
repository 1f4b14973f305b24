#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cutout/screens/LMAIPromptVC.h"
#include "shell/AppEnumerations.h"

namespace ui {
class Label;
}

// Describes a picture in words, with an optional style and size, and has the web service make it. From the
// start page the picture goes to the result screen (or, for emoji and app icons, into the editor); opened by
// another screen it goes back to that screen's delegate. Main thread.
class LMAICreateVC final : public LMAIPromptVC, public shell::LMImageWizardVCDelegate {
public:
    static constexpr std::string_view kClassName = "LMAICreateVC";

    void applyAICreateInputs(const shell::LMAICreateInputs&) override;

    void loadView() override;
    void viewDidLoad() override;

    void onCreate();
    void selectSize(shell::OpenAI_SIZE_TYPE);
    // The prompt the current text, style and mode make.
    std::string composedPrompt() const;

    void imageWizardDidFinish(
        ui::ViewController& wizard, const Ref<gfx::Image>&, const std::optional<std::string>& url) override;

private:
    void setupViews();
    void createImage();
    void handleCreatedImage(const Ref<gfx::Image>&, const std::string& prompt);
    void finishWithImage(const Ref<gfx::Image>&, const Ref<gfx::Image>& cutout);

    bool isFromStartPage { false };
    bool isEnableCropCutout { false };
    WeakRef<shell::LMAIResultDelegate> delegate;

    WeakRef<ui::Label> lblDescribeTitle;
    WeakRef<ui::Button> btnStyleSeeAll;
    WeakRef<ui::View> viewLayout;
    WeakRef<ui::Button> btnLayoutSquare;
    WeakRef<ui::Button> btnLayoutLandscape;
    WeakRef<ui::Button> btnLayoutPortrait;

    shell::OpenAI_SIZE_TYPE mSelectedSizeType { shell::OpenAI_SIZE_TYPE::square };
};

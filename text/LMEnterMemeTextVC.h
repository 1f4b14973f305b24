#pragma once

#include <optional>
#include <string>

#include "editor/LMPhotoEditBaseVC.h"
#include "shell/AppEnumerations.h"

namespace kit {
class PlaceholderTextView;
}
namespace ui {
class Label;
}

class LMEnterMemeTextVC;

// Who is handed the texts a meme text dialog submits.
class LMEnterMemeTextVCDelegate {
public:
    virtual ~LMEnterMemeTextVCDelegate() = default;
    virtual void onSubmit(
        LMEnterMemeTextVC&, const std::optional<std::string>& top, const std::optional<std::string>& bottom)
        = 0;
};

// The full-screen dialog for the texts of a meme style: top and bottom, quote and author, or the line
// under "KEEP CALM AND". OK hands both texts to the delegate's onSubmit and closes; Cancel only closes. Main
// thread.
class LMEnterMemeTextVC : public LMPhotoEditBaseVC {
public:
    static constexpr std::string_view kClassName = "LMEnterMemeTextVC";
    static void registerScene();

    shell::MEME_STYLE memeStyle { shell::MEME_STYLE::_STANDARD };
    std::optional<std::string> strTop;
    std::optional<std::string> strBottom;
    // Held strongly: what receives the texts (the canvas) stays until the dialog goes.
    void setDelegate(Ref<LMEnterMemeTextVCDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void onOk();
    void onCancel();
    void onClearTopText();
    void onClearBottomText();

private:
    Ref<LMEnterMemeTextVCDelegate> m_delegate;
    Ref<ui::Label> lblTitle;
    Ref<ui::View> viewTop;
    Ref<kit::PlaceholderTextView> topTextView;
    Ref<ui::View> viewBottom;
    Ref<kit::PlaceholderTextView> bottomTextView;
};

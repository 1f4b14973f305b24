#pragma once

#include <functional>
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

// The full-screen dialog for the texts of a meme style: top and bottom, quote and author, or the line
// under "KEEP CALM AND". OK hands both texts to onSubmit and closes; Cancel only closes. Main thread.
class LMEnterMemeTextVC : public LMPhotoEditBaseVC {
public:
    static constexpr std::string_view kClassName = "LMEnterMemeTextVC";
    static void registerScene();

    using Submit = std::function<void(const std::optional<std::string>& top, const std::optional<std::string>& bottom)>;

    shell::MEME_STYLE memeStyle { shell::MEME_STYLE::_STANDARD };
    std::optional<std::string> strTop;
    std::optional<std::string> strBottom;
    Submit onSubmit;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void onOk();
    void onCancel();
    void onClearTopText();
    void onClearBottomText();

private:
    Ref<ui::Label> lblTitle;
    Ref<ui::View> viewTop;
    Ref<kit::PlaceholderTextView> topTextView;
    Ref<ui::View> viewBottom;
    Ref<kit::PlaceholderTextView> bottomTextView;
};

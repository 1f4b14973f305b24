#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/LMPhotoEditBaseVC.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/controls/TextView.h"

namespace ui {
class Button;
}

enum class LMFontStyleType {
    regular,
    bold,
    italic,
    boldItalic,
};

enum class LMTextListingType {
    none,
    number,
    bullet,
};

// The text view of the text entry screen: its text stays vertically centred while it is shorter than the view.
class LMCustomTextView : public ui::TextView {
public:
    static Ref<LMCustomTextView> create(gfx::Rect frame = {});
    explicit LMCustomTextView(gfx::Rect frame = {});

    bool isVerticallyCentered { true };

    void layoutSubviews() override;
};

// The full-screen text entry: one multi-line text in one face, alignment and underline, with alignment,
// list, case and bold/italic/underline buttons. OK hands (text, face name, alignment, underline) to
// onCompletion and closes; Cancel only closes. Never touches the canvas. Main thread.
class LMEnterTextVC : public LMPhotoEditBaseVC {
public:
    static constexpr std::string_view kClassName = "LMEnterTextVC";
    static void registerScene();

    using Completion = std::function<void(
        const std::string& text, const std::string& fontName, text::TextAlignment alignment, bool underline)>;

    // What the presenter hands over before the screen loads: the text to edit and how it looks.
    struct Inputs {
        std::optional<std::string> strOrgText {};
        std::optional<text::Font> textFont {};
        text::TextAlignment textAlignment { text::TextAlignment::Center };
        bool isUnderlineEnabled { false };
    };

    // Told of OK; set right after the screen is presented, before the user can confirm.
    void setOnCompletion(Completion completion) { onCompletion = std::move(completion); }

    LMEnterTextVC();

    void setInputs(Inputs);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void onCancel();
    void onOk();
    void onClearText();
    void onAlignment(text::TextAlignment);
    void onListNumber();
    void onListBullet();
    void onUpperCase();
    void onLowerCase();
    void onFontBold();
    void onFontItalic();
    void onFontUnderline();

    void loadFontStyles();
    void applyFontStyle();
    void applyTextAttributes();

private:
    Completion onCompletion;
    std::optional<std::string> strOrgText;
    std::optional<text::Font> textFont;
    text::TextAlignment textAlignment { text::TextAlignment::Center };
    bool isUnderlineEnabled { false };
    LMTextListingType mListingType { LMTextListingType::none };
    bool mIsAllCapitalText { false };
    std::vector<LMFontStyleType> mAvailableFontStyles;
    bool mIsBold { false };
    bool mIsItalic { false };
    std::optional<text::Font> mCurrentFont;
    double fontSize { 17 };
    text::Font mDefaultFont;

    Ref<LMCustomTextView> textView;
    Ref<ui::Button> btnAlignmentLeft, btnAlignmentCenter, btnAlignmentRight, btnAlignmentJustified;
    Ref<ui::Button> btnListNumber, btnListBullet;
    Ref<ui::Button> btnTextCapital, btnTextDefault;
    Ref<ui::Button> btnFontBold, btnFontItalic, btnFontUnderline;

    void updateAlignmentButtons();
    void updateListButtons();
    void updateCaseButtons();
    static void setOn(ui::Button&, bool on);
};

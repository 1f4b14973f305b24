#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/controls/VisualEffectView.h"
#include "platform/ui/window/Screen.h"

namespace ui {
class TextField;
class TextView;
}

namespace controls {

enum class LMInputBoxType {
    plainTextInput = 0,
    numberInput = 1,
    phoneNumberInput = 2,
    emailInput = 3,
    secureTextInput = 4,
    loginAndPasswordInput = 5,
    plainMultiTextInput = 6,
};

// The type of a raw value; none outside 0 to 6.
std::optional<LMInputBoxType> inputBoxTypeFromRawValueForTesting(int);

class LMInputBoxView;

// The creator's side of an input box; each operation is optional.
class LMInputBoxViewDelegate {
public:
    virtual ~LMInputBoxViewDelegate() = default;
    // The entered texts on submit (the first field or the text view, and the secure field); true closes
    // the box.
    virtual bool onSubmit(LMInputBoxView&, std::optional<std::string>, std::optional<std::string>) { return true; }
    virtual void onCancel(LMInputBoxView&) { }
    // Lets the creator adjust, or replace, each text field and the text view as the box is built.
    virtual Ref<ui::TextField> customise(LMInputBoxView&, Ref<ui::TextField> field) { return field; }
    virtual Ref<ui::TextView> customiseTextView(LMInputBoxView&, Ref<ui::TextView> view) { return view; }
};

// A modal input box over the app's window: a centred box of a type (text, number, phone, e-mail, secure,
// login and password, multi-line) whose submit hands the texts to the delegate, which decides whether it
// closes; with no delegate submit closes it. A number field keeps its digits as a fixed-point number. The box rises out
// of a keyboard's way and re-centres when the device turns; the desktop shows no on-screen keyboard and posts no
// turning event, so those handlers wait for a host that has them. Main thread only.
class LMInputBoxView : public ui::View {
public:
    static Ref<LMInputBoxView> create(LMInputBoxType = LMInputBoxType::plainTextInput);
    explicit LMInputBoxView(LMInputBoxType);

    // Held weakly: a creator that went away is not asked. Set before show().
    void setDelegate(WeakRef<LMInputBoxViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // What the creator fills in before show().
    struct Content {
        std::optional<std::string> title {};
        std::optional<std::string> message {};
        std::optional<std::string> submitButtonText {};
        std::optional<std::string> cancelButtonText {};
        // Of a number field.
        int numberOfDecimals { 0 };
        std::optional<ui::BlurStyle> blurEffectStyle {};
    };
    void setContent(Content);

    ui::View* actualBox() const { return m_actualBox.get(); }
    ui::TextField* textInputForTesting() const { return m_textInput.get(); }
    ui::TextField* secureInputForTesting() const { return m_secureInput.get(); }

    // Builds the box's contents for its type and adds it to the window.
    void show();
    void hide();
    void submitButtonTapped();
    void submit();
    void cancelButtonTapped();
    void textInputDidChange();
    void keyboardDidShow();
    void keyboardDidHide();
    void deviceOrientationDidChange();
    // Re-centres at once and rises by the keyboard offset, whether a keyboard shows or not.
    void orientationDidChange();
    void formatNumberInput();
    // How far the box rises for a keyboard, by the orientation (landscape or not), the idiom and the box type.
    static double keyboardOffset(ui::InterfaceOrientation, ui::UserInterfaceIdiom, std::optional<LMInputBoxType>);
    double keyboardOffset() const;
    void resetFrame(bool animated);

private:
    void buildContents();
    ui::View* firstWindow() const;

    std::optional<std::string> title;
    std::optional<std::string> message;
    std::optional<std::string> submitButtonText;
    std::optional<std::string> cancelButtonText;
    std::optional<LMInputBoxType> boxType;
    int numberOfDecimals { 0 };
    std::optional<ui::BlurStyle> blurEffectStyle;

    WeakRef<LMInputBoxViewDelegate> m_delegate;
    Ref<ui::VisualEffectView> m_visualEffectView;
    Ref<ui::TextField> m_textInput;
    Ref<ui::TextField> m_secureInput;
    Ref<ui::TextView> m_multiTextInput;
    Ref<ui::View> m_actualBox;
};

} // namespace controls

#pragma once

#include <optional>

#include "platform/gfx/Color.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/screens/ViewController.h"

namespace controls {

class LMEnterColorHexVC;

// Who is handed the colour typed in a hex entry.
class LMEnterColorHexVCDelegate {
public:
    virtual ~LMEnterColorHexVCDelegate() = default;
    virtual void onSubmit(LMEnterColorHexVC&, gfx::Color) = 0;
};

// The small modal screen in which a colour is typed as up to eight hexadecimal digits behind a fixed "#";
// OK hands the colour to the delegate's `onSubmit` and closes. Registered in the "PhotoEdit" storyboard under its class
// name. Main thread only.
class LMEnterColorHexVC : public ui::ViewController, private ui::TextFieldDelegate {
public:
    static constexpr const char* kIdentifier = "LMEnterColorHexVC";

    std::optional<gfx::Color> orgColor;
    // Held weakly: a creator that went away is handed nothing.
    void setDelegate(WeakRef<LMEnterColorHexVCDelegate> delegate) { m_delegate = std::move(delegate); }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void traitCollectionDidChange(ui::InterfaceStyle previous) override;
    void onCancel();
    void onOk();

    // The edit rule of the field: only hexadecimal digits, at most eight.
    static bool allowsEdit(std::string_view current, text::TextRange, std::string_view replacement);

private:
    WeakRef<LMEnterColorHexVCDelegate> m_delegate;
    Ref<ui::TextField> txfColorHex;
    Ref<ui::View> box;

    bool textFieldShouldChangeCharacters(ui::TextField&, text::TextRange, std::string_view) override;
    bool textFieldShouldReturn(ui::TextField&) override;
};

} // namespace controls

#pragma once

#include <functional>
#include <optional>

#include "platform/gfx/Color.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/screens/ViewController.h"

namespace controls {

// The small modal screen in which a colour is typed as up to eight hexadecimal digits behind a fixed "#";
// OK hands the colour to `onSubmit` and closes. Registered in the "PhotoEdit" storyboard under its class
// name. Main thread only.
class LMEnterColorHexVC : public ui::ViewController, private ui::TextFieldDelegate {
public:
    static constexpr const char* kIdentifier = "LMEnterColorHexVC";

    std::optional<gfx::Color> orgColor;
    std::function<void(gfx::Color)> onSubmit;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void onCancel();
    void onOk();

    // The edit rule of the field: only hexadecimal digits, at most eight.
    static bool allowsEdit(std::string_view current, text::TextRange, std::string_view replacement);

private:
    Ref<ui::TextField> txfColorHex;

    bool textFieldShouldChangeCharacters(ui::TextField&, text::TextRange, std::string_view) override;
    bool textFieldShouldReturn(ui::TextField&) override;
};

} // namespace controls

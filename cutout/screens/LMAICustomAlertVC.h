#pragma once

#include <string_view>

#include "cutout/screens/LMAIBaseVC.h"
#include "platform/base/Ref.h"

namespace text {
class AttributedString;
}
namespace ui {
class Label;
}

// The fixed alert over an AI creation screen whose generation brought no image: the content guidelines a
// prompt has to keep, and a close button.
class LMAICustomAlertVC final : public LMAIBaseVC {
public:
    static constexpr std::string_view kClassName = "LMAICustomAlertVC";

    void loadView() override;
    void viewDidLoad() override;
    void onClose();

    static const char* headerText();
    // The guidelines: four bold headings, each followed by its plain paragraph, then the closing line.
    static text::AttributedString guidelines();

private:
    WeakRef<ui::Label> lblHeader;
    WeakRef<ui::Label> lblMessage;

    // The card takes the height of its texts.
    void fitCard();
};

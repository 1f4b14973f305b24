#include "shell/screens/MNEmojiHomeVC.h"

#include "controls/ScreenBuilders.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/window/DynamicColor.h"
#include "shell/AnalyticsEvents.h"
#include "shell/screens/HomeSupport.h"
#include "shell/screens/LMHomeToolListView.h"

namespace shell::screens {

namespace {

    // The row of emoji buttons under the tool strip: equal buttons 10 apart with 10 at either end, centred
    // in the row's height.
    constexpr double kButtonRowHeight = 64;
    constexpr double kButtonHeight = 48;
    constexpr double kButtonMargin = 10;
    constexpr double kButtonGap = 10;

} // namespace

void MNEmojiHomeVC::loadView()
{
    LMHomeBaseVC::loadView();
    viewEmojiButtons = ui::View::create(gfx::Rect { 0, 0, view().bounds().width(), kButtonRowHeight });
    viewEmojiButtons->setAccessibilityIdentifier("viewEmojiButtons");
    auto weakSelf = base::weakSelf(this);
    auto self = [weakSelf] { return weakSelf.lock(); };
    struct Choice {
        const char* identifier;
        const char* title;
        void (MNEmojiHomeVC::*action)();
    };
    const Choice choices[] = {
        { "btnEmojiAI", "A.I. Emoji", &MNEmojiHomeVC::onEmojiAI },
        { "btnEmojiPhoto", "From Photo", &MNEmojiHomeVC::onEmojiPhoto },
        { "btnEmojiBlank", "Blank", &MNEmojiHomeVC::onEmojiBlank },
    };
    for (auto& choice : choices) {
        auto button = controls::makeFilledButton(std::string(choice.title), choice.identifier, 15, 10);
        auto action = choice.action;
        button->addAction(
            [self, action](ui::Control&) {
                if (auto home = self())
                    ((*home).*action)();
            },
            ui::ControlEvent::TouchUpInside);
        viewEmojiButtons->addSubview(button);
    }
    tableHeaderContentView->addSubview(viewEmojiButtons);
}

void MNEmojiHomeVC::viewDidLayoutSubviews()
{
    LMHomeBaseVC::viewDidLayoutSubviews();
    double width = view().bounds().width();
    double top = LMHomeToolListView::kHeight;
    viewEmojiButtons->setFrame({ 0, top, width, kButtonRowHeight });
    auto& buttons = viewEmojiButtons->subviews();
    double count = double(buttons.size());
    double buttonWidth = (width - 2 * kButtonMargin - kButtonGap * (count - 1)) / count;
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setFrame({ kButtonMargin + double(i) * (buttonWidth + kButtonGap),
            (kButtonRowHeight - kButtonHeight) / 2, buttonWidth, kButtonHeight });
    tableHeaderContentView->setFrame({ 0, 0, width, top + kButtonRowHeight });
    tblHome->setTableHeaderView(tableHeaderContentView);
}

void MNEmojiHomeVC::viewWillAppear(bool animated)
{
    LMHomeBaseVC::viewWillAppear(animated);
    logScreenView("MNEmojiHomeVC");
}

void MNEmojiHomeVC::onEmojiAI()
{
    homesupport::push(*this, homesupport::aiCreationScene("LMAICreateVC"));
}

void MNEmojiHomeVC::onEmojiPhoto()
{
    presentPhotoChooser(*this, false);
}

void MNEmojiHomeVC::onEmojiBlank()
{
    homesupport::pushBlankDesign(*this, kBlankEmojiSide);
}

} // namespace shell::screens

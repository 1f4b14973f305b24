// The one-time tip over a template's photo slot: it sits at the slot, not over what lies above it, and its
// whole text shows, on a phone and on a pad.
#include <any>
#include <gtest/gtest.h>

#include "editor/LMEditorView.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/ui/controls/Label.h"
#include "tests/editor/screens/EditScreenTestSupport.h"

namespace editor_screens_test {
namespace {

    using InstructionPopupTest = EditScreenTest;

    TEST_F(InstructionPopupTest, TipSitsAtTheSlotAndShowsItsWholeText)
    {
        struct Case {
            const char* name;
            ui::Screen::Configuration device;
            // The slot in the canvas's coordinates.
            gfx::Rect slot;
        };
        const Case cases[] = {
            { "phone", ui::Screen::Configuration::phone(), { 40, 60, 200, 150 } },
            { "phone, slot at the right edge", ui::Screen::Configuration::phone(), { 250, 60, 120, 150 } },
            { "pad", ui::Screen::Configuration::pad(), { 120, 200, 300, 240 } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            useScreen(c.device);
            auto screen = openBlankCanvas();
            auto container = screen->editorView()->viewMainImageContainer();
            auto slot = ui::View::create(c.slot);
            container->addSubview(slot);
            screen->showInstructionPopup(std::any(slot));
            settle(0.3);
            auto* popup = host->findView("#viewInstructionPopup");
            ASSERT_TRUE(popup);
            auto tip = popup->convertRectToView(popup->bounds(), nullptr);
            auto place = slot->convertRectToView(slot->bounds(), nullptr);
            auto area = viewById(*screen, "viewMainEdit")
                            .convertRectToView(viewById(*screen, "viewMainEdit").bounds(), nullptr);
            EXPECT_NEAR(tip.minY(), place.minY(), 0.5) << "the tip starts at the slot's top, below what is above it";
            EXPECT_GE(tip.minX(), area.minX() - 0.5);
            EXPECT_LE(tip.maxX(), area.maxX() + 0.5) << "the tip stays on the screen";
            EXPECT_NEAR(tip.minX(), std::min(place.minX(), area.maxX() - tip.width()), 0.5);
            const ui::Label* label = nullptr;
            for (const auto& view : popup->subviews()) {
                if (auto* found = dynamic_cast<const ui::Label*>(view.get()))
                    label = found;
            }
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), "Tap to add or replace the photo");
            auto needed = label->sizeThatFits({ label->bounds().width(), 1000 });
            EXPECT_LE(needed.width, label->bounds().width() + 0.5);
            EXPECT_LE(needed.height, label->bounds().height() + 0.5) << "no line is cut off";
            navigation->popToRootViewController(false);
            settle();
        }
    }

} // namespace
} // namespace editor_screens_test

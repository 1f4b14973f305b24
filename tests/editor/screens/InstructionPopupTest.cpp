// The one-time tip over a template's photo slot: it sits at the slot, not over what lies above it, and its
// whole text shows, on a phone and on a pad.
#include <any>
#include <gtest/gtest.h>
#include <optional>

#include "editor/LMBackupManager.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMObjectView.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/controls/Label.h"
#include "tests/editor/screens/EditScreenTestSupport.h"

namespace editor_screens_test {
namespace {

    using InstructionPopupTest = EditScreenTest;

    // A caption line on the canvas: a text object of that frame.
    class CaptionLine final : public LMObjectView {
    public:
        // Builds the line in two steps: the shared reference exists before initWithFrame runs, and
        // the type is set after it. The type is what makes this a text object.
        static Ref<CaptionLine> make(gfx::Rect frame)
        {
            auto line = Ref<CaptionLine>(new CaptionLine(frame));
            line->initWithFrame();
            line->setObjectViewType(LMObjectViewType::text);
            return line;
        }

    private:
        // Private, so a line can only be had through make and is never left half set up.
        explicit CaptionLine(gfx::Rect frame)
            : LMObjectView(frame)
        {
        }
    };

    TEST_F(InstructionPopupTest, TipSitsAtTheSlotAndShowsItsWholeText)
    {
        struct Case {
            const char* name;
            ui::Screen::Configuration device;
            // The slot in the canvas's coordinates.
            gfx::Rect slot;
        };
        // The second slot reaches from 250 to 370, close to a phone's right edge, so a tip wider
        // than the room left there has to move to the left.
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
            // The any holds a Ref to a plain View, and reading it back works only with that exact
            // type, so the slot must be passed as this type.
            screen->showInstructionPopup(std::any(slot));
            settle(0.3);
            auto* popup = host->findView("#viewInstructionPopup");
            ASSERT_TRUE(popup);
            // The tip, the slot and the edit area are all converted to the same null target, so
            // their edges can be compared directly.
            auto tip = popup->convertRectToView(popup->bounds(), nullptr);
            auto place = slot->convertRectToView(slot->bounds(), nullptr);
            auto area = viewById(*screen, "viewMainEdit")
                            .convertRectToView(viewById(*screen, "viewMainEdit").bounds(), nullptr);
            EXPECT_NEAR(tip.minY(), place.minY(), 0.5) << "the tip starts at the slot's top, below what is above it";
            EXPECT_GE(tip.minX(), area.minX() - 0.5);
            EXPECT_LE(tip.maxX(), area.maxX() + 0.5) << "the tip stays on the screen";
            // The tip lines up with the slot's left edge unless it would run off the area. With an
            // area ending at 390 and a tip 200 wide, a slot at 250 gives min(250, 190), so 190.
            EXPECT_NEAR(tip.minX(), std::min(place.minX(), area.maxX() - tip.width()), 0.5);
            const ui::Label* label = nullptr;
            // Looks at the popup's direct subviews only and keeps the last label found.
            for (const auto& view : popup->subviews()) {
                if (auto* found = dynamic_cast<const ui::Label*>(view.get()))
                    label = found;
            }
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), "Tap to add or replace the photo");
            // Asks how tall the text is when wrapped at the label's present width, with 1000 as
            // ample height. A need above the label's own height would mean lost lines.
            auto needed = label->sizeThatFits({ label->bounds().width(), 1000 });
            EXPECT_LE(needed.width, label->bounds().width() + 0.5);
            EXPECT_LE(needed.height, label->bounds().height() + 0.5) << "no line is cut off";
            navigation->popToRootViewController(false);
            settle();
        }
    }

    // The tip covers no caption line: below the lines over the slot, above them where below would leave the screen,
    // and placed again when a line grows after it showed and the canvas's edits change.
    TEST_F(InstructionPopupTest, TipKeepsClearOfCaptionLines)
    {
        enum class Expect { Below, Above };
        struct Case {
            const char* name;
            // Tops in the canvas's coordinates, from the edit area's top or (when negative) from its bottom.
            double slotTop;
            double lineTop;
            double lineHeight;
            // The line's height once the tip shows, with an edit reported.
            std::optional<double> grownHeight;
            Expect expect;
        };
        // First, the line covers 40 to 100, so a tip at the slot's top of 60 must move to 100.
        // Second, the line ends 10 above the area's bottom, so the tip goes above it. Third, a
        // line covering 0 to 50 leaves 60 free until it grows to 120, which pushes the tip down to
        // 120.
        const Case cases[] = {
            { "a line over the slot's top", 60, 40, 60, std::nullopt, Expect::Below },
            { "no room below the line at the bottom", -90, -70, 60, std::nullopt, Expect::Above },
            { "a line grown over the tip after it showed", 60, 0, 50, 120, Expect::Below },
        };
        useScreen(ui::Screen::Configuration::phone());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = openBlankCanvas();
            auto canvas = screen->editorView();
            auto container = canvas->viewMainImageContainer();
            auto& editArea = viewById(*screen, "viewMainEdit");
            // Converted to the container's coordinates, because the slot and the line are placed
            // in the container.
            auto area = editArea.convertRectToView(editArea.bounds(), container.get());
            // In an area from 0 to 600, -90 gives 510, while 0 counts as a distance from the top.
            auto top = [&](double y) { return y < 0 ? area.maxY() + y : area.minY() + y; };
            auto slot = ui::View::create({ 40, top(c.slotTop), 200, 80 });
            container->addSubview(slot);
            // As wide as the container, so the tip cannot get clear by moving sideways, only up or
            // down.
            auto line = CaptionLine::make({ 0, top(c.lineTop), container->bounds().width(), c.lineHeight });
            container->addSubview(line);
            // The line is put in the view tree and also in the canvas's list of objects, both
            // before the tip is first placed.
            canvas->objects().addToArrayObjects(line);
            screen->showInstructionPopup(std::any(slot));
            if (c.grownHeight) {
                auto frame = line->frame();
                frame.size.height = *c.grownHeight;
                line->setFrame(frame);
                // Reports the edit without calling showInstructionPopup again, so the tip already
                // showing has to move by itself.
                base::NotificationCenter::defaultCenter().post(
                    LMDidUpdateBackupForUndoRedoNotification, LMBackupManager::create());
            }
            settle(0.3);
            auto* popup = host->findView("#viewInstructionPopup");
            ASSERT_TRUE(popup);
            auto tip = popup->convertRectToView(popup->bounds(), nullptr);
            // Measured after the line has grown, so the tip is held against its final height.
            auto covered = line->convertRectToView(line->bounds(), nullptr);
            // Edges that touch share no area and pass, but any real overlap fails, even one within
            // the half unit allowed below.
            EXPECT_TRUE(tip.intersection(covered).isEmpty()) << tip.toString() << " over " << covered.toString();
            if (c.expect == Expect::Below)
                EXPECT_NEAR(tip.minY(), covered.maxY(), 0.5) << "right below the line";
            else
                EXPECT_NEAR(tip.maxY(), covered.minY(), 0.5) << "right above the line";
            navigation->popToRootViewController(false);
            settle();
        }
    }

} // namespace
} // namespace editor_screens_test

/*
 * Drives two simultaneous touches at an editing screen holding freshly added canvas objects, then
 * reads back selection, transforms, bounds and line counts. One test sends the raw touch events
 * itself, so it can vary the delay between the two fingers; the other leaves the gesture to the
 * host's own rotate helper and varies object and angle. Both open a new screen for each case and
 * settle it before recording the state that the turn is compared with. The fixture's helpers add
 * and move a word, recount its lines and turn a transform into degrees.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMObjectView.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/window/Window.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "text/LMCanvasText.h"
#include "text/LMTextObjectView.h"
#include "text/ZZYLabel.h"

// A two-finger turn of the selected object where one finger lands on another object: the selected object turns,
// the other one is neither selected nor turned. Where the fingers land on the selected object's own handles (a
// small object), the handles are not dragged: the turn neither resizes the object nor rewraps its text.

namespace editor_screens_test::two_finger_turn {
namespace {

    class TwoFingerTurnTest : public EditScreenTest, protected WithTextModule {
    protected:
        // Relies on a newly added text being the active object, so it must settle before asking
        // for it. The drag then shifts the word sideways by dx; the callers use -80 and 80 to get
        // the two words apart.
        Ref<LMObjectView> addWord(LMEditorView& canvas, double dx)
        {
            LMCanvasText::addTextObject(
                canvas, "Word", LM_BUBBLE_TYPE::none, std::nullopt, text::TextAlignment::Center, false, 40);
            settle(0.5);
            auto added = canvas.objects().activeObjectView();
            host->drag(host->centerOf(*added), host->centerOf(*added) + gfx::Point(dx, 0));
            settle(0.5);
            return added;
        }

        // Lays the text out afresh at the label's present width with no limit on height, so a box
        // that became narrower shows up as more lines.
        static size_t lineCount(const LMTextObjectView& object)
        {
            const auto& label = *object.lblOutlineText();
            text::TextContainer container;
            container.size = { label.bounds().width(), text::TextContainer::kUnlimitedExtent };
            return text::TextLayout(label.attributedText(), container).lines().size();
        }

        // For a plain turn a is the cosine and b the sine, so a of 0.866 and b of 0.5 give 30
        // degrees. An even scale cancels out in atan2. The result lies between -180 and 180.
        static double turnOf(const ui::View& view)
        {
            return std::atan2(view.transform().b, view.transform().a) * 180 / std::numbers::pi;
        }
    };

    TEST_F(TwoFingerTurnTest, TurnsTheSelectedObjectWhenAFingerRestsOnAnother)
    {
        struct Case {
            const char* name;
            // How long the finger on the other object rests before the turning finger comes down.
            double lead;
        };
        const Case cases[] = {
            { "both fingers together", 0 },
            { "the resting finger first", 0.1 },
            { "the resting finger a moment first", 0.3 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = openToolGrid(1080, 1080);
            auto canvas = screen->editorView();
            auto selected = addWord(*canvas, -80);
            auto other = addWord(*canvas, 80);
            // Adding the second word made that one active, so the first has to be tapped to be the
            // selected object again.
            host->tap(host->centerOf(*selected));
            settle(0.5);
            ASSERT_TRUE(selected->isSelected());
            ASSERT_FALSE(other->isSelected());
            // Kept for an exact comparison at the end: even a slight turn or shift in the other
            // object's transform fails the case.
            auto otherTransform = other->transform();

            // One finger rests on the other object, the other turns about it on the empty canvas.
            auto pivot = host->centerOf(*other);
            // 90 points below the selected word's centre, so that the turning finger starts off
            // the word itself.
            auto start = host->centerOf(*selected) + gfx::Point(0, 90);
            // Radius and starting angle of the turning finger about the resting one. Keeping the
            // radius fixed makes the gesture a pure turn, without any pinch that could scale the
            // object.
            double radius = std::hypot(start.x - pivot.x, start.y - pivot.y);
            double startAngle = std::atan2(start.y - pivot.y, start.x - pivot.x);
            auto& window = host->window();
            auto now = [] { return base::RunLoop::main()->now(); };
            window.sendTouches({ { 902, ui::TouchPhase::Began, pivot } }, now());
            if (c.lead > 0) {
                host->advance(c.lead);
                window.sendTouches({ { 901, ui::TouchPhase::Began, start } }, now());
            } else {
                // With no lead the second touch begins at the same clock time as the first. The
                // resting finger is listed as moved to the spot it is already on, so both touches
                // travel in one event.
                window.sendTouches(
                    { { 901, ui::TouchPhase::Began, start }, { 902, ui::TouchPhase::Moved, pivot } }, now());
            }
            gfx::Point moved = start;
            // Eighteen steps of 0.03 radians, one per sixtieth of a second, add up to 0.54
            // radians, about 31 degrees in 0.3 seconds. The y axis points down, so a falling angle
            // runs counterclockwise on screen.
            for (int i = 1; i <= 18; ++i) {
                host->advance(1.0 / 60);
                double angle = startAngle - i * 0.03;
                moved = pivot + gfx::Point(std::cos(angle), std::sin(angle)) * radius;
                window.sendTouches(
                    { { 901, ui::TouchPhase::Moved, moved }, { 902, ui::TouchPhase::Moved, pivot } }, now());
            }
            window.sendTouches({ { 901, ui::TouchPhase::Ended, moved }, { 902, ui::TouchPhase::Ended, pivot } }, now());
            settle(0.5);

            EXPECT_TRUE(selected->isSelected());
            EXPECT_FALSE(other->isSelected());
            EXPECT_EQ(canvas->objects().activeObjectView(), selected);
            // The sine of the full 0.54 radians is about 0.51, while 0.1 corresponds to roughly 6
            // degrees. The absolute value is taken because this turn makes b negative.
            EXPECT_GT(std::abs(selected->transform().b), 0.1);
            EXPECT_EQ(other->transform(), otherTransform);
        }
    }

    TEST_F(TwoFingerTurnTest, ATurnKeepsTheSizeAndTheLinesOfASmallObject)
    {
        struct Case {
            const char* name;
            // Null stands for the image case; any other value is the heading's text.
            const char* text;
            double degrees;
        } cases[] = {
            { "heading Two, 30 degrees", "Two", 30 },
            { "heading Two, 60 degrees", "Two", 60 },
            { "heading Hello, 30 degrees", "Hello", 30 },
            { "heading Big sale, 60 degrees", "Big sale", 60 },
            { "image, 30 degrees", nullptr, 30 },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto screen = openToolGrid(1080, 1080);
            auto canvas = screen->editorView();
            Ref<LMObjectView> object;
            if (c.text) {
                object = LMCanvasText::addFixedText(
                    *canvas, LMCanvasText::FixedKind::Heading, c.text, text::TextAlignment::Center, false);
            } else {
                object = canvas->objects().addGraphicImage(makeImage(130, 90), false, false, std::nullopt);
                // So narrow that a finger 50 points off its centre lands on its right stretch handle.
                if (object)
                    object->setBounds({ 0, 0, 130, 90 });
            }
            ASSERT_TRUE(object);
            settle(0.5);
            ASSERT_TRUE(object->isSelected());
            auto text = std::dynamic_pointer_cast<LMTextObjectView>(object);
            // Counted before the turn; an image has no lines and keeps the zero unused.
            size_t lines = text ? lineCount(*text) : 0;
            auto size = object->bounds().size;

            host->rotate(host->centerOf(*object), c.degrees * std::numbers::pi / 180);
            settle(0.3);

            // The hold at 45 degrees that a turn past it meets may add up to twice its 2.5-degree reach.
            EXPECT_NEAR(turnOf(*object), c.degrees, 5.01) << "turned by the whole angle";
            // Bounds are measured in the object's own coordinates, so turning alone leaves them as
            // they are; the frame would grow with the angle.
            EXPECT_NEAR(object->bounds().width(), size.width, 0.01);
            EXPECT_NEAR(object->bounds().height(), size.height, 0.01);
            if (text) {
                // The text has to begin on a single line, or an unchanged count would say little
                // about "Big sale", which can break at its space.
                EXPECT_EQ(lines, 1u);
                EXPECT_EQ(lineCount(*text), lines) << "the turn rewrapped the text";
            }
            navigation->popToRootViewController(false);
            settle(0.1);
        }
    }

} // namespace
} // namespace editor_screens_test::two_finger_turn

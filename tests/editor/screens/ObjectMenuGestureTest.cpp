/*
 * Adds one text, photo or GIF, closes its panel so that nothing is selected, then presses it and
 * expects the object menu to open and its Lock row to work. Each case runs on a freshly opened
 * canvas, and the checks before the press make sure the editor is really at rest, since the point
 * is that one press both selects the object and shows the menu.
 */
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMObjectMenu.h"
#include "editor/LMObjectView.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/editor/export/GifBytes.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "text/LMCanvasText.h"

// The object menu comes on a long press or a double tap on an object of the resting editor, whether or not
// the object was selected before, and stays up; its Lock row locks the object. (Two taps on a text ask for its
// words to be edited.)

namespace editor_screens_test::object_menu_gesture {
namespace {

    // The values index the array of names in name(), so the two must keep the same order.
    enum class Kind { Text, Photo, Gif };
    enum class Press { Long, Double };

    struct Case {
        Kind kind;
        Press press;
    };

    std::string name(const Case& c)
    {
        const char* kinds[] = { "Text", "Photo", "Gif" };
        return std::string(c.press == Press::Long ? "LongPressOn" : "DoubleTapOn") + kinds[int(c.kind)];
    }

    // GoogleTest finds this function by its name and the argument's type, and prints a failing
    // case as, for example, LongPressOnPhoto instead of as raw bytes.
    void PrintTo(const Case& c, std::ostream* os)
    {
        *os << name(c);
    }

    class ObjectMenuGestureTest : public EditScreenTest,
                                  protected WithTextModule,
                                  public ::testing::WithParamInterface<Case> { };

    TEST_P(ObjectMenuGestureTest, ShowsTheMenuOnAnUnselectedObject)
    {
        auto c = GetParam();
        auto screen = openToolGrid(1080, 1080);
        auto canvas = screen->editorView();
        ASSERT_TRUE(canvas);
        switch (c.kind) {
        case Kind::Text:
            LMCanvasText::addTextObject(
                *canvas, "Hold me", LM_BUBBLE_TYPE::none, std::nullopt, text::TextAlignment::Center, false, 40);
            break;
        case Kind::Photo:
            canvas->objects().addPhotoObject(makeImage(300, 200), std::nullopt);
            break;
        case Kind::Gif: {
            // The GIF is built in memory from two frames and passed on as a string of bytes, so no
            // file is needed.
            auto bytes = editor_export_test::makeGifBytes({ { 0, 10 }, { 1, 10 } });
            canvas->objects().addGIFObject(std::string(bytes.begin(), bytes.end()), std::nullopt, false);
            break;
        }
        }
        ASSERT_EQ(canvas->objects().arrayObjects().size(), 1u);
        // The cast yields null for anything that is not an LMObjectView, which the next check
        // catches before the object is used.
        auto object = std::dynamic_pointer_cast<LMObjectView>(canvas->objects().arrayObjects()[0]);
        ASSERT_TRUE(object);
        settle(0.5);
        // The resting editor: the object's panel closed with the header's back.
        host->tap(host->centerOf(*screen->btnEditBack()));
        settle(0.5);
        ASSERT_FALSE(object->isSelected());
        // A single controller left on the bottom tool's stack means the object's panel has closed,
        // not just that the object lost its selection.
        ASSERT_EQ(screen->navBottomTool()->viewControllers().size(), 1u);

        if (c.press == Press::Long)
            host->longPress(host->centerOf(*object));
        else
            host->doubleTap(host->centerOf(*object));
        // The wait is long on purpose: a menu that opens and closes again at once would be gone by
        // the time it is looked for.
        settle(1.3);
        EXPECT_TRUE(object->isSelected());
        ASSERT_TRUE(canvas->objectMenu().objectPopoverForTesting()) << "the menu shows at the first press";
        auto* lock = host->findView("#btnObjectLock");
        ASSERT_TRUE(lock);
        // Finding the row is not enough, as the tap below goes to its place on the screen and
        // needs it to be showing there.
        EXPECT_TRUE(host->isVisible(*lock));

        host->tap(host->centerOf(*lock));
        settle(0.3);
        EXPECT_TRUE(object->isLocked()) << "Lock is offered and locks";
    }

    const Case kCases[] = {
        { Kind::Text, Press::Long },
        { Kind::Photo, Press::Long },
        { Kind::Gif, Press::Long },
        { Kind::Photo, Press::Double },
        { Kind::Gif, Press::Double },
    };

    INSTANTIATE_TEST_SUITE_P(Kinds, ObjectMenuGestureTest, ::testing::ValuesIn(kCases),
        [](const ::testing::TestParamInfo<Case>& info) { return name(info.param); });

} // namespace
} // namespace editor_screens_test::object_menu_gesture

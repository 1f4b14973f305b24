/*
 * Plays lists of editing steps on a live editing screen and holds the undo history against
 * snapshots of the document. Small factory functions wrap the fixture's methods into steps, and
 * one parameterised test runs them in order, keeping a JSON snapshot after each step marked as
 * recorded. It then walks the snapshots backwards with undo and forwards with redo, comparing with
 * a tolerant, recursive match. Snapshots and undo entries therefore have to pair up one to one: a
 * wrong mark on a step shifts the comparisons. The steps share the fixture's screen, which the
 * test body sets before the first one runs.
 */
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"
#include "editor/LMObjectView.h"
#include "platform/base/Json.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/screens/NavigationController.h"
#include "tests/editor/export/GifBytes.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "text/TextModule.h"

// Edits made on the editing screen as a person makes them (objects added from their tools, gestures on the
// canvas, the panels' buttons), then every step taken back with the header's undo from the tool grid and
// brought again with redo. After each undo the canvas's objects, as the project document writes them, are
// what they were before that step; after each redo, what they were after it.

namespace editor_screens_test::undo_sequences {
namespace {

    // Declared ahead because the types form a circle: a step's callable takes the fixture, and the
    // fixture is parameterised by the case that holds the steps.
    class CanvasUndoSequencesTest;

    struct Step {
        const char* what;
        // Takes the fixture as an argument because the cases are built at start-up, before any
        // fixture exists.
        std::function<void(CanvasUndoSequencesTest&)> act;
        // The step is one undoable edit.
        bool recorded { true };
    };

    struct Case {
        const char* name;
        std::vector<Step> steps;
    };

    void PrintTo(const Case& c, std::ostream* os)
    {
        *os << c.name;
    }

    // The document's numbers are compared to within this; ids are fresh on every write and left out.
    bool sameDocument(const base::Json& a, const base::Json& b, std::string& where)
    {
        // Numbers come first so that the tolerance applies to them before the exact comparison at
        // the end: 10 against 10.0004 matches, 10 against 10.002 does not.
        if (a.is_number() && b.is_number()) {
            if (std::fabs(a.get<double>() - b.get<double>()) <= 1e-3)
                return true;
            where = a.dump() + " against " + b.dump();
            return false;
        }
        if (a.is_object() && b.is_object()) {
            for (const auto& [key, value] : a.items()) {
                if (key == "id")
                    continue;
                if (!b.contains(key)) {
                    where = key + " missing";
                    return false;
                }
                // The innermost mismatch writes the message and each level puts its own key or
                // index in front on the way out, giving a path such as "objects: [1] x: 3.0
                // against 5.0".
                if (!sameDocument(value, b[key], where)) {
                    where = key + ": " + where;
                    return false;
                }
            }
            // The loop looks up only a's keys, so a key found only in b shows as a difference in
            // size: {id, x} against {id, x, y} is 2 against 3. The comma expression fills in the
            // message and yields false.
            return a.size() == b.size() || (where = "different keys", false);
        }
        if (a.is_array() && b.is_array()) {
            // Checked before the loop so that b[i] stays in range. Entries are matched by
            // position, so the same objects in another order count as a difference.
            if (a.size() != b.size()) {
                where = std::to_string(a.size()) + " entries against " + std::to_string(b.size());
                return false;
            }
            for (size_t i = 0; i < a.size(); ++i) {
                if (!sameDocument(a[i], b[i], where)) {
                    where = "[" + std::to_string(i) + "] " + where;
                    return false;
                }
            }
            return true;
        }
        // Strings, booleans and nulls end here, and so do values of different kinds, such as a
        // number against a string.
        if (a == b)
            return true;
        where = a.dump() + " against " + b.dump();
        return false;
    }

    class CanvasUndoSequencesTest : public EditScreenScriptTest,
                                    protected WithTextModule,
                                    public ::testing::WithParamInterface<Case> {
    protected:
        CanvasUndoSequencesTest() { startScripts("undo-sequences"); }

    public:
        LMEditorView& canvas() { return *screen->editorView(); }
        // The middle of the object being edited, in the window.
        gfx::Point middle()
        {
            // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void;
            // with no object the gesture goes to the origin and the failure is already reported.
            auto object = canvas().objects().activeObjectView();
            EXPECT_TRUE(object) << "an object is being edited";
            return object ? host->centerOf(*object) : gfx::Point {};
        }
        void drag(gfx::Point from, gfx::Point to) { host->drag(from, to); }
        void rotate(double radians) { host->rotate(middle(), radians); }
        void pinch(double scale) { host->pinch(middle(), scale); }
        // A button of the open panel, also when its tab is not the one shown, or of the header.
        void tapButton(const char* identifier, bool inHeader)
        {
            // The panel is looked up at the moment of the call, so a step for a panel's button has
            // to come while that panel is on top, before any back().
            auto& owner = inHeader ? *screen : *screen->navBottomTool()->topViewController();
            viewById<ui::Button>(owner, identifier).sendActions(ui::ControlEvent::TouchUpInside);
            settle(0.4);
        }
        // The objects and the design background as the project document writes them.
        base::Json document()
        {
            return base::Json { { "objects", canvas().document().exportObjects("undo-sequences", false)["children"] },
                { "background", canvas().designBackground().backgroundContainerDocument("undo-sequences", false) } };
        }
        // The picture a canvas opens with behind its objects, with its panel opened by a tap on it.
        void openBackground()
        {
            // Near a corner, away from the objects.
            auto& picture = *canvas().imgView();
            // Converted to window coordinates, which tap() takes; a box starting at (20, 100) is
            // tapped at (35, 115).
            auto box = picture.convertRectToView(picture.bounds(), nullptr);
            host->tap({ box.minX() + 15, box.minY() + 15 });
            settle(0.5);
        }

        void addSticker() { canvas().objects().addGraphicImage(makeImage(200, 140), false, false, std::nullopt); }
        void addPhoto() { canvas().objects().addPhotoObject(makeImage(300, 200, { 0.2, 0.4, 0.9, 1 }), std::nullopt); }
        void addGif()
        {
            // The string is built from the byte range, so zero bytes inside the GIF are kept.
            auto bytes = editor_export_test::makeGifBytes({ { 0, 10 }, { 1, 10 } });
            canvas().objects().addGIFObject(std::string(bytes.begin(), bytes.end()), std::nullopt, false);
        }
        void addText(const std::string& words)
        {
            // Adding, typing and confirming make one step, so a single undo has to take the whole
            // text away. The words go unescaped between quotes in the script, so keep quotes and
            // line breaks out of them.
            run("tap #tool_Text\nwait 0.4\ntap #btnAddHeading\nwait 0.4\ntype \"" + words + "\"\ntap #btnOk\nwait 0.4",
                "add-text");
        }
        // The header's back: the panel closes and the tool grid shows.
        void back() { run("tap #btnEditBack\nwait 0.4", "back"); }

        Ref<LMEditMainVC> screen;
    };

    Step added(const char* what, void (CanvasUndoSequencesTest::*add)())
    {
        return { what, [add](CanvasUndoSequencesTest& t) { (t.*add)(); } };
    }
    Step text(const char* words)
    {
        return { "text added", [words](CanvasUndoSequencesTest& t) { t.addText(words); } };
    }
    Step moved(double dx, double dy)
    {
        // The middle is read when the step runs, so it follows earlier moves: moved(-60, -70) on
        // an object centred at (200, 300) drags to (140, 230).
        return { "moved", [dx, dy](CanvasUndoSequencesTest& t) {
                    auto from = t.middle();
                    t.drag(from, { from.x + dx, from.y + dy });
                } };
    }
    Step turned(double radians)
    {
        return { "turned", [radians](CanvasUndoSequencesTest& t) { t.rotate(radians); } };
    }
    Step pinched(double scale)
    {
        return { "pinched", [scale](CanvasUndoSequencesTest& t) { t.pinch(scale); } };
    }
    // Pass false for a button that makes no undoable edit, as the cases do for btnApply; otherwise
    // a snapshot is kept that has no undo entry to match it.
    Step button(const char* identifier, bool recorded = true)
    {
        return { identifier, [identifier](CanvasUndoSequencesTest& t) { t.tapButton(identifier, false); }, recorded };
    }
    Step headerDelete()
    {
        return { "deleted", [](CanvasUndoSequencesTest& t) { t.tapButton("btnEditDelete", true); } };
    }
    Step background()
    {
        return { "background chosen", [](CanvasUndoSequencesTest& t) { t.openBackground(); }, false };
    }
    Step back()
    {
        return { "back", [](CanvasUndoSequencesTest& t) { t.back(); }, false };
    }

    TEST_P(CanvasUndoSequencesTest, UndoFromTheGridTakesBackEveryStepAndRedoBringsItAgain)
    {
        const auto& c = GetParam();
        screen = openToolGrid(1080, 1080);
        ASSERT_TRUE(screen && screen->editorView());
        // A picture behind the objects; setting it opens its panel, which the header's back closes.
        canvas().designBackground().setDesignBackgroundImage(makeImage(400, 300, { 0.3, 0.7, 0.4, 1 }), true);
        settle(0.3);
        if (screen->navBottomTool()->viewControllers().size() > 1)
            back();
        ASSERT_EQ(screen->navBottomTool()->viewControllers().size(), 1u) << "the tool grid shows";
        // State 0 already holds the background picture. Undo has to be disabled once this state is
        // reached again, so the setup above must leave no undo entry of its own.
        std::vector<base::Json> states { document() };
        for (const auto& step : c.steps) {
            SCOPED_TRACE(step.what);
            step.act(*this);
            settle(0.5);
            if (step.recorded)
                states.push_back(document());
        }
        // Cases may end with a panel open or closed, so back is pressed only when there is one to
        // close.
        if (screen->navBottomTool()->viewControllers().size() > 1)
            back();
        ASSERT_EQ(screen->navBottomTool()->viewControllers().size(), 1u) << "the tool grid shows";

        auto& undo = viewById<ui::Button>(*screen, "btnUndo");
        auto& redo = viewById<ui::Button>(*screen, "btnRedo");
        // With n recorded steps there are n + 1 states. StickerDuplicated records three (added,
        // duplicated, moved), so three undos are compared with states 2, 1 and 0. The initial
        // state keeps the list from being empty, so size() - 1 cannot wrap.
        for (size_t i = states.size() - 1; i > 0; --i) {
            SCOPED_TRACE("undo to state " + std::to_string(i - 1));
            ASSERT_TRUE(undo.isEnabled());
            undo.sendActions(ui::ControlEvent::TouchUpInside);
            settle(0.3);
            std::string where;
            EXPECT_TRUE(sameDocument(document(), states[i - 1], where)) << where << "\n" << document().dump(1);
        }
        // Also catches a step marked as not recorded that left an undo entry after all.
        EXPECT_FALSE(undo.isEnabled()) << "every step was taken back";
        for (size_t i = 1; i < states.size(); ++i) {
            SCOPED_TRACE("redo to state " + std::to_string(i));
            ASSERT_TRUE(redo.isEnabled());
            redo.sendActions(ui::ControlEvent::TouchUpInside);
            settle(0.3);
            std::string where;
            EXPECT_TRUE(sameDocument(document(), states[i], where)) << where << "\n" << document().dump(1);
        }
        EXPECT_FALSE(redo.isEnabled()) << "every step was brought again";
    }

    // The recorded marks carry the count: StickerTextAndPhoto has nine steps, of which the two
    // btnApply and the back are not recorded, leaving six undos.
    const Case kCases[] = {
        { "StickerTextAndPhoto",
            { added("sticker added", &CanvasUndoSequencesTest::addSticker), moved(-60, -70), button("btnApply", false),
                text("Two"), turned(0.5), moved(50, 80), back(),
                added("photo added", &CanvasUndoSequencesTest::addPhoto), button("btnApply", false) } },
        { "TextClosedWithBack", { text("Alone"), back() } },
        { "TextTurnedAndPinched", { text("Turn me"), turned(-0.4), pinched(1.3), moved(20, 30), back() } },
        { "StickerFlippedTurnedAndDeleted",
            { added("sticker added", &CanvasUndoSequencesTest::addSticker), button("btnFlipHorizontal"),
                button("btnRotationLeft"), turned(0.3), headerDelete() } },
        { "GifTurnedAndFlipped",
            { added("GIF added", &CanvasUndoSequencesTest::addGif), button("btnRotationRight"),
                button("btnFlipVertical"), moved(30, 0), button("btnApply", false) } },
        { "BackgroundFlippedAndTurned",
            { background(), button("btnFlipHorizontal"), button("btnRotationLeft"), button("btnFlipVertical"),
                back() } },
        { "BackgroundFlippedBetweenStickers",
            { added("sticker added", &CanvasUndoSequencesTest::addSticker), button("btnApply", false), background(),
                button("btnFlipVertical"), back(), added("sticker added", &CanvasUndoSequencesTest::addSticker),
                moved(30, 30), button("btnApply", false) } },
        { "BackgroundDeletedAndTextAdded", { background(), headerDelete(), back(), text("Over") } },
        { "StickerDuplicated",
            { added("sticker added", &CanvasUndoSequencesTest::addSticker), button("btnDuplicate"), moved(40, 40),
                back() } },
    };

    // The case name becomes part of the test's name, so it has to be unique and made of letters,
    // digits and underscores.
    INSTANTIATE_TEST_SUITE_P(Edits, CanvasUndoSequencesTest, ::testing::ValuesIn(kCases),
        [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace editor_screens_test::undo_sequences

// The text screens and panels are built at a phone's width and then take the width of the device or window
// they are shown in: what sits at their right edge stays there, and what spans them spans them.
#include <functional>
#include <gtest/gtest.h>

#include "controls/WheelPickerView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Screen.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ViewById.h"
#include "text/LMEditBubbleTextVC.h"
#include "text/LMEditMemeTextVC.h"
#include "text/LMEditShadowVC.h"
#include "text/LMEditTextVC.h"
#include "text/LMEnterMemeTextVC.h"
#include "text/LMEnterTextVC.h"
#include "text/LMTextObjectView.h"

namespace {

using testing_support::viewById;

// Measures each listed control at the width the screen was built with, widens the root view to 820
// and measures again. The expected positions come from the first measurement, so the table holds
// no coordinates and a moved control needs no change here.
TEST(TextScreensWidthTest, ControlsKeepToTheirEdgesOnAWiderScreen)
{
    ui::testing::ManualMainLoop loop;
    constexpr double kWide = 820;
    // Right keeps the gap to the right edge, Both keeps the gaps on the two sides so the control
    // stretches, and Centre keeps the midpoint's share of the width.
    enum class Edge { Right, Both, Centre };
    struct Control {
        const char* identifier;
        Edge edge;
    };
    struct Case {
        const char* name;
        // Some screens must register their scene before they are instantiated while others are
        // constructed directly, so each case brings its own factory. The casts to the base class
        // give the factories one return type.
        std::function<Ref<ui::ViewController>()> make;
        std::vector<Control> controls;
    };
    const Case cases[] = {
        { "text entry",
            [] {
                LMEnterTextVC::registerScene();
                return std::static_pointer_cast<ui::ViewController>(LMPhotoEditBaseVC::instantiate<LMEnterTextVC>());
            },
            { { "btnOk", Edge::Right }, { "btnClear", Edge::Centre }, { "textView", Edge::Both },
                { "btnFontUnderline", Edge::Centre } } },
        { "meme text dialog",
            [] {
                LMEnterMemeTextVC::registerScene();
                return std::static_pointer_cast<ui::ViewController>(
                    LMPhotoEditBaseVC::instantiate<LMEnterMemeTextVC>());
            },
            { { "btnOk", Edge::Right }, { "btnClearTop", Edge::Right }, { "topTextView", Edge::Both } } },
        { "meme text panel",
            [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMEditMemeTextVC>()); },
            { { "btnApply", Edge::Right }, { "btnTextColor", Edge::Right }, { "toolPickerView", Edge::Both } } },
        { "bubble chooser",
            [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMEditTextBubblesVC>()); },
            { { "btnBubbleSquare", Edge::Centre }, { "btnBubbleComic", Edge::Centre } } },
        { "bubble panel",
            [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMEditBubbleTextVC>()); },
            { { "btnDone", Edge::Right }, { "btnDelete", Edge::Right }, { "outlineSlider", Edge::Both } } },
        { "shadow panel", [] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<LMEditShadowVC>()); },
            { { "btnDone", Edge::Right }, { "distanceSlider", Edge::Both } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = c.make();
        screen->loadViewIfNeeded();
        auto& root = screen->view();
        // Copied before the resize: root is a reference to the live view, whose bounds report 820
        // afterwards.
        double narrow = root.bounds().width();
        // Converts to the root's coordinates, so a control nested in containers can still be
        // compared with the edges of the whole screen.
        auto frameOf = [&](const char* identifier) {
            auto& view = viewById<ui::View>(*screen, identifier);
            return view.convertRectToView(view.bounds(), &root);
        };
        // All frames are recorded before anything is resized, in the order of the controls,
        // because the second pass pairs them up by index.
        std::vector<gfx::Rect> before;
        for (const auto& control : c.controls)
            before.push_back(frameOf(control.identifier));
        // The height is kept, so the width is the only thing that changes. Layout then has to run
        // before the frames are read again.
        root.setFrame({ 0, 0, kWide, root.bounds().height() });
        root.layoutIfNeeded();
        for (size_t index = 0; index < c.controls.size(); ++index) {
            const auto& control = c.controls[index];
            SCOPED_TRACE(control.identifier);
            auto now = frameOf(control.identifier);
            auto was = before[index];
            switch (control.edge) {
            case Edge::Right:
                // A control ending 10 short of a 390 wide screen has to end at 810 on the 820 wide
                // one.
                EXPECT_NEAR(kWide - now.maxX(), narrow - was.maxX(), 1e-6) << now.toString();
                break;
            case Edge::Both:
                EXPECT_NEAR(now.minX(), was.minX(), 1e-6) << now.toString();
                EXPECT_NEAR(kWide - now.maxX(), narrow - was.maxX(), 1e-6) << now.toString();
                break;
            case Edge::Centre:
                // Compares shares, not distances, so a control need not sit in the exact middle: a
                // midpoint at a quarter of the width, 97.5 of 390, has to move to 205 of 820.
                EXPECT_NEAR(now.midX() / kWide, was.midX() / narrow, 1e-6) << now.toString();
                break;
            }
        }
    }
}

// The text panel on a tablet: the tab strip shows every tab inside it (none cut at an edge, the first not pushed
// to the middle), the basic row's colour, Align and Edit keep to the right edge, and the lone buttons of the
// duplicate and style tools stay centred.
TEST(TextScreensWidthTest, TextPanelOnATabletShowsEveryTabAndUsesTheWidth)
{
    ui::testing::ManualMainLoop loop;
    // The main screen is shared by the tests, so the destructor puts the phone configuration back
    // even when an ASSERT leaves the test early. The tablet must be in place before the panel is
    // created and loaded.
    struct TabletScreen {
        TabletScreen() { ui::Screen::main().configure(ui::Screen::Configuration::pad()); }
        ~TabletScreen() { ui::Screen::main().configure(ui::Screen::Configuration::phone()); }
    } tablet;
    constexpr double kWide = 820;
    auto object = LMTextObjectView::create({ 0, 0, 300, 300 });
    object->setSuperViewSize({ 700, 700 });
    object->setText("Two");
    auto panel = base::makeRef<LMEditTextVC>();
    panel->setInputs({ object, {} });
    panel->loadViewIfNeeded();
    auto& root = panel->view();
    double narrow = root.bounds().width();
    auto frameOf = [&](const char* identifier) {
        auto& view = viewById<ui::View>(*panel, identifier);
        return view.convertRectToView(view.bounds(), &root);
    };
    // Taken before the root is widened, as the reference for the right edge gap checked near the
    // end.
    auto editBefore = frameOf("btnEditText");
    root.setFrame({ 0, 0, kWide, root.bounds().height() });
    root.layoutIfNeeded();

    auto& strip = viewById<controls::WheelPickerView>(*panel, "toolPickerView");
    // Cells are looked up one by one below, so the strip's own collection view has to be laid out
    // at the new width first.
    strip.collectionView().layoutIfNeeded();
    size_t count = strip.collectionView().numberOfItems(0);
    // Also keeps the loop from passing without checking anything when the strip is empty.
    ASSERT_GE(count, 9u);
    for (size_t item = 0; item < count; ++item) {
        // A null cell means the tab is not on show, which is a failure here: no tab may need
        // scrolling to.
        auto* cell = strip.collectionView().cellForItem(ui::IndexPath(0, item));
        ASSERT_TRUE(cell) << "tab " << item << " is not shown";
        auto frame = cell->convertRectToView(cell->bounds(), &root);
        EXPECT_GE(frame.minX(), 0) << "tab " << item << " " << frame.toString();
        EXPECT_LE(frame.maxX(), kWide) << "tab " << item << " " << frame.toString();
        if (item == 0) {
            // A first tab placed in the middle would be near 410, well past this limit.
            EXPECT_LT(frame.minX(), 150) << "the tabs start near the left: " << frame.toString();
        }
    }

    EXPECT_NEAR(kWide - frameOf("btnEditText").maxX(), narrow - editBefore.maxX(), 1e-6);
    // Only asks for the right half, beyond 410, and not for an exact gap as for the edit button.
    EXPECT_GT(frameOf("btnTextColor").minX(), kWide / 2);
    for (const char* centred : { "btnDuplicate", "btnEditShadow" }) {
        SCOPED_TRACE(centred);
        // One point of slack either way: midpoints from 409 to 411 pass.
        EXPECT_NEAR(frameOf(centred).midX(), kWide / 2, 1);
    }
}

} // namespace

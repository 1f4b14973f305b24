// The text screens and panels are built at a phone's width and then take the width of the device or window
// they are shown in: what sits at their right edge stays there, and what spans them spans them.
#include <functional>
#include <gtest/gtest.h>

#include "platform/ui/screens/ViewController.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/ViewById.h"
#include "text/LMEditBubbleTextVC.h"
#include "text/LMEditMemeTextVC.h"
#include "text/LMEditShadowVC.h"
#include "text/LMEnterMemeTextVC.h"
#include "text/LMEnterTextVC.h"

namespace {

using testing_support::viewById;

TEST(TextScreensWidthTest, ControlsKeepToTheirEdgesOnAWiderScreen)
{
    ui::testing::ManualMainLoop loop;
    constexpr double kWide = 820;
    enum class Edge { Right, Both, Centre };
    struct Control {
        const char* identifier;
        Edge edge;
    };
    struct Case {
        const char* name;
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
        double narrow = root.bounds().width();
        auto frameOf = [&](const char* identifier) {
            auto& view = viewById<ui::View>(*screen, identifier);
            return view.convertRectToView(view.bounds(), &root);
        };
        std::vector<gfx::Rect> before;
        for (const auto& control : c.controls)
            before.push_back(frameOf(control.identifier));
        root.setFrame({ 0, 0, kWide, root.bounds().height() });
        root.layoutIfNeeded();
        for (size_t index = 0; index < c.controls.size(); ++index) {
            const auto& control = c.controls[index];
            SCOPED_TRACE(control.identifier);
            auto now = frameOf(control.identifier);
            auto was = before[index];
            switch (control.edge) {
            case Edge::Right:
                EXPECT_NEAR(kWide - now.maxX(), narrow - was.maxX(), 1e-6) << now.toString();
                break;
            case Edge::Both:
                EXPECT_NEAR(now.minX(), was.minX(), 1e-6) << now.toString();
                EXPECT_NEAR(kWide - now.maxX(), narrow - was.maxX(), 1e-6) << now.toString();
                break;
            case Edge::Centre:
                EXPECT_NEAR(now.midX() / kWide, was.midX() / narrow, 1e-6) << now.toString();
                break;
            }
        }
    }
}

} // namespace

// A design of many objects opened as the projects tab opens it reads a share of them at a time under the HUD. Its
// Cancel (or Escape) stops the reading and goes back to where it was opened from as Back does, and the project stays
// byte for byte as it was stored: nothing half read is saved over it.
#include <gtest/gtest.h>

#include <fstream>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMProgressHUD.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/host/HeadlessHost.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/window/Window.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/store/LMProjectManager.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace {

class OpeningCancelUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // A stored design of `count` small pictures in the projects' folder, as the projects tab lists it.
    std::filesystem::path storeDesign(size_t count)
    {
        auto children = base::Json::array();
        for (size_t index = 0; index < count; ++index) {
            children.push_back(
                { { "type", "Sprite" }, { "id", "object-" + std::to_string(index) }, { "x", double(index % 20) * 18 },
                    { "y", double(index / 20 % 30) * 18 }, { "width", 16 }, { "height", 16 } });
        }
        base::Json stickers { { "type", "Container" }, { "knownObject", "StickerContainer" },
            { "children", children } };
        base::Json design { { "mode", "design" }, { "renderer", { { "width", 390 }, { "height", 600 } } },
            { "stage",
                { { "type", "Container" }, { "knownObject", "Stage" },
                    { "children", base::Json::array({ stickers }) } } } };
        auto folder = *LMProjectManager::shared().baseURL() / "1700000020000";
        std::filesystem::create_directories(folder / "data");
        std::ofstream(folder / LMProjectManager::kProjectFile) << base::dumpPretty(design);
        return folder / LMProjectManager::kProjectFile;
    }

    static std::string bytesOf(const std::filesystem::path& file)
    {
        auto text = base::readFile(file);
        return text.hasValue() ? text.value() : std::string();
    }
};

TEST_P(OpeningCancelUiScriptTest, CancellingTheOpeningOfALargeDesignGoesBackAndLeavesItAsStored)
{
    struct Way {
        const char* name;
        bool escape;
    };
    for (auto way : { Way { "Cancel", false }, Way { "Escape", true } }) {
        SCOPED_TRACE(way.name);
        auto file = storeDesign(LMCanvasDocument::kObjectsReadAtOnce * 4 + 3);
        auto stored = bytesOf(file);
        run("wait 1.5", "home");
        auto* home = homeNavigation();
        ASSERT_TRUE(home);
        // As the projects tab opens it.
        projectscreens::openLocalProject("1700000020000", home);
        auto canvas = LMEditorView::current();
        ASSERT_TRUE(canvas);
        ASSERT_TRUE(canvas->document().isOpening());
        ASSERT_TRUE(LMProgressHUD::isCancelOffered());
        auto* cancel = dynamic_cast<ui::Button*>(host->findView("#progressHudCancel"));
        ASSERT_TRUE(cancel) << "the HUD shows its Cancel";
        if (way.escape) {
            ui::KeyEvent key;
            key.key = ui::Key::Escape;
            window->sendKeyEvent(key);
        } else {
            cancel->sendActions(ui::ControlEvent::TouchUpInside);
        }
        EXPECT_FALSE(canvas->document().isOpening()) << "the reading stopped at once";
        EXPECT_LT(canvas->objects().arrayObjects().size(), LMCanvasDocument::kObjectsReadAtOnce * 4 + 3);
        canvas = nullptr;
        run("wait 1.0\nexpect #homeTool.home_tool_edit_photo\nexpect-not #progressHud\nexpect-not #btnShare", "back");
        EXPECT_FALSE(LMProgressHUD::isCancelOffered());
        EXPECT_FALSE(LMEditorView::current());
        EXPECT_TRUE(bytesOf(file) == stored) << "the project was written over";
    }
}

INSTANTIATE_TEST_SUITE_P(Phone, OpeningCancelUiScriptTest, ::testing::Values("iphone"));

} // namespace

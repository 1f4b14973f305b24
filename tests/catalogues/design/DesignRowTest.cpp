/*
 * Puts the row of design sizes on a plain screen inside a navigation controller and checks what
 * opening a size leaves on top of the stack. Catalogue entries go through openCanvasSize and typed
 * sizes through didSetCustomCanvasSize. An accepted size puts an LMEditMainVC on top, whose
 * canvasInputs carry the size and the design item; a refused one leaves no editor there. The row
 * has to be in the shown stack before a size is opened, which showRow takes care of.
 */
#include <gtest/gtest.h>

#include "catalogues/screens/CatalogueScreenGroups.h"
#include "catalogues/screens/LMDesignListCell.h"
#include "editor/screens/EditorScreens.h"
#include "editor/screens/LMEditMainVC.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AppData.h"
#include "tests/catalogues/design/DesignScreenTest.h"
#include "tests/platform/ui/screens/ScreenTestSupport.h"
#include "tests/support/TempHome.h"

namespace {

class DesignRowTest : public design_screens_test::DesignScreenTest {
protected:
    // The row with the catalogue, inside a screen at the root of a shown navigation controller.
    Ref<LMDesignListCell> showRow(const base::Json& catalogue)
    {
        // The list and the base address are emptied before loading, so what the row holds
        // afterwards comes from the given catalogue alone.
        auto row = LMDesignListCell::create();
        row->designList.clear();
        row->designBaseURL.reset();
        row->loadItems(catalogue);
        auto holder = make("home");
        showInNavigation(holder);
        holder->view().addSubview(row);
        finishAnimations();
        return row;
    }
};

// Each entry opens the editor on a design of its size with its design item, without thumbnail addresses
// when the catalogue has no base; an entry without a usable size gets the "Sorry" alert instead of a canvas.
TEST_F(DesignRowTest, AnEntryOpensTheEditorAtItsSizeOrIsRefused)
{
    base::Json story = { { "Name", "Story" }, { "Thumb", "story" }, { "Width", 1080 }, { "Height", 1920 } };
    // This entry has no "Height" and so no usable size.
    base::Json noHeight = { { "Name", "Tall" }, { "Thumb", "tall" }, { "Width", 1080 } };
    auto catalogue = [&](bool withBase) {
        base::Json designs = { { "Path", "designs" }, { "items", base::Json::array({ story, noHeight }) } };
        base::Json json = { { "DesignTemplates", designs } };
        if (withBase)
            json["CDNPath"] = "https://cdn.example.com/content";
        return json;
    };
    // The expected base path joins the catalogue's CDNPath and the group's Path: ".../content" and
    // "designs" give ".../content/designs/". The icon address then adds the entry's Thumb,
    // "story".
    auto withBasePath = story;
    withBasePath["basePath"] = "https://cdn.example.com/content/designs/";
    struct Case {
        const char* name;
        bool withBase;
        size_t entry;
        std::optional<base::Json> designItem;
    };
    const Case cases[] = {
        { "with a base address", true, 0,
            base::Json { { "key", "Story" }, { "name", "Story" },
                { "icon", "https://cdn.example.com/content/designs/story" }, { "item", withBasePath } } },
        { "without a base address", false, 0,
            base::Json { { "key", "Story" }, { "name", "Story" }, { "item", story } } },
        { "without a height", true, 1, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = showRow(catalogue(c.withBase));
        // The entry without a height is still listed; it is refused only when it is opened.
        ASSERT_EQ(row->designList.size(), 2u);
        row->openCanvasSize(c.entry);
        finishAnimations();
        auto* editor = dynamic_cast<LMEditMainVC*>(navigation->topViewController());
        // An empty designItem marks the refused case. Its alert is dismissed before the next case
        // shows a new navigation controller.
        if (!c.designItem) {
            EXPECT_FALSE(editor);
            dismissRefusal();
            continue;
        }
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->canvasInputs.mEditMode, shell::LM_MODE::_DESIGN);
        EXPECT_EQ(editor->canvasInputs.canvasSize, (gfx::Size { 1080, 1920 }));
        EXPECT_EQ(editor->canvasInputs.designItem, c.designItem);
    }
}

TEST_F(DesignRowTest, ACustomSizeOpensOnlyWhenBothSidesArePositive)
{
    auto row = showRow(base::Json::object());
    EXPECT_TRUE(row->designList.empty());
    struct Case {
        const char* name;
        gfx::Size entered;
        bool opens;
    };
    const Case cases[] = {
        { "no width", { 0, 600 }, false },
        { "a negative height", { 800, -1 }, false },
        { "a size", { 800, 600 }, true },
    };
    // One row and one stack serve all the cases, so the accepted size must stay last: an editor
    // left on top would make a later refusal look like an opening.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        row->didSetCustomCanvasSize(c.entered);
        auto* editor = dynamic_cast<LMEditMainVC*>(navigation->topViewController());
        EXPECT_EQ(bool(editor), c.opens);
        if (editor) {
            EXPECT_EQ(editor->canvasInputs.designItem, shell::AppData::customCanvasSize(true, 800, 600));
        }
    }
}

} // namespace

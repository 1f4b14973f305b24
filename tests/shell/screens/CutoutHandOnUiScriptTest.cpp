// A cut-out made from the editor through the image wizard comes back to the canvas and the design is kept: a heading
// typed first, then the Cutouts tool, a picture of the chooser's "Birthday & Party" row, and the wizard's Shape (a
// shape, OK) or Cut Out (Custom, a stroke, OK). The cut-out screen hands its picture to the wizard, which takes the
// screen off the stack while it is still finishing; the app must go on, and Back stores a project whose document
// holds the heading and the cut-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/screens/AppScreens.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMImageObjectView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/screens/Storyboard.h"
#include "projects/store/LMProjectManager.h"
#include "services/screens/LMBackgroundCategoryCell.h"
#include "shell/AppData.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/ViewById.h"
#include "text/LMTextObjectView.h"

namespace {

using testing_support::viewById;

class CutoutHandOnUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // Every screen as the program registers them: the chooser's rows come from the content inside the app.
    CutoutHandOnUiScriptTest()
    {
        ui::Storyboard::removeAll();
        appScreens = registerAppScreens();
        m_introShown = shell::AppData::shared().isDisplayedCutoutIntro();
    }
    ~CutoutHandOnUiScriptTest() override
    {
        shell::AppData::shared().setDisplayedCutoutIntro(m_introShown);
        appScreens.clear();
    }

    // The centre of the first picture of the shown chooser's "Birthday & Party" row, scrolled into view.
    std::string birthdayPicture()
    {
        std::string centre;
        loop.runUntil(
            [&] {
                auto* table = dynamic_cast<ui::TableView*>(host->findView("#tblBGCategories"));
                for (size_t section = 0; table && section < table->numberOfSections(); ++section) {
                    for (size_t row = 0; row < table->numberOfRows(section); ++row) {
                        table->scrollToRow({ section, row }, ui::TableViewScrollPosition::Middle, false);
                        table->layoutIfNeeded();
                        auto* cell = dynamic_cast<LMBackgroundCategoryCell*>(table->cellForRow({ section, row }));
                        if (!cell || !cell->assetCategory || cell->assetCategory->name != "Birthday & Party")
                            continue;
                        auto& strip = viewById<ui::CollectionView>(*cell, "itemCollectionView");
                        strip.layoutIfNeeded();
                        if (auto* first = strip.cellForItem({ 0, 0 }))
                            centre = at(host->centerOf(*first));
                        return !centre.empty();
                    }
                }
                return false;
            },
            60);
        EXPECT_FALSE(centre.empty()) << "the chooser shows the Birthday & Party row";
        return centre.empty() ? "0 0" : centre;
    }

    static std::vector<std::string> storedProjects()
    {
        auto listed = LMProjectManager::shared().listProjects();
        return listed ? *listed : std::vector<std::string> {};
    }

    // The records of the objects of the one project stored since `before`, back to front.
    static std::vector<base::Json> newProjectRecords(const std::vector<std::string>& before)
    {
        std::vector<std::string> added;
        for (const auto& id : storedProjects()) {
            if (std::find(before.begin(), before.end(), id) == before.end())
                added.push_back(id);
        }
        const auto& folder = LMProjectManager::shared().baseURL();
        EXPECT_TRUE(added.size() == 1 && folder) << "one project is stored";
        if (added.size() != 1 || !folder)
            return {};
        auto bytes = base::readFile(*folder / added.front() / LMProjectManager::kProjectFile);
        if (!bytes.hasValue())
            return {};
        auto document = base::Json::parse(bytes.value(), nullptr, false);
        if (!document.is_object())
            return {};
        for (const auto& child : document["stage"].value("children", base::Json::array())) {
            if (child.is_object() && child.value("knownObject", "") == "StickerContainer") {
                auto records = child.value("children", base::Json::array());
                return { records.begin(), records.end() };
            }
        }
        return {};
    }

    base::HookRegistrations appScreens;
    bool m_introShown { false };
};

TEST_P(CutoutHandOnUiScriptTest, ACutOutThroughTheWizardJoinsTheHeadingInTheStoredProject)
{
    struct Case {
        const char* name;
        // From the wizard's tiles to the cut-out screen's OK.
        const char* cutout;
    };
    const Case cases[] = {
        { "shape",
            "tap #wizardShape\ntap #wizardNext\nwait 1.0\ntap #shape_1\nwait 1.0\nscreenshot "
            "hand-on-shape\ntap #shapeOK\nwait 1.0\n" },
        { "painted",
            "tap #wizardCutout\ntap #wizardNext\nwait 1.0\ntap #cutoutCustom\ntap #cutoutNext\nwait "
            "1.0\ndrag #cutoutDrawingBoard by 100 0\nwait 0.5\nscreenshot hand-on-painted\ntap "
            "#cutoutOK\nwait 1.0\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = storedProjects();
        // As for a new user, the Cutouts tool shows its intro first.
        shell::AppData::shared().setDisplayedCutoutIntro(false);
        run(blankSquareCanvas() + R"(
tap #tool_Text
wait 0.4
tap #btnAddHeading
wait 0.4
type "Party time"
tap #btnOk
wait 0.4
tap #btnEditBack
wait 0.5
tap #tool_Cutouts
wait 1.0
tap #cutoutIntroSelectPhoto
wait 1.5
expect #tblBGCategories
screenshot hand-on-chooser
)",
            c.name);
        run("tap " + birthdayPicture() + "\nwait 2.0\nexpect #wizardNext\n" + c.cutout
                + "expect-not #wizardNext\nscreenshot hand-on-" + c.name + "-canvas",
            c.name);
        auto canvas = LMEditorView::current();
        ASSERT_TRUE(canvas);
        const auto& objects = canvas->objects().arrayObjects();
        ASSERT_EQ(objects.size(), 2u) << "the heading and the cut-out";
        EXPECT_TRUE(std::dynamic_pointer_cast<LMTextObjectView>(objects[0]));
        auto cutout = std::dynamic_pointer_cast<LMImageObjectView>(objects[1]);
        ASSERT_TRUE(cutout && cutout->image());
        auto size = cutout->image()->pixelSize();
        EXPECT_EQ(cutout->image()->pixelAt(0, 0).a, 0) << "a corner outside the cut-out is see-through";
        EXPECT_EQ(cutout->image()->pixelAt(size.width / 2, size.height / 2).a, 255);

        // The placed cut-out's panel closed, as a person does before Back shows again.
        run("tap \"Done\"\nwait 0.5\ntap #btnBack\nsettle\nwait 1.0", c.name);
        if (host->findView("Got it"))
            run("tap \"Got it\"\nwait 0.5", c.name);
        ASSERT_FALSE(editor()) << "Back leaves the editing screen";
        auto records = newProjectRecords(before);
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].value("type", ""), "Text");
        EXPECT_NE(records[0].dump().find("Party time"), std::string::npos) << records[0].dump().substr(0, 400);
        EXPECT_EQ(records[1].value("type", ""), "Sprite");
    }
}

// Escape on the screen that asks how to cut out (Custom, Auto, Face) goes back as its Back does.
TEST_P(CutoutHandOnUiScriptTest, EscapeOnTheCutOutMethodScreenGoesBack)
{
    shell::AppData::shared().setDisplayedCutoutIntro(true);
    run(blankSquareCanvas() + "tap #tool_Cutouts\nwait 1.5\nexpect #tblBGCategories\n", "chooser");
    run("tap " + birthdayPicture()
            + "\nwait 2.0\ntap #wizardCutout\ntap #wizardNext\nwait 1.0\nexpect #cutoutNext\nexpect #cutoutCustom\n",
        "method");
    run("key escape\nwait 1.0\nexpect-not #cutoutNext\nexpect #wizardNext\n", "escape");
}

INSTANTIATE_TEST_SUITE_P(Devices, CutoutHandOnUiScriptTest, ::testing::Values("iphone", "ipad"));

} // namespace

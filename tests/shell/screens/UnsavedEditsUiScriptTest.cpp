// Work a person leaves the editing screen with is stored, whatever the one change was and however the screen is
// left: a GIF sticker added to a blank canvas, then Back or the window's close; each kind of change to a stored
// project opened again from the projects tab; a collage left by Escape; an edge swipe, which leaves nothing. The
// stored documents are read back.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogues/screens/LMGraphicCategoryCell.h"
#include "catalogues/screens/LMGraphicCategoryListVC.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMObjectView.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "editor/collage/MaskView.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/window/Application.h"
#include "projects/store/LMProjectManager.h"
#include "services/screens/LMFeaturedGifListCell.h"
#include "services/screens/OnlineMediaScreens.h"
#include "shell/AppDelegate.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/UiScriptRoads.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

// The records of a stored project's objects, back to front.
using Records = std::vector<base::Json>;

class UnsavedEditsUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    static std::vector<std::string> storedProjects()
    {
        auto listed = LMProjectManager::shared().listProjects();
        return listed ? *listed : std::vector<std::string> {};
    }
    // The object records of the project's sticker container; none when its document cannot be read.
    static std::optional<Records> storedRecords(const std::string& projectId)
    {
        const auto& folder = LMProjectManager::shared().baseURL();
        if (!folder)
            return std::nullopt;
        auto bytes = base::readFile(*folder / projectId / LMProjectManager::kProjectFile);
        if (!bytes.hasValue())
            return std::nullopt;
        auto document = base::Json::parse(bytes.value(), nullptr, false);
        if (!document.is_object() || !document.contains("stage"))
            return std::nullopt;
        for (const auto& child : document["stage"].value("children", base::Json::array())) {
            if (!child.is_object() || child.value("knownObject", "") != "StickerContainer")
                continue;
            auto records = child.value("children", base::Json::array());
            return Records(records.begin(), records.end());
        }
        return Records {};
    }
    static std::vector<std::string> typesOf(const Records& records)
    {
        std::vector<std::string> types;
        for (const auto& record : records)
            types.push_back(record.value("type", ""));
        return types;
    }
    static std::vector<std::string> idsOf(const Records& records)
    {
        std::vector<std::string> ids;
        for (const auto& record : records)
            ids.push_back(record.value("id", ""));
        return ids;
    }

    // The centre of the first item of the sticker catalogue's Featured GIFs row, or of its first still
    // sticker category's (the Stickers tool open).
    std::string featuredGif()
    {
        auto* catalogue = shownStickerCatalogue();
        EXPECT_TRUE(catalogue);
        if (!catalogue)
            return "0 0";
        auto& table = viewById<ui::TableView>(*catalogue, "tblCategories");
        table.scrollToRow({ 2, 0 }, ui::TableViewScrollPosition::Top, false);
        table.layoutIfNeeded();
        auto* row = dynamic_cast<LMFeaturedGifListCell*>(table.cellForRow({ 2, 0 }));
        EXPECT_TRUE(row && row->itemCollectionView) << "the Featured GIFs row leads the catalogue";
        return row && row->itemCollectionView ? at(itemCentre(*row->itemCollectionView, 0)) : "0 0";
    }
    std::string stillSticker(size_t item)
    {
        auto* catalogue = shownStickerCatalogue();
        EXPECT_TRUE(catalogue);
        auto* row = catalogue ? stickerCategoryRow(*catalogue) : nullptr;
        EXPECT_TRUE(row);
        auto strip = row ? row->itemCollectionView : nullptr;
        return strip ? at(itemCentre(*strip, item)) : "0 0";
    }
    // A sticker of the catalogue (a target of the open Stickers tool) on the canvas, its panel closed.
    std::string stickerAdded(const std::function<std::string()>& item)
    {
        run(testing_support::roads::stickersTool(), "stickers");
        return "\ntap " + item() + "\nwait 1.5\nsettle\n";
    }
    // An object's panel closed with the header's chevron, as a person does before Back shows again.
    void panelClosed()
    {
        if (host->findView("#btnEditBack"))
            run("tap #btnEditBack\nwait 0.5", "panel-closed");
    }
    // Back from the canvas, and the first save's notice closed when it shows.
    void back(const char* name)
    {
        panelClosed();
        run("tap #btnBack\nsettle\nwait 1.0", name);
        if (host->findView("Got it"))
            run("tap \"Got it\"\nwait 0.5", "notice");
        ASSERT_FALSE(editor()) << name << ": Back leaves the editing screen";
    }
    // A stored project of two stickers apart, the second above the first, made from a blank canvas; its id.
    std::string storedProjectOfTwoStickers()
    {
        run(blankSquareCanvas(), "blank");
        run(stickerAdded([&] { return stillSticker(0); }), "first");
        panelClosed();
        auto canvas = LMEditorView::current();
        EXPECT_TRUE(canvas && objectAt(*canvas, 0));
        if (!canvas || !objectAt(*canvas, 0))
            return {};
        // Apart, so a tap reaches either: a sticker moves once it is selected.
        auto first = at(host->centerOf(*objectAt(*canvas, 0)));
        run("tap " + first + "\nwait 0.5\ndrag " + first + " by -90 -90 0.4\nwait 0.5", "apart");
        panelClosed();
        run(stickerAdded([&] { return stillSticker(1); }), "second");
        back("stored");
        auto projects = storedProjects();
        EXPECT_EQ(projects.size(), 1u);
        return projects.size() == 1u ? projects[0] : std::string();
    }
    struct Kind {
        const char* name;
        std::function<std::string(LMEditorView&)> change;
        std::function<void(const Records& before, const Records& after)> holds;
    };
    // Each change made alone to the project opened again from the projects tab, then Back: the project's
    // document holds it.
    void eachStored(const std::string& project, const std::vector<Kind>& kinds, const std::string& screenshots)
    {
        for (size_t index = 0; index < kinds.size(); ++index) {
            const auto& kind = kinds[index];
            SCOPED_TRACE(kind.name);
            auto before = storedRecords(project);
            ASSERT_TRUE(before && before->size() >= 2u);
            auto opened = reopenFirstProject("wait 1.0\nexpect #btnShare", "reopen");
            ASSERT_TRUE(opened);
            run(kind.change(*opened) + "screenshot " + screenshots + std::to_string(index), kind.name);
            back(kind.name);
            EXPECT_EQ(storedProjects(), std::vector { project }) << "the change went into the project it was made to";
            auto after = storedRecords(project);
            ASSERT_TRUE(after);
            kind.holds(*before, *after);
        }
    }
    std::string tapOn(LMEditorView& on, size_t place)
    {
        auto* object = objectAt(on, place);
        EXPECT_TRUE(object) << "object " << place;
        return object ? "tap " + at(host->centerOf(*object)) + "\nwait 0.8\n" : std::string();
    }
    static size_t top(LMEditorView& on) { return on.objects().arrayObjects().size() - 1; }
    // The object menu of the topmost object, and one of its rows.
    std::string fromMenu(LMEditorView& on, const char* row)
    {
        return "longpress " + at(host->centerOf(*objectAt(on, top(on)))) + " 0.8\nwait 0.5\ntap #" + row
            + "\nwait 0.5\n";
    }
    // The canvas object whose view lies back to front at that place.
    static LMObjectView* objectAt(LMEditorView& canvas, size_t place)
    {
        std::vector<LMObjectView*> objects;
        for (const auto& view : canvas.imgView()->subviews()) {
            if (auto* object = dynamic_cast<LMObjectView*>(view.get()))
                objects.push_back(object);
        }
        return place < objects.size() ? objects[place] : nullptr;
    }
};

// With the sticker catalogue's Featured GIFs row.
class StickerEditsUiScriptTest : public UnsavedEditsUiScriptTest {
protected:
    StickerEditsUiScriptTest() { registerOnlineMediaScreens(); }
};

// A GIF sticker of the catalogue, alone on a blank canvas, is stored by Back. Before, no project was made.
TEST_P(StickerEditsUiScriptTest, AGifStickerAsTheOnlyEditIsStoredByBack)
{
    run(blankSquareCanvas(), "blank");
    run(stickerAdded([&] { return featuredGif(); }) + "screenshot 01-gif-sticker", "gif");
    ASSERT_EQ(LMEditorView::current()->objects().arrayObjects().size(), 1u);
    back("back");
    auto projects = storedProjects();
    ASSERT_EQ(projects.size(), 1u) << "Back made a project of the canvas";
    auto records = storedRecords(projects[0]);
    ASSERT_TRUE(records);
    EXPECT_EQ(typesOf(*records), std::vector<std::string> { "GIF" });
}

// Closing the window stores it as Back does.
TEST_P(StickerEditsUiScriptTest, AGifStickerAsTheOnlyEditIsStoredByTheWindowClose)
{
    // The program's delegate hears the close.
    ui::Application::shared().setDelegate(base::makeRef<shell::AppDelegate>());
    run(blankSquareCanvas(), "blank");
    run(stickerAdded([&] { return featuredGif(); }), "gif");
    run("close", "close");
    auto projects = storedProjects();
    ASSERT_EQ(projects.size(), 1u) << "the close made a project of the canvas";
    auto records = storedRecords(projects[0]);
    ASSERT_TRUE(records);
    EXPECT_EQ(typesOf(*records), std::vector<std::string> { "GIF" });
}

// Each change of an object's own panel, alone, to a stored project of two stickers is stored by Back.
TEST_P(StickerEditsUiScriptTest, EachChangeOfAnObjectPanelAloneIsStoredByBack)
{
    auto project = storedProjectOfTwoStickers();
    ASSERT_FALSE(project.empty());
    auto moved = [](const Records& before, const Records& after) {
        ASSERT_EQ(idsOf(after), idsOf(before));
        EXPECT_NE(after.back().value("x", 0.0), before.back().value("x", 0.0));
    };
    eachStored(project,
        {
            { "moved",
                [&](LMEditorView& on) {
                    return tapOn(on, top(on)) + "drag " + at(host->centerOf(*objectAt(on, top(on))))
                        + " by 40 30 0.4\nwait 0.5\n";
                },
                moved },
            { "nudged",
                [&](LMEditorView& on) {
                    return tapOn(on, top(on)) + "tap \"FLIP\"\nwait 0.4\ntap \"NUDGE\"\nwait 0.4\ntap #btnMoveRight\n";
                },
                moved },
            { "flipped",
                [&](LMEditorView& on) {
                    return tapOn(on, top(on)) + "tap \"FLIP\"\nwait 0.4\ntap #btnFlipHorizontal\n";
                },
                [](const Records& before, const Records& after) {
                    ASSERT_EQ(idsOf(after), idsOf(before));
                    EXPECT_NE(
                        after.back().value("flipHorizontal", false), before.back().value("flipHorizontal", false));
                } },
            { "sent to the back",
                [&](LMEditorView& on) { return tapOn(on, top(on)) + "tap \"LAYER\"\nwait 0.4\ntap #btnSendBack\n"; },
                [](const Records& before, const Records& after) {
                    ASSERT_EQ(after.size(), before.size());
                    EXPECT_EQ(after.front().value("id", ""), before.back().value("id", ""));
                } },
            { "brought to the front",
                [&](LMEditorView& on) { return tapOn(on, 0) + "tap \"LAYER\"\nwait 0.4\ntap #btnBringFront\n"; },
                [](const Records& before, const Records& after) {
                    ASSERT_EQ(after.size(), before.size());
                    EXPECT_EQ(after.back().value("id", ""), before.front().value("id", ""));
                } },
        },
        "1");
}

// Each addition and each row of the object menu, alone, to a stored project of two stickers is stored by Back.
TEST_P(StickerEditsUiScriptTest, EachAdditionAndMenuChangeAloneIsStoredByBack)
{
    auto project = storedProjectOfTwoStickers();
    ASSERT_FALSE(project.empty());
    auto oneMore = [](const Records& before, const Records& after) { EXPECT_EQ(after.size(), before.size() + 1); };
    eachStored(project,
        {
            { "duplicated",
                [&](LMEditorView& on) {
                    return tapOn(on, top(on))
                        + "tap \"FLIP\"\nwait 0.4\ntap \"DUPLICATE\"\nwait 0.4\ntap #btnDuplicate\n";
                },
                oneMore },
            { "copied from the object menu", [&](LMEditorView& on) { return fromMenu(on, "btnObjectDuplicate"); },
                oneMore },
            { "sent to the back from the object menu",
                [&](LMEditorView& on) { return fromMenu(on, "viewObjectSendBack"); },
                [](const Records& before, const Records& after) {
                    ASSERT_EQ(after.size(), before.size());
                    EXPECT_EQ(after.front().value("id", ""), before.back().value("id", ""));
                } },
            { "a GIF sticker added", [&](LMEditorView&) { return stickerAdded([&] { return featuredGif(); }); },
                [](const Records& before, const Records& after) {
                    ASSERT_EQ(after.size(), before.size() + 1);
                    EXPECT_EQ(after.back().value("type", ""), "GIF");
                } },
            { "locked from the object menu", [&](LMEditorView& on) { return fromMenu(on, "btnObjectLock"); },
                [](const Records& before, const Records& after) {
                    ASSERT_EQ(idsOf(after), idsOf(before));
                    EXPECT_TRUE(after.back().value("locked", false));
                } },
        },
        "2");
}

// Escape on a collage of four photos goes the way Back goes: the collage is stored and the editor closes. Before,
// the collage list came back and the photos were gone.
TEST_P(UnsavedEditsUiScriptTest, EscapeOnAFilledCollageStoresItAsBackDoes)
{
    std::vector<std::filesystem::path> photos;
    for (const char* name : { "one.png", "two.png", "three.png", "four.png" })
        photos.push_back(addPhoto(name, 600, 400));
    run("wait 1.5\ntap #homeTool.home_tool_collage_maker\nwait 1.5\nexpect #tblCollageCategories", "collages");
    auto& table = *dynamic_cast<ui::TableView*>(host->findView("#tblCollageCategories"));
    table.layoutIfNeeded();
    auto* row = table.cellForRow({ 0, 0 });
    ASSERT_TRUE(row);
    // The grid of four cells.
    run("tap " + at(itemCentre(viewById<ui::CollectionView>(*row, "itemCollectionView"), 2)) + "\nwait 1.5", "layout");
    auto canvas = LMEditorView::current();
    auto* collage = canvas ? LMEditorViewCollage::collageViewOf(*canvas) : nullptr;
    ASSERT_TRUE(collage && collage->arrayMaskViews().size() == 4u);
    for (size_t i = 0; i < 4; ++i) {
        run("tap " + at(host->centerOf(*collage->arrayMaskViews()[i])) + "\nwait 0.5", "cell");
        run(testing_support::roads::addPicked(pickerCell(photos[i])), "pick");
        ASSERT_TRUE(collage->arrayMaskViews()[i]->image()) << "cell " << i;
    }
    run("tap \"Done\"\nwait 0.5\nscreenshot 21-collage-filled", "filled");
    ASSERT_TRUE(storedProjects().empty());

    // The first Escape closes the cell's panel as its chevron does, the next leaves as Back.
    run("key escape\nwait 0.5\nexpect #btnBack\nscreenshot 22-collage-panel-closed\nkey escape\nsettle\nwait 1.0\n"
        "screenshot 23-after-escape",
        "escape");
    EXPECT_FALSE(editor()) << "the editor closed";
    EXPECT_FALSE(host->findView("#tblCollageCategories")) << "as Back does, to the home";
    EXPECT_EQ(storedProjects().size(), 1u) << "the collage was stored";
}

// A drag from the window's left edge, which goes back on other screens, leaves the editing screen where it is: it
// popped the screen and the canvas with it.
TEST_P(UnsavedEditsUiScriptTest, AnEdgeSwipeDoesNotDropTheCanvas)
{
    run(blankSquareCanvas() + R"(
tap #tool_Text
wait 0.4
tap #btnAddHeading
wait 0.4
type "Kept"
tap #btnOk
wait 0.4
)",
        "text");
    panelClosed();
    run("drag 3 420 by 300 0 0.3\nwait 1.0\nsettle\nexpect #btnShare", "swipe");
    back("back");
    EXPECT_EQ(storedProjects().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Phone, StickerEditsUiScriptTest, ::testing::Values("iphone"));
INSTANTIATE_TEST_SUITE_P(Phone, UnsavedEditsUiScriptTest, ::testing::Values("iphone"));

} // namespace

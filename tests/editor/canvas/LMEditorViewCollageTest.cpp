/*
 * Runs the collage canvas through its public calls and through simulated touches, and checks the
 * outcome on the CollageView it hosts and on what the test host recorded. Most tests build an
 * unsaved canvas from a layout dictionary; others write a project folder first and open it, so
 * that reading a stored layout is covered too. Cells are addressed by their index in
 * arrayMaskViews, so the expectations rest on cells following the order of the shapes in the SVG.
 * Photos are compared by reference, which shows that a particular image moved, stayed or was
 * replaced.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMProgressHUD.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMCanvasCollage.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/base/FileSystem.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "tests/support/FakeWebService.h"

namespace editor_canvas_test {
namespace {

    // A missing fixture marks the test as failed but does not stop it: the caller goes on with an
    // empty string as the layout's bytes.
    std::string fixtureSvg(const std::string& name)
    {
        auto text = base::readFile(testing_support::fixturePath("editor/collage/" + name));
        EXPECT_TRUE(text.hasValue()) << name;
        return text.hasValue() ? text.value() : std::string();
    }

    // The layout's bytes travel in SVG_DATA itself, and the tests that use this dictionary serve
    // nothing at its src. The overlay argument becomes HasBackground, which decides whether the
    // canvas shows a layout picture above the cells.
    base::Json collageInfo(const std::string& svg, bool overlay = false)
    {
        return base::Json { { "SVG_DATA", svg }, { "SVG_EDIT_LAYOUT", true }, { "HasBackground", overlay },
            { "src", "https://cdn.orvane.com/collages/grid/collage001.svg" } };
    }

    class LMEditorViewCollageTest : public CanvasTest {
    protected:
        // inputs() is copied, changed and handed back before setupEditor, because the setup builds
        // the collage from the mode and the dictionary found there.
        Ref<LMEditorView> collageCanvas(const base::Json& information)
        {
            auto canvas = makeCanvas();
            auto inputs = canvas->inputs();
            inputs.mEditMode = shell::LM_MODE::_COLLAGE;
            inputs.dicCollageInfo = information;
            canvas->setInputs(inputs);
            canvas->setupEditor();
            // Callers read the cells straight after this returns, without running a frame, so
            // pending layout is carried out here. A canvas without a collage view is passed on as
            // it is, and the null check is left to the test.
            if (auto* collage = LMEditorViewCollage::collageViewOf(*canvas))
                collage->layoutIfNeeded();
            return canvas;
        }
    };

    TEST_F(LMEditorViewCollageTest, SetUpPutsTheLayoutBeneathThePhotoArea)
    {
        auto canvas = collageCanvas(collageInfo(fixtureSvg("three-cells.svg")));
        auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
        ASSERT_NE(collage, nullptr);
        // The front of subviews is the bottom of the stack, so photos, stickers and the layout
        // picture all come above the collage.
        EXPECT_EQ(canvas->imgView()->subviews().front().get(), collage);
        EXPECT_EQ(collage->arrayMaskViews().size(), 3u);
        // The canvas takes the layout's aspect (300 x 200).
        EXPECT_NEAR(collage->bounds().width() / collage->bounds().height(), 1.5, 1e-6);
        EXPECT_TRUE(shell::AppData::shared().isEditableLayoutCollage());
        ASSERT_TRUE(canvas->collage().btnDelete());
        EXPECT_TRUE(canvas->collage().btnDelete()->isHidden());
        auto deletePicture = canvas->collage().btnDelete()->currentImage();
        ASSERT_TRUE(deletePicture) << "the bundle's delete button picture";
        EXPECT_EQ(deletePicture->size(), gfx::Size(80, 35));
        EXPECT_FALSE(canvas->collage().collageOverlayImageView());

        auto overlaid = collageCanvas(collageInfo(fixtureSvg("three-cells.svg"), true));
        ASSERT_TRUE(overlaid->collage().collageOverlayImageView());
        auto& subviews = overlaid->imgView()->subviews();
        // The distance from begin() is the view's place in the stack. Place 0 belongs to the
        // collage, so any greater value puts the layout picture above it.
        auto overlayAt = std::find(subviews.begin(), subviews.end(), overlaid->collage().collageOverlayImageView());
        ASSERT_NE(overlayAt, subviews.end());
        EXPECT_GT(overlayAt - subviews.begin(), 0) << "the layout picture lies over the cells";
    }

    TEST_F(LMEditorViewCollageTest, ALayoutChangeKeepsThePhotosInCellOrder)
    {
        auto canvas = collageCanvas(collageInfo(fixtureSvg("three-cells.svg")));
        auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
        std::vector<Ref<gfx::Image>> photos;
        // Each cell gets an image object and an address of its own, so the checks after the change
        // can tell which photo ended up where and whether its address went with it.
        for (int i = 0; i < 3; ++i) {
            photos.push_back(makeImage(40 + i, 30));
            collage->arrayMaskViews()[i]->setImage(photos.back(), "u" + std::to_string(i), true);
        }
        // Spacing starts away from zero so that the check for 0 further down proves the layout
        // change resets it.
        collage->setSpacingValue(0.5);
        // Two 100 x 100 cells side by side take the place of three, so photos 0 and 1 find a cell
        // at their old index and photo 2 has none left.
        const std::string twoCells
            = "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'><g>"
              "<rect width='100' height='100'/><rect x='100' width='100' height='100'/></g></svg>";
        LMEditorViewCollage::changeCollageLayout(*canvas, collageInfo(twoCells, true));
        // The rest of the test reads through the pointer taken before the change, so it must stop
        // here if another view has taken its place.
        ASSERT_EQ(LMEditorViewCollage::collageViewOf(*canvas), collage) << "the collage view is kept";
        ASSERT_EQ(collage->arrayMaskViews().size(), 2u);
        EXPECT_EQ(collage->arrayMaskViews()[0]->image(), photos[0]);
        EXPECT_EQ(collage->arrayMaskViews()[1]->image(), photos[1]);
        EXPECT_EQ(collage->arrayMaskViews()[1]->imageWebUrl(), "u1");
        EXPECT_EQ(collage->spacingValue(), 0);
        EXPECT_TRUE(canvas->collage().collageOverlayImageView());
        // Back to a layout without an overlay drops it; information without bytes changes nothing.
        LMEditorViewCollage::changeCollageLayout(*canvas, collageInfo(twoCells, false));
        EXPECT_FALSE(canvas->collage().collageOverlayImageView());
        LMEditorViewCollage::changeCollageLayout(*canvas, base::Json { { "src", "x" } });
        EXPECT_EQ(collage->arrayMaskViews().size(), 2u);
    }

    TEST_F(LMEditorViewCollageTest, TheSelectedCellOpensItsPanelAndItsPhotoCanBeDeleted)
    {
        auto canvas = collageCanvas(collageInfo(fixtureSvg("three-cells.svg")));
        auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
        // Holding a reference of its own keeps the cell alive for the checks after the deletion.
        // The photo is set before the selection so that there is something to delete.
        auto cell = collage->arrayMaskViews()[1];
        cell->setImage(makeImage(50, 50), std::nullopt, true);
        collage->selectCell(cell);
        ASSERT_FALSE(m_host->panels.empty());
        EXPECT_EQ(m_host->panels.back().editMode, LM_ImageEdit_Mode::_COLLAGE_MASK);
        EXPECT_EQ(m_host->panels.back().editObject, cell.get());
        EXPECT_EQ(canvas->objects().activeObjectView(), cell);
        collage->maskViewWillShowDeleteButton(*cell);
        EXPECT_FALSE(canvas->collage().btnDelete()->isHidden());
        // deleteSpotMask is given only the canvas. Which cell it empties follows from the state
        // left by selectCell and maskViewWillShowDeleteButton, so those calls have to come first.
        LMEditorViewCollage::deleteSpotMask(*canvas);
        EXPECT_EQ(cell->image(), nullptr);
        EXPECT_TRUE(canvas->collage().btnDelete()->isHidden());
        // Deselecting everything on the canvas clears the cell selection too.
        canvas->deselectAll();
        EXPECT_EQ(collage->selectedMaskView(), nullptr);
        EXPECT_EQ(canvas->objects().activeObjectView(), nullptr);
    }

    // A stored collage whose layout is a web address: the stage's objects, background and cells are read once,
    // after the layout has arrived.
    TEST_F(LMEditorViewCollageTest, AWebLayoutIsInPlaceBeforeTheStageIsRead)
    {
        // Declared ahead of the canvas and therefore destroyed after it, so the service is there
        // for as long as the canvas may ask for the layout.
        testing_support::FakeWebService service;
        service.addRoute(
            testing_support::FakeRoute::bytes("/layouts/three.svg", fixtureSvg("three-cells.svg"), "image/svg+xml"));
        auto fixture = testing_support::fixturePath("editor/documents/collage/project");
        auto document = base::parseJson(base::readFile(fixture / "project.lumetto").value());
        ASSERT_TRUE(document);
        // item refers into the document, so both edits end up in the file written below. Removing
        // webUrl keeps the fixture's own address in that key from being used in place of the
        // served one.
        auto& item = (*document)["stage"]["children"][0]["collageItem"];
        item["src"] = service.url("/layouts/three.svg");
        item.erase("webUrl");
        const std::string id = "1700000000777";
        // The project folder has to exist before the copy, which creates the data folder itself
        // but not its parents. The same id names the folder, goes into the document and opens the
        // project.
        std::filesystem::create_directories(projectFolder(id));
        std::filesystem::copy(fixture / "data", projectFolder(id) / "data");
        (*document)["id"] = id;
        ASSERT_TRUE(base::writeFile(projectFolder(id) / "project.lumetto", document->dump()).hasValue());

        auto canvas = openSavedProject(id);
        // These two checks describe the time of waiting, so they have to stand before runUntil,
        // which succeeds only once the progress display has gone.
        EXPECT_TRUE(LMProgressHUD::isShowing()) << "the layout is on its way";
        EXPECT_TRUE(canvas->objects().arrayObjects().empty()) << "the stage waits for the layout";
        ASSERT_TRUE(m_loop.runUntil([&] { return !LMProgressHUD::isShowing(); }, 60));
        auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
        ASSERT_NE(collage, nullptr);
        // The expected values come from the canvas that the document golden test builds for its
        // collage fixture: three cells with the first one flipped, spacing 0.2, and one photo slot
        // plus two image objects. Reading the stage twice would give six objects instead of three.
        EXPECT_EQ(collage->arrayMaskViews().size(), 3u);
        EXPECT_EQ(canvas->objects().arrayObjects().size(), 3u) << "the sticker container is read once";
        EXPECT_NE(collage->arrayMaskViews()[0]->image(), nullptr) << "the cells are restored";
        EXPECT_TRUE(collage->arrayMaskViews()[0]->isFlipHorizontal());
        EXPECT_NEAR(collage->spacingValue(), 0.2, 1e-6);
    }

    // A layout of more cells than a collage holds takes the first of them and says so once for the layout; saved, it
    // keeps its shapes and opens the same again. One at the most says nothing.
    TEST_F(LMEditorViewCollageTest, ALayoutOfMoreCellsThanACollageHoldsSaysSoOnce)
    {
        // The two rounds sit on either side of the limit: past 0 gives exactly 100 cells and no
        // message, past 1 gives 101 cells, one left out and one message.
        for (std::size_t past : { 0, 1 }) {
            SCOPED_TRACE(past);
            // Both rounds share one host, so messages of the round before must not count in this
            // one.
            m_host->refusals.clear();
            std::string layout = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><g>";
            for (std::size_t i = 0; i < CollageView::kMaximumCells + past; ++i)
                layout += "<rect x='0' y='0' width='100' height='100'/>";
            layout += "</g></svg>";
            // Comparing the whole list covers both rounds: it stays empty at the limit, and past
            // it a repeated message would fail as surely as a missing one. The text spells out 101
            // and 100, so it has to change along with kMaximumCells.
            std::vector<std::string> said;
            if (past)
                said.push_back("This collage layout has 101 cells, more than the 100 a collage can hold: the last one "
                               "was left out.");

            auto canvas = collageCanvas(collageInfo(layout));
            auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
            ASSERT_NE(collage, nullptr);
            EXPECT_EQ(collage->arrayMaskViews().size(), CollageView::kMaximumCells);
            EXPECT_EQ(collage->cellsLeftOut(), past);
            EXPECT_EQ(m_host->refusals, said);
            // Another pass over the same layout says nothing more.
            collage->setSpacingValue(0.3);
            // The new spacing gives this pass something to lay out, which shows that the message
            // belongs to the layout and not to each pass over it.
            collage->layoutIfNeeded();
            EXPECT_EQ(m_host->refusals, said);

            bool saved = false;
            // The callback writes to a local by reference, so the save has to report within
            // advance(1), while this round's scope is still alive.
            canvas->document().saveProject(
                [&saved](bool done, bool, const std::optional<std::string>&) { saved = done; });
            advance(1);
            ASSERT_TRUE(saved);
            ASSERT_TRUE(canvas->inputs().localProjectId);
            // Cleared so that the list holds only what reopening says. A message naming 101 cells
            // again shows that the saved layout kept the shape that was left out.
            m_host->refusals.clear();
            auto again = openSavedProject(*canvas->inputs().localProjectId);
            auto* reopened = LMEditorViewCollage::collageViewOf(*again);
            ASSERT_NE(reopened, nullptr);
            reopened->layoutIfNeeded();
            EXPECT_EQ(reopened->arrayMaskViews().size(), CollageView::kMaximumCells);
            EXPECT_EQ(m_host->refusals, said);
        }
    }

    // The path begins with data/ like that of a stored layout, so its start alone does not give it
    // away. Followed step by step, it enters data, returns to the project folder and then climbs
    // to the folder that holds the projects, where outside.svg lies.
    TEST_F(LMEditorViewCollageTest, ALayoutPathLeavingTheProjectFolderIsNotRead)
    {
        auto fixture = testing_support::fixturePath("editor/documents/collage/project");
        auto document = base::parseJson(base::readFile(fixture / "project.lumetto").value());
        ASSERT_TRUE(document);
        const std::string id = "1700000000778";
        std::filesystem::create_directories(projectFolder(id));
        std::filesystem::copy(fixture / "data", projectFolder(id) / "data");
        // A layout one folder up from the project, where a hostile document would point.
        auto svgName = (*document)["stage"]["children"][0]["collageItem"]["src"].get<std::string>().substr(5);
        // The file is a copy of the fixture's own layout, so the missing cells below come from the
        // path being turned down and not from a file that is absent or unreadable.
        std::filesystem::copy(fixture / "data" / svgName, projectsFolder() / "outside.svg");
        (*document)["stage"]["children"][0]["collageItem"]["src"] = "data/../../outside.svg";
        ASSERT_TRUE(base::writeFile(projectFolder(id) / "project.lumetto", document->dump()).hasValue());
        auto canvas = openSavedProject(id);
        auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
        // The project still opens with a collage view; only its layout and cells are missing.
        ASSERT_NE(collage, nullptr);
        EXPECT_EQ(collage->svgImage(), nullptr);
        EXPECT_TRUE(collage->arrayMaskViews().empty());
    }

} // namespace
} // namespace editor_canvas_test

namespace editor_canvas_test {
namespace {

    // The collage canvas driven through the window as a finger would: a tap selects the cell under it, a drag
    // from a filled cell drops its photo on the cell under the finger. VANTOR_EDITOR_SCREENSHOTS keeps the frames.
    TEST_F(LMEditorViewCollageTest, HeadlessTapsSelectCellsAndDragsMovePhotos)
    {
        auto canvas = collageCanvas(collageInfo(fixtureSvg("three-cells.svg")));
        auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
        ASSERT_NE(collage, nullptr);
        collage->setBackgroundColor(gfx::Color(1, 1, 1, 1));
        collage->setSpacingValue(0.1);
        // Cells 0 and 2 are filled and cell 1 stays empty, which the taps and the drag below rely
        // on. This photo is kept by name so that it can be followed from cell to cell.
        auto photo = makeImage(200, 150, { 0.9, 0.3, 0.2, 1 });
        collage->arrayMaskViews()[0]->setImage(photo, std::nullopt, true);
        collage->arrayMaskViews()[2]->setImage(makeImage(150, 100, { 0.2, 0.4, 0.9, 1 }), std::nullopt, true);
        host::HeadlessHost host(m_loop, m_clock, *m_window);
        // Touch points are taken from the cells' positions on screen, so layout has to settle
        // before the first one is worked out.
        host.settle();
        // Without the environment variable nothing is written. A failed ASSERT leaves only this
        // lambda, so a bad screenshot fails the test but the touches after it still run.
        auto shoot = [&](const char* name) {
            if (const char* folder = std::getenv("VANTOR_EDITOR_SCREENSHOTS")) {
                std::filesystem::create_directories(folder);
                ASSERT_TRUE(host.screenshot(std::filesystem::path(folder) / name).hasValue());
            }
        };
        shoot("collage-1-filled.png");

        host.tap(host.centerOf(*collage->arrayMaskViews()[2]));
        host.settle();
        EXPECT_EQ(collage->selectedMaskView(), collage->arrayMaskViews()[2]);
        ASSERT_FALSE(m_host->panels.empty());
        EXPECT_EQ(m_host->panels.back().editMode, LM_ImageEdit_Mode::_COLLAGE_MASK);
        EXPECT_TRUE(m_host->pickRequests.empty()) << "a cell with a photo is selected, not refilled";

        // An empty cell: the one tap on its "Tap to add photo" selects it and asks for photos for it (the
        // collage's and the canvas's tap recognisers stand aside).
        m_host->pickerRequests.clear();
        host.tap(host.centerOf(*collage->arrayMaskViews()[1]));
        host.settle();
        // The single false stands for one request without crop and cut-out. A second recogniser
        // answering the same tap would add another entry.
        EXPECT_EQ(m_host->pickerRequests, std::vector<bool> { false });
        ASSERT_EQ(m_host->pickRequests.size(), 1u);
        EXPECT_TRUE(m_host->pickRequests[0].receiver);
        EXPECT_EQ(collage->selectedMaskView(), collage->arrayMaskViews()[1]);

        // The photo moves rather than being copied, so cell 0 is empty afterwards. The request for
        // cell 1 is still unanswered at this point, and the cell now holds a photo when the answer
        // comes.
        host.drag(host.centerOf(*collage->arrayMaskViews()[0]), host.centerOf(*collage->arrayMaskViews()[1]));
        host.settle();
        EXPECT_EQ(collage->arrayMaskViews()[1]->image(), photo);
        EXPECT_EQ(collage->arrayMaskViews()[0]->image(), nullptr);
        shoot("collage-2-moved.png");

        // The photo chosen for that request goes into the cell whose add-photo button was tapped.
        auto blue = collage->arrayMaskViews()[2]->image();
        collage->didChooseImage(makeImage(120, 90, { 0.9, 0.8, 0.1, 1 }), std::nullopt);
        host.settle();
        EXPECT_TRUE(collage->arrayMaskViews()[1]->image());
        // Cell 1 already held the dragged photo, so being filled proves nothing; it has to hold a
        // different one. Cell 0 staying empty shows that the answer goes to the cell that asked
        // and not to the first free one.
        EXPECT_NE(collage->arrayMaskViews()[1]->image(), photo);
        EXPECT_EQ(collage->arrayMaskViews()[0]->image(), nullptr);
        EXPECT_EQ(collage->arrayMaskViews()[2]->image(), blue);
    }

} // namespace
} // namespace editor_canvas_test

#include "editor/LMDesignBackground.h"
#include "editor/LMEditorView.h"

#include <cmath>
#include <fstream>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMMemeCaptions.h"
#include "editor/LMPaintLayer.h"
#include "editor/collage/CollageView.h"
#include "editor/collage/LMEditorViewCollage.h"
#include "editor/hotspot/LMHotspotView.h"
#include "gpu/LMGpuScreenView.h"
#include "photoedit/LMAdjustItem.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/DrawingView.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "tests/support/GoldenImage.h"

// Golden project documents, one folder per edit mode under tests/fixtures/editor/documents: the local
// document with its "data" files, the design preview document and, for the modes the web form covers, the
// web document. Reading a fixture and writing it again must give the same JSON: the same keys, values and
// integer or real types; "created" is the time of the save and only its type is compared; "data/" files get
// new names on every save and are compared by their pixels.
//
// VANTOR_UPDATE_GOLDENS=1 rebuilds the fixtures from the canvases below (deliberately, then looked at).

namespace {

using namespace editor_canvas_test;

struct ModeCase {
    const char* folder;
    shell::LM_MODE mode;
    bool withPhoto;
    bool hasWebForm;
};

const ModeCase kModes[] = {
    { "edit", shell::LM_MODE::_PHOTO, true, true },
    { "touchup", shell::LM_MODE::_TOUCHUP, true, true },
    { "meme", shell::LM_MODE::_MEME, true, false },
    { "design", shell::LM_MODE::_DESIGN, false, true },
    { "collage", shell::LM_MODE::_COLLAGE, false, false },
};

constexpr const char* kProjectId = "1700000000001";
// Image objects in every fixture (their records belong to the image object).
constexpr int kObjectCount = 2;

std::filesystem::path fixtureFolder(const char* mode)
{
    return testing_support::fixturePath(std::string("editor/documents/") + mode);
}

Ref<gfx::Image> loadImage(const std::filesystem::path& path)
{
    auto image = gfx::decodeImageFile(path);
    return image.hasValue() ? image.value() : nullptr;
}

bool samePixels(const std::filesystem::path& a, const std::filesystem::path& b, std::string& why)
{
    auto first = loadImage(a);
    auto second = loadImage(b);
    if (!first || !second) {
        why = "unreadable picture " + (first ? b : a).string();
        return false;
    }
    if (first->pixelSize() != second->pixelSize()) {
        why = "picture sizes differ";
        return false;
    }
    auto one = gfx::encodePng(*first);
    auto two = gfx::encodePng(*second);
    if (!one.hasValue() || !two.hasValue() || one.value() != two.value()) {
        why = "pixels differ";
        return false;
    }
    return true;
}

// Same keys, values and number kinds; "data/" files by pixels; "created" by type only.
void expectSameDocument(const base::Json& expected, const base::Json& actual,
    const std::filesystem::path& expectedFolder, const std::filesystem::path& actualFolder,
    const std::string& path = "document")
{
    if (expected.is_object()) {
        ASSERT_TRUE(actual.is_object()) << path;
        for (const auto& [key, value] : expected.items()) {
            ASSERT_TRUE(actual.contains(key)) << path << "." << key << " is missing";
            if (key == "created") {
                EXPECT_EQ(actual[key].is_number_integer(), value.is_number_integer()) << path << ".created";
                EXPECT_EQ(actual[key].is_string(), value.is_string()) << path << ".created";
                continue;
            }
            expectSameDocument(value, actual[key], expectedFolder, actualFolder, path + "." + key);
        }
        for (const auto& [key, value] : actual.items())
            EXPECT_TRUE(expected.contains(key)) << path << "." << key << " is new";
        return;
    }
    if (expected.is_array()) {
        ASSERT_TRUE(actual.is_array()) << path;
        ASSERT_EQ(actual.size(), expected.size()) << path;
        for (size_t index = 0; index < expected.size(); ++index)
            expectSameDocument(
                expected[index], actual[index], expectedFolder, actualFolder, path + "[" + std::to_string(index) + "]");
        return;
    }
    EXPECT_EQ(actual.is_number_integer(), expected.is_number_integer()) << path << ": integer or real";
    EXPECT_EQ(actual.is_number_float(), expected.is_number_float()) << path << ": integer or real";
    if (expected.is_number_float() && actual.is_number_float()) {
        // Documents are read as 32-bit reals: a relative tolerance covers values of any size.
        EXPECT_NEAR(
            actual.get<double>(), expected.get<double>(), 1e-6 * std::max(1.0, std::abs(expected.get<double>())))
            << path;
        return;
    }
    if (!expectedFolder.empty() && expected.is_string() && actual.is_string()
        && expected.get<std::string>().starts_with("data/") && expected.get<std::string>().size() > 5) {
        if (expected.get<std::string>().ends_with(".svg")) {
            // Layout documents are stored as they came.
            auto want = base::readFile(expectedFolder / expected.get<std::string>());
            auto got = base::readFile(actualFolder / actual.get<std::string>());
            EXPECT_TRUE(want.hasValue() && got.hasValue() && want.value() == got.value()) << path;
            return;
        }
        std::string why;
        EXPECT_TRUE(
            samePixels(expectedFolder / expected.get<std::string>(), actualFolder / actual.get<std::string>(), why))
            << path << ": " << why;
        return;
    }
    EXPECT_EQ(actual, expected) << path;
}

std::optional<base::Json> readJson(const std::filesystem::path& path)
{
    auto text = base::readFile(path);
    return text.hasValue() ? base::parseJson(text.value()) : std::nullopt;
}

void copyFolder(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::create_directories(to);
    std::filesystem::copy(
        from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// The web form's record of the paint drawing is made afresh by every write, with a new id.
void dropPaintSpriteIds(base::Json& document)
{
    if (!document.contains("stage"))
        return;
    for (auto& child : document["stage"]["children"]) {
        if (child.value("knownObject", "") != "StickerContainer" || !child.contains("children"))
            continue;
        for (auto& object : child["children"]) {
            if (object.is_object() && !object.value("id", "").starts_with("GOLDEN-OBJECT-"))
                object.erase("id");
        }
    }
}

class LMEditorViewDocumentGoldenTest : public CanvasTest {
protected:
    // A catalogue layout of three cells, as the collage list hands it to the editor.
    static base::Json goldenCollageInfo()
    {
        auto svg = base::readFile(testing_support::fixturePath("editor/collage/three-cells.svg"));
        EXPECT_TRUE(svg.hasValue());
        const std::string address = "https://cdn.orvane.com/collages/grid/collage007.svg";
        return base::Json { { "SVG_DATA", svg.hasValue() ? svg.value() : std::string() }, { "SVG_EDIT_LAYOUT", true },
            { "HasBackground", false }, { "icon", address }, { "src", address }, { "key", "7Grid" } };
    }

    // Photos in two of the three cells, one mirrored and turned, one upside down; spacing, corner and the
    // colour between the cells set.
    static void fillGoldenCollage(LMEditorView& canvas)
    {
        auto* collage = LMEditorViewCollage::collageViewOf(canvas);
        ASSERT_NE(collage, nullptr);
        collage->layoutIfNeeded();
        ASSERT_EQ(collage->arrayMaskViews().size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            collage->arrayMaskViews()[i]->setObjectId("GOLDEN-CELL-" + std::to_string(i));
        auto& first = *collage->arrayMaskViews()[0];
        first.setImage(makeImage(150, 200, { 0.1, 0.7, 0.3, 1 }), std::nullopt, true);
        first.rotateRight();
        first.flipHorizontal();
        auto& third = *collage->arrayMaskViews()[2];
        third.setImage(makeImage(60, 80, { 0.8, 0.2, 0.6, 1 }), std::nullopt, true);
        third.flipVertical();
        collage->setSpacingValue(0.2);
        collage->setCornerValue(0.1);
        collage->setBackgroundColor(gfx::Color(1, 0.5, 0, 1));
        collage->layoutIfNeeded();

        // A template photo slot among the objects: a circular mask and a mirrored, turned GIF.
        auto* kind = LMDocumentRegistry::shared().objectKind("Hotspot");
        ASSERT_NE(kind, nullptr);
        auto slot = std::static_pointer_cast<LMHotspotView>(kind->make(canvas));
        slot->setMaskObjectId("GOLDEN-MASK");
        slot->setBounds({ 0, 0, 120, 120 });
        slot->setCenter({ 200, 300 });
        slot->setMaskSVG("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                         "<circle cx=\"50\" cy=\"50\" r=\"50\"/></svg>");
        auto gif = base::readFile(testing_support::fixturePath("editor/slot-animation.gif"));
        ASSERT_TRUE(gif.hasValue());
        slot->didChooseGIF(gif.value(), std::nullopt);
        slot->deactivate();
        slot->rotateRight();
        slot->flipHorizontal();
        canvas.imgView()->addSubview(slot);
        canvas.objects().addToArrayObjects(slot);
    }

    // The canvas each fixture was made from: a photo (where the mode has one), a title and a frame.
    Ref<LMEditorView> sourceCanvas(const ModeCase& c)
    {
        auto canvas = makeCanvas();
        auto inputs = canvas->inputs();
        inputs.mEditMode = c.mode;
        if (c.withPhoto)
            inputs.image = makeImage(400, 300);
        if (c.mode == shell::LM_MODE::_COLLAGE)
            inputs.dicCollageInfo = goldenCollageInfo();
        if (c.mode == shell::LM_MODE::_DESIGN) {
            inputs.designItem
                = base::Json { { "item", { { "Name", "Golden" }, { "Width", 1080 }, { "Height", 1350 } } } };
            inputs.canvasSize = { 1080, 1350 };
        }
        canvas->setInputs(inputs);
        canvas->setupEditor();
        if (c.mode == shell::LM_MODE::_COLLAGE)
            fillGoldenCollage(*canvas);
        if (c.mode == shell::LM_MODE::_DESIGN) {
            // A turned, scaled and mirrored background photo with a web source.
            canvas->document().setCanvasBackgroundImageUrl("https://cdn.orvane.com/bg/golden.png");
            canvas->designBackground().setDesignBackgroundImage(makeImage(300, 200, { 0.3, 0.7, 0.4, 1 }), true);
            auto& design = *canvas->designBackground().designImgView();
            design.setTransform(design.transform().scaled(0.8, 0.8).rotated(0.3).scaled(-1, 1));
            canvas->designBackground().setFlipHorizontal(true);
            design.setCenter({ design.center().x + 20, design.center().y - 10 });
            design.setAlpha(0.9);
            canvas->document().setCanvasBackgroundObjectId("GOLDEN-BACKGROUND");
            // Standard captions and a turned keep-calm block over the design.
            canvas->meme().setTopMemeTextForTesting("Golden caption");
            canvas->meme().refreshMemeTexts();
            canvas->meme().applyEnteredKeepCalmText("Carry on", std::nullopt);
            canvas->meme().keepCalmView()->setTransform(gfx::AffineTransform {}.scaled(0.8, 0.8).rotated(0.2));
        }
        canvas->document().setWebProjectTitle(std::string("Golden ") + c.folder);
        canvas->document().setWebProjectId("6F9619FF-8B86-D011-B42D-00C04FC964FF");
        if (c.withPhoto) {
            canvas->document().setFlipVerticalPhotoForTesting(true);
            // Two adjustments and an effect, so the settings keys are written too.
            auto& adjustments = canvas->photoEffectChain()->mAdjustList;
            adjustments[1]->value = adjustments[1]->baseValue + 0.25;
            adjustments[1]->selected = true;
            adjustments[3]->value = adjustments[3]->baseValue + 0.5;
            adjustments[3]->selected = true;
            canvas->photoEffectChain()->applyEffect(
                base::Json { { "name", "Golden" }, { "Effect", base::Json::array({ { { "filter", "grayscale" } } }) } },
                false, 0.75);
        }
        for (int index = 0; index < kObjectCount; ++index) {
            auto object = LMImageObjectView::create({ 0, 0, 110, 90 });
            object->setDelegate(canvas);
            canvas->imgView()->addSubview(object);
            object->setImage(makeImage(80, 60, { 0.9, 0.4 * index, 0.1, 1 }), std::nullopt, false);
            object->setCenter({ 100.0 + 120 * index, 140.0 + 30 * index });
            object->setObjectId("GOLDEN-OBJECT-" + std::to_string(index));
            canvas->objects().addToArrayObjects(object);
        }
        // A painted stroke with a brush the panel changed, so the paint record and its picture are written.
        if (auto* board = dynamic_cast<kit::DrawingView*>(canvas->paintLayer().imgPaintBoard().get())) {
            board->setLineColor({ 1, 0, 0, 0.5 });
            board->setLineWidth(8);
            board->beginStroke({ 40, 60 });
            board->continueStroke({ 120, 90 });
            board->continueStroke({ 200, 70 });
            board->endStroke();
        }
        return canvas;
    }

    // Opens the project of a fixture folder copied into the home.
    Ref<LMEditorView> openFixture(const ModeCase& c, const std::string& id)
    {
        copyFolder(fixtureFolder(c.folder) / "project", projectFolder(id));
        auto canvas = openSavedProject(id);
        EXPECT_FALSE(canvas->document().openFailed());
        return canvas;
    }
};

TEST_F(LMEditorViewDocumentGoldenTest, WriteFixtures)
{
    if (!testing_support::updatingGoldens())
        GTEST_SKIP() << "set VANTOR_UPDATE_GOLDENS=1 to rebuild the golden documents";
    for (const auto& c : kModes) {
        auto canvas = sourceCanvas(c);
        auto target = fixtureFolder(c.folder);
        std::filesystem::remove_all(target);
        shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_LUMETTO;
        ASSERT_TRUE(LMProjectManager::shared().createProjectFolder(kProjectId));
        ASSERT_TRUE(canvas->document().buildProjectDocument(kProjectId));
        shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
        std::filesystem::create_directories(target / "project");
        std::filesystem::copy(projectFolder(kProjectId) / "project.lumetto", target / "project" / "project.lumetto");
        std::filesystem::copy(
            projectFolder(kProjectId) / "data", target / "project" / "data", std::filesystem::copy_options::recursive);
        if (c.hasWebForm)
            std::filesystem::copy(projectFolder(kProjectId) / "web-project.lumetto", target / "web-project.lumetto");
        // A collage is never saved in the web form, but its writer has one (sharing, the design preview's
        // upload); it is kept beside the project.
        if (c.mode == shell::LM_MODE::_COLLAGE) {
            std::ofstream(target / "web-form.lumetto")
                << canvas->document().buildProjectDictionary(kProjectId, false).dump(4);
        }
        // The design preview screen builds its project from the canvas being edited, saved or not: a fresh
        // canvas shows the preview carries everything without a save first.
        auto fresh = sourceCanvas(c);
        ASSERT_TRUE(fresh->document().buildDesignPreviewProject());
        std::filesystem::create_directories(target / "design-preview");
        std::filesystem::copy(projectFolder("design-preview-project"), target / "design-preview",
            std::filesystem::copy_options::recursive);
        LMProjectManager::shared().deleteProject(std::string(kProjectId));
        advance(1);
    }
}

TEST_F(LMEditorViewDocumentGoldenTest, LocalDocumentsRoundTrip)
{
    for (const auto& c : kModes) {
        SCOPED_TRACE(c.folder);
        auto expected = readJson(fixtureFolder(c.folder) / "project" / "project.lumetto");
        ASSERT_TRUE(expected) << "missing fixture";
        auto canvas = openFixture(c, kProjectId);
        EXPECT_EQ(canvas->inputs().mEditMode, c.mode);
        auto written = canvas->document().buildProjectDictionary(kProjectId, true);
        expectSameDocument(*expected, written, fixtureFolder(c.folder) / "project", projectFolder(kProjectId));
        LMProjectManager::shared().deleteProject(std::string(kProjectId));
    }
}

TEST_F(LMEditorViewDocumentGoldenTest, DesignPreviewDocumentsRoundTrip)
{
    for (const auto& c : kModes) {
        SCOPED_TRACE(c.folder);
        auto folder = fixtureFolder(c.folder) / "design-preview";
        auto expected = readJson(folder / "project.lumetto");
        ASSERT_TRUE(expected) << "missing fixture";
        copyFolder(folder, projectFolder("design-preview-project"));
        // The design preview screen opens the preview project in a second canvas and builds it again.
        auto canvas = openSavedProject("design-preview-project");
        auto copyFolderPath = m_home.path() / "preview-before";
        copyFolder(projectFolder("design-preview-project"), copyFolderPath);
        // Building the preview again from an unsaved canvas must write the document the fixture holds.
        auto fresh = sourceCanvas(c);
        ASSERT_TRUE(fresh->document().buildDesignPreviewProject());
        auto written = readJson(projectFolder("design-preview-project") / "project.lumetto");
        ASSERT_TRUE(written);
        expectSameDocument(*expected, *written, copyFolderPath, projectFolder("design-preview-project"));
        LMProjectManager::shared().deleteProject(std::string("design-preview-project"));
    }
}

TEST_F(LMEditorViewDocumentGoldenTest, WebDocumentsAreWrittenFromTheLocalOnes)
{
    for (const auto& c : kModes) {
        if (!c.hasWebForm)
            continue;
        SCOPED_TRACE(c.folder);
        auto expected = readJson(fixtureFolder(c.folder) / "web-project.lumetto");
        ASSERT_TRUE(expected) << "missing fixture";
        auto canvas = openFixture(c, kProjectId);
        shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_LUMETTO;
        bool saved = canvas->document().buildProjectDocument(kProjectId);
        shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
        ASSERT_TRUE(saved);
        auto written = readJson(projectFolder(kProjectId) / "web-project.lumetto");
        ASSERT_TRUE(written);
        dropPaintSpriteIds(*expected);
        dropPaintSpriteIds(*written);
        expectSameDocument(*expected, *written, fixtureFolder(c.folder) / "project", projectFolder(kProjectId));
        advance(1);
        LMProjectManager::shared().deleteProject(std::string(kProjectId));
    }
}

// The collage's cells, layout and background in the web form: web addresses where the maker's service has
// them, project paths otherwise, written from the local document read back.
TEST_F(LMEditorViewDocumentGoldenTest, CollageWebFormIsWrittenFromTheLocalOne)
{
    const auto& c = kModes[4];
    ASSERT_EQ(c.mode, shell::LM_MODE::_COLLAGE);
    auto expected = readJson(fixtureFolder(c.folder) / "web-form.lumetto");
    ASSERT_TRUE(expected) << "missing fixture";
    auto canvas = openFixture(c, kProjectId);
    auto* collage = LMEditorViewCollage::collageViewOf(*canvas);
    ASSERT_NE(collage, nullptr);
    EXPECT_EQ(collage->arrayMaskViews().size(), 3u);
    // The web form names the files of the last local save.
    canvas->document().buildProjectDictionary(kProjectId, true);
    auto written = canvas->document().buildProjectDictionary(kProjectId, false);
    dropPaintSpriteIds(*expected);
    dropPaintSpriteIds(written);
    expectSameDocument(*expected, written, fixtureFolder(c.folder) / "project", projectFolder(kProjectId));
    LMProjectManager::shared().deleteProject(std::string(kProjectId));
}

// The web form read back (as the catalogue hands a web project to the canvas) writes the same web form.
// Its objects name files of the local project (which a web document never reads) or web addresses (which a
// test does not fetch), so the objects are left out here; their records have their own tests.
TEST_F(LMEditorViewDocumentGoldenTest, WebDesignDocumentReadsBackToItself)
{
    auto expected = readJson(fixtureFolder("design") / "web-project.lumetto");
    ASSERT_TRUE(expected);
    for (auto& child : (*expected)["stage"]["children"]) {
        auto known = base::stringOr(child, "knownObject");
        if (known == "StickerContainer")
            child["children"] = base::Json::array();
        // The background photo's web address is not fetched here either.
        if (known == "BackgroundContainer")
            child["children"][0]["dataUrl"] = "";
    }
    auto canvas = makeCanvas();
    auto inputs = canvas->inputs();
    inputs.isEditTemplate = true;
    inputs.webProjectInfo = *expected;
    canvas->setInputs(inputs);
    canvas->document().setWebProjectId((*expected)["id"].get<std::string>());
    canvas->setupEditor();
    canvas->document().setWebProjectId((*expected)["id"].get<std::string>());
    auto written = canvas->document().buildProjectDictionary(kProjectId, false);
    expectSameDocument(*expected, written, {}, {});
}

} // namespace

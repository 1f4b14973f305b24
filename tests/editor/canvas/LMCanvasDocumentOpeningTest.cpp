#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "editor/LMAnimatedContent.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMObjectView.h"
#include "editor/LMProgressHUD.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/gif/GifReader.h"
#include "shell/AppUtils.h"
#include "shell/DesignBounds.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "tests/editor/export/GifBytes.h"

namespace {

using editor_canvas_test::CanvasTest;

// The smallest image object a reader builds: no picture to load.
base::Json bareSprite(std::size_t index)
{
    return base::Json { { "type", "Sprite" }, { "id", "object-" + std::to_string(index) }, { "x", 10 }, { "y", 10 },
        { "width", 20 }, { "height", 20 }, { "alpha", 1 } };
}

base::Json designOf(std::size_t objects)
{
    auto children = base::Json::array();
    for (std::size_t index = 0; index < objects; ++index)
        children.push_back(bareSprite(index));
    base::Json stickers { { "type", "Container" }, { "knownObject", "StickerContainer" }, { "children", children } };
    base::Json stage { { "type", "Container" }, { "knownObject", "Stage" },
        { "children", base::Json::array({ stickers }) } };
    return base::Json { { "mode", "design" }, { "renderer", { { "width", 390 }, { "height", 600 } } },
        { "stage", stage } };
}

base::Json& firstObject(base::Json& design)
{
    return design["stage"]["children"][0]["children"][0];
}

// A value nested `levels` deep below the record.
base::Json nested(std::size_t levels)
{
    base::Json value = 1;
    for (std::size_t level = 0; level < levels; ++level)
        value = base::Json::array({ value });
    return value;
}

class LMCanvasDocumentOpeningTest : public CanvasTest {
protected:
    std::filesystem::path writeDesign(const std::string& id, const base::Json& design)
    {
        auto folder = projectFolder(id);
        std::filesystem::create_directories(folder / "data");
        std::ofstream(folder / "project.lumetto") << base::dumpPretty(design);
        return folder / "project.lumetto";
    }

    static std::string bytesOf(const std::filesystem::path& file)
    {
        auto text = base::readFile(file);
        return text.hasValue() ? text.value() : std::string();
    }

    // Opens the stored design, then tries to save over it; the design must be refused with `message` and its
    // file left byte for byte as it was.
    void expectRefusedAndUntouched(const std::string& id, const base::Json& design, const std::string& message)
    {
        auto file = writeDesign(id, design);
        auto before = bytesOf(file);
        auto canvas = openSavedProject(id);
        EXPECT_TRUE(canvas->document().openFailed());
        EXPECT_TRUE(canvas->objects().arrayObjects().empty());
        ASSERT_EQ(m_host->alerts.size(), 1u);
        EXPECT_EQ(m_host->alerts[0], message);
        bool saved = true;
        canvas->document().saveProject([&saved](bool done, bool, const std::optional<std::string>&) { saved = done; });
        advance(1);
        EXPECT_FALSE(saved);
        EXPECT_TRUE(bytesOf(file) == before);
    }
};

// The objects in front past the maximum are left out, and the design as it was is kept whole beside the project with
// the files it names: a save of the cut design removes the files only the left-out objects named.
TEST_F(LMCanvasDocumentOpeningTest, DesignOfMoreObjectsThanTheMaximumOpensWhatFitsAndKeepsTheWhole)
{
    const std::string id = "1700000010001";
    auto design = designOf(LMCanvasDocument::kMaxCanvasObjects + 2);
    design["stage"]["children"][0]["children"].back()["dataUrl"] = "data/last.png";
    auto file = writeDesign(id, design);
    std::ofstream(projectFolder(id) / "data" / "last.png") << "the last object's picture";
    auto stored = bytesOf(file);

    auto canvas = openSavedProject(id);
    canvas->document().finishOpening();
    EXPECT_FALSE(canvas->document().openFailed());
    EXPECT_EQ(canvas->objects().arrayObjects().size(), LMCanvasDocument::kMaxCanvasObjects);
    auto kept = projectFolder(id) / LMCanvasDocument::kKeptWholeFolder;
    EXPECT_TRUE(m_host->alerts.empty());
    ASSERT_EQ(m_host->refusals.size(), 1u);
    EXPECT_EQ(m_host->refusals[0],
        "This design holds more than the editor can open, so part of it was left out: 10,002 objects, more than the "
        "10,000 the editor can open: the 2 in front were left out. The design as it was is kept whole in \u201C"
            + kept.string() + "\u201D.");

    bool saved = false;
    canvas->document().saveProject([&saved](bool done, bool, const std::optional<std::string>&) { saved = done; });
    advance(1);
    ASSERT_TRUE(saved);
    EXPECT_FALSE(std::filesystem::exists(projectFolder(id) / "data" / "last.png")) << "no form names it";
    EXPECT_TRUE(bytesOf(kept / "project.lumetto") == stored);
    EXPECT_EQ(bytesOf(kept / "data" / "last.png"), "the last object's picture");

    // Opened again unsaved, the same design is kept once; a design past the bound again is kept beside it.
    writeDesign(id, designOf(LMCanvasDocument::kMaxCanvasObjects + 1));
    for (int opening = 0; opening < 2; ++opening)
        openSavedProject(id);
    EXPECT_TRUE(bytesOf(kept / "project.lumetto") == stored);
    EXPECT_TRUE(std::filesystem::exists(kept.string() + " 2/project.lumetto"));
    EXPECT_FALSE(std::filesystem::exists(kept.string() + " 3"));
}

// The ids of the objects as listed, and whether imgView stacks them in that order.
std::vector<std::string> listedIds(LMEditorView& canvas)
{
    std::vector<std::string> ids;
    for (const auto& view : canvas.objects().arrayObjects()) {
        auto* object = dynamic_cast<LMObjectView*>(view.get());
        ids.push_back(object && object->objectId() ? *object->objectId() : std::string("?"));
    }
    return ids;
}

bool stackedAsListed(LMEditorView& canvas)
{
    std::vector<ui::View*> stacked;
    for (const auto& view : canvas.imgView()->subviews()) {
        if (dynamic_cast<LMObjectView*>(view.get()))
            stacked.push_back(view.get());
    }
    std::vector<ui::View*> listed;
    for (const auto& view : canvas.objects().arrayObjects())
        listed.push_back(view.get());
    return stacked == listed;
}

std::vector<std::string> idsUpTo(std::size_t count)
{
    std::vector<std::string> ids;
    for (std::size_t index = 0; index < count; ++index)
        ids.push_back("object-" + std::to_string(index));
    return ids;
}

// A design of the maximum opens a share at a time, the HUD saying how far, and ends with every object in its order.
TEST_F(LMCanvasDocumentOpeningTest, DesignOfTheMaximumOpensInSharesWithProgress)
{
    struct Recorder final : LMProgressHUD::Presenter {
        void show(const std::optional<std::string>&) override { }
        void dismiss() override { ++dismissals; }
        void progress(double fraction, const std::string& status) override
        {
            EXPECT_EQ(status, LMCanvasDocument::kOpeningStatus);
            fractions.push_back(fraction);
        }
        std::vector<double> fractions;
        int dismissals = 0;
    };
    auto recorder = base::makeRef<Recorder>();
    auto& fractions = recorder->fractions;
    auto& dismissals = recorder->dismissals;
    auto presenter = LMProgressHUD::installPresenter(recorder);
    writeDesign("1700000010000", designOf(LMCanvasDocument::kMaxCanvasObjects));
    editor_canvas_test::PostedNames posted({ LMDidChangeAnimatedContentNotification });
    auto canvas = openSavedProject("1700000010000");
    EXPECT_FALSE(canvas->document().openFailed());
    EXPECT_TRUE(m_host->alerts.empty());
    EXPECT_TRUE(canvas->document().isOpening());
    EXPECT_TRUE(LMProgressHUD::isShowing());
    EXPECT_EQ(listedIds(*canvas), idsUpTo(LMCanvasDocument::kObjectsReadAtOnce));
    auto toldWhileOpening = posted.count(LMDidChangeAnimatedContentNotification);

    advance(1);
    EXPECT_FALSE(canvas->document().isOpening());
    EXPECT_FALSE(LMProgressHUD::isShowing());
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(listedIds(*canvas), idsUpTo(LMCanvasDocument::kMaxCanvasObjects));
    EXPECT_TRUE(stackedAsListed(*canvas));
    EXPECT_FALSE(canvas->document().hasEdits());
    // Told once, when every object is in: a screen answering each telling looks at every object.
    EXPECT_EQ(posted.count(LMDidChangeAnimatedContentNotification), toldWhileOpening + 1);
    ASSERT_EQ(fractions.size(), LMCanvasDocument::kMaxCanvasObjects / LMCanvasDocument::kObjectsReadAtOnce - 1);
    EXPECT_DOUBLE_EQ(fractions.front(), double(LMCanvasDocument::kObjectsReadAtOnce) / 10000);
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_LT(fractions.back(), 1);
}

// What the canvas placed while the design was still opening stays above the objects read later, and a save made
// meanwhile writes every object.
TEST_F(LMCanvasDocumentOpeningTest, SaveWhileOpeningWritesTheWholeDesign)
{
    std::size_t count = LMCanvasDocument::kObjectsReadAtOnce * 2 + 7;
    writeDesign("1700000010003", designOf(count));
    auto canvas = openSavedProject("1700000010003");
    ASSERT_TRUE(canvas->document().isOpening());
    auto above = ui::View::create({ 0, 0, 10, 10 });
    canvas->imgView()->addSubview(above);

    bool saved = false;
    canvas->document().saveProject([&saved](bool done, bool, const std::optional<std::string>&) { saved = done; });
    EXPECT_FALSE(canvas->document().isOpening());
    EXPECT_EQ(listedIds(*canvas), idsUpTo(count));
    EXPECT_TRUE(stackedAsListed(*canvas));
    EXPECT_EQ(canvas->imgView()->subviews().back(), above);
    advance(1);
    ASSERT_TRUE(saved);
    auto written = base::parseJson(bytesOf(projectFolder("1700000010003") / "project.lumetto"));
    ASSERT_TRUE(written);
    const auto& writtenObjects = (*written)["stage"]["children"].back()["children"];
    ASSERT_EQ(writtenObjects.size(), count);
    EXPECT_EQ(writtenObjects.back().value("id", ""), "object-" + std::to_string(count - 1));
}

// Objects the canvas reads from other records while the design opens (a text template's) go on top, and the design's
// later shares still go right above its earlier ones, below those.
TEST_F(LMCanvasDocumentOpeningTest, ObjectsReadWhileOpeningStayAboveTheDesignsRest)
{
    std::size_t count = LMCanvasDocument::kObjectsReadAtOnce * 2 + 7;
    writeDesign("1700000010004", designOf(count));
    auto canvas = openSavedProject("1700000010004");
    ASSERT_TRUE(canvas->document().isOpening());
    base::Json added { { "type", "Container" }, { "knownObject", "StickerContainer" },
        { "children", base::Json::array({ bareSprite(count) }) } };
    canvas->document().importObjects("", added, false, 1);

    advance(1);
    ASSERT_FALSE(canvas->document().isOpening());
    EXPECT_EQ(listedIds(*canvas), idsUpTo(count + 1));
    EXPECT_TRUE(stackedAsListed(*canvas));
}

// The stage's own parts have a bound of their own, and a design past it is told so, not that a part is too large:
// the maximum of objects, each in a container of its own beside the background's records; and records in
// containers of a kind the editor does not read, as many as the objects may be and more.
TEST_F(LMCanvasDocumentOpeningTest, StageOfTooManyPartsIsRefusedWithItsOwnReason)
{
    auto ownContainers = designOf(0);
    auto& stage = ownContainers["stage"]["children"];
    stage = base::Json::array({ base::Json { { "type", "Graphics" } },
        base::Json {
            { "type", "Container" }, { "knownObject", "BackgroundContainer" }, { "children", base::Json::array() } } });
    for (std::size_t index = 0; index < LMCanvasDocument::kMaxCanvasObjects; ++index) {
        stage.push_back(base::Json { { "type", "Container" }, { "knownObject", "StickerContainer" },
            { "children", base::Json::array({ bareSprite(index) }) } });
    }
    expectRefusedAndUntouched("1700000010006", ownContainers,
        "This design is laid out in 10,002 parts, more than the 10,000 the editor can open. It was left as it is.");

    auto unknown = designOf(1);
    auto records = base::Json::array();
    for (std::size_t index = 0; index < LMCanvasDocument::kMaxStageParts; ++index)
        records.push_back(bareSprite(index));
    for (int container = 0; container < 2; ++container) {
        unknown["stage"]["children"].push_back(
            base::Json { { "type", "Container" }, { "knownObject", "LayerContainer" }, { "children", records } });
    }
    m_host->alerts.clear();
    expectRefusedAndUntouched("1700000010007", unknown,
        "This design is laid out in 20,003 parts, more than the 10,000 the editor can open. It was left as it is.");
}

// A container the editor does not read is the project's all the same: the next save writes it back as it was, with
// the files it names, among the canvas's own.
TEST_F(LMCanvasDocumentOpeningTest, ContainersOfAnUnknownKindAreKeptBySaving)
{
    auto design = designOf(2);
    base::Json layers { { "type", "Container" }, { "knownObject", "LayerContainer" },
        { "children", base::Json::array({ bareSprite(7), base::Json { { "dataUrl", "data/kept.png" } } }) } };
    base::Json unnamed { { "type", "Container" }, { "note", "no kind" }, { "children", base::Json::array() } };
    auto& stage = design["stage"]["children"];
    stage.insert(stage.begin(), layers);
    stage.push_back(unnamed);
    writeDesign("1700000010008", design);
    std::ofstream(projectFolder("1700000010008") / "data" / "kept.png") << "not read";

    auto canvas = openSavedProject("1700000010008");
    ASSERT_FALSE(canvas->document().openFailed());
    EXPECT_EQ(listedIds(*canvas), idsUpTo(2));
    bool saved = false;
    canvas->document().saveProject([&saved](bool done, bool, const std::optional<std::string>&) { saved = done; });
    advance(1);
    ASSERT_TRUE(saved);
    auto written = base::parseJson(bytesOf(projectFolder("1700000010008") / "project.lumetto"));
    ASSERT_TRUE(written);
    const auto& writtenStage = (*written)["stage"]["children"];
    EXPECT_EQ(std::count(writtenStage.begin(), writtenStage.end(), layers), 1);
    EXPECT_EQ(std::count(writtenStage.begin(), writtenStage.end(), unnamed), 1);
    EXPECT_EQ(writtenStage.back().value("knownObject", ""), "StickerContainer");
    EXPECT_EQ(writtenStage.back()["children"].size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(projectFolder("1700000010008") / "data" / "kept.png"));

    // Opened again from what was written, it is kept once more, not twice.
    auto again = openSavedProject("1700000010008");
    saved = false;
    again->document().saveProject([&saved](bool done, bool, const std::optional<std::string>&) { saved = done; });
    advance(1);
    ASSERT_TRUE(saved);
    written = base::parseJson(bytesOf(projectFolder("1700000010008") / "project.lumetto"));
    ASSERT_TRUE(written);
    EXPECT_EQ(std::count((*written)["stage"]["children"].begin(), (*written)["stage"]["children"].end(), layers), 1);
}

// The canvas has one background: a stage of many background containers reads the picture of the last one naming
// one, once, and one GIF file named by many objects is read and its first frame drawn once for all of them.
TEST_F(LMCanvasDocumentOpeningTest, PicturesNamedManyTimesAreReadOnce)
{
    auto design = designOf(0);
    auto& stage = design["stage"]["children"];
    auto background = [](const std::string& dataUrl) {
        base::Json sprite { { "type", "Sprite" }, { "DesignBackground", true }, { "width", 100 }, { "height", 100 },
            { "x", 50 }, { "y", 50 }, { "dataUrl", dataUrl } };
        return base::Json { { "type", "Container" }, { "knownObject", "BackgroundContainer" },
            { "children", base::Json::array({ sprite }) } };
    };
    for (int index = 0; index < 20; ++index)
        stage.insert(stage.begin(), background(index % 2 ? "data/first.png" : "data/second.png"));
    // The last to name a picture, then one naming none, before the objects' container.
    stage.insert(stage.end() - 1, background("data/last.png"));
    stage.insert(stage.end() - 1, background(""));
    auto& objects = stage.back()["children"];
    for (std::size_t index = 0; index < 50; ++index) {
        auto gif = bareSprite(index);
        gif["type"] = "GIF";
        gif["dataUrl"] = "data/moving.gif";
        objects.push_back(gif);
    }
    writeDesign("1700000010009", design);
    auto data = projectFolder("1700000010009") / "data";
    for (const char* name : { "first.png", "second.png", "last.png" }) {
        auto png = gfx::encodePng(*makeImage(std::string(name) == "last.png" ? 30 : 20, 20));
        ASSERT_TRUE(png.hasValue());
        std::ofstream(data / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.value().data()), std::streamsize(png.value().size()));
    }
    auto gif = editor_export_test::makeGifBytes({ { 0, 10 }, { 1, 10 } });
    std::ofstream(data / "moving.gif", std::ios::binary)
        .write(reinterpret_cast<const char*>(gif.data()), std::streamsize(gif.size()));

    auto pictures = gfx::picturesDecoded.watch();
    auto frames = gfx::GifReader::framesDecoded.watch();
    auto canvas = openSavedProject("1700000010009");
    ASSERT_FALSE(canvas->document().openFailed());
    ASSERT_TRUE(canvas->inputs().image);
    EXPECT_EQ(canvas->inputs().image->pixelSize().width, 30);
    EXPECT_EQ(pictures.count(), 1u);
    EXPECT_EQ(canvas->objects().arrayObjects().size(), 50u);
    EXPECT_EQ(frames.count(), 1u);
}

// A background picture far larger than the canvas keeps it is read no larger than that, never decoded whole, and its
// pixels are let go once the canvas shows it; they come back at that size for an export, and saving names the file
// read, whole, again.
TEST_F(LMCanvasDocumentOpeningTest, HugeBackgroundIsDecodedNoLargerThanTheCanvasKeepsIt)
{
    auto design = designOf(0);
    base::Json sprite { { "type", "Sprite" }, { "DesignBackground", true }, { "width", 390 }, { "height", 390 },
        { "x", 195 }, { "y", 195 }, { "alpha", 1 }, { "dataUrl", "data/huge.png" } };
    auto& stage = design["stage"]["children"];
    stage.insert(stage.begin(),
        base::Json { { "type", "Container" }, { "knownObject", "BackgroundContainer" },
            { "children", base::Json::array({ sprite }) } });
    // The design item gives the canvas its design view, which the background's record is written from.
    stage.insert(stage.begin(),
        base::Json { { "type", "Graphics" }, { "width", 390 }, { "height", 390 }, { "fillColor", "#FFFFFFFF" },
            { "designItem", { { "item", { { "Name", "Square" }, { "Width", 1080 }, { "Height", 1080 } } } } } });
    writeDesign("1700000010010", design);
    auto png = gfx::encodePng(*makeImage(4000, 4000));
    ASSERT_TRUE(png.hasValue());
    std::ofstream(projectFolder("1700000010010") / "data" / "huge.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.value().data()), std::streamsize(png.value().size()));

    auto pixels = gfx::pixelsDecoded.watch();
    auto canvas = openSavedProject("1700000010010");
    ASSERT_FALSE(canvas->document().openFailed());
    auto picture = canvas->inputs().image;
    ASSERT_TRUE(picture);
    auto limits = shell::AppUtils::imageSizeLimits(shell::AppUtils::mainScreen());
    EXPECT_EQ(picture->pixelSize(), gfx::IntSize(int(limits.width), int(limits.width)));
    EXPECT_EQ(pixels.count(), uint64_t(picture->pixelWidth()) * uint64_t(picture->pixelHeight()));
    EXPECT_FALSE(picture->holdsPixelsForTesting());
    // An export reads the pixels again: the picture at the size kept, not the smaller copy the screen shows.
    auto expected = gfx::decodeImageAtSize(png.value(), picture->pixelSize()).valueOrFixme();
    EXPECT_EQ(picture->pixelAt(1234, 2345), expected->pixelAt(1234, 2345));
    EXPECT_EQ(picture->pixelAt(3508, 17), expected->pixelAt(3508, 17));

    bool saved = false;
    canvas->document().saveProject([&saved](bool done, bool, const std::optional<std::string>&) { saved = done; });
    advance(1);
    ASSERT_TRUE(saved);
    auto written = base::parseJson(bytesOf(projectFolder("1700000010010") / "project.lumetto"));
    ASSERT_TRUE(written);
    std::string named;
    for (const auto& child : (*written)["stage"]["children"]) {
        if (child.value("knownObject", "") == "BackgroundContainer" && !child["children"].empty())
            named = child["children"][0].value("dataUrl", "");
    }
    ASSERT_FALSE(named.empty());
    auto kept = bytesOf(projectFolder("1700000010010") / named);
    EXPECT_TRUE(kept == std::string(png.value().begin(), png.value().end())) << "the file holds the whole picture";
}

TEST_F(LMCanvasDocumentOpeningTest, DesignWithAHugeRecordIsRefusedUntouched)
{
    auto design = designOf(3);
    firstObject(design)["webUrl"] = std::string(LMCanvasDocument::kMaxRecordTextBytes, 'a');
    expectRefusedAndUntouched("1700000010002", design,
        "This design has a part larger than the editor can read (a part holds at most 4,096 values and 2 MB of "
        "text, nested at most 16 deep). It was left as it is.");
}

// Laying out a megabyte of one text took half a minute and 800 MB as the design opened: it opens cut, said once, the
// design as it was kept whole.
TEST_F(LMCanvasDocumentOpeningTest, DesignWithATextLongerThanATextHoldsOpensCutAndKeepsTheOriginal)
{
    const std::string id = "1700000010006";
    auto design = designOf(3);
    auto& text = design["stage"]["children"][0]["children"][1];
    text["type"] = "Text";
    text["text"] = std::string(1000000, 'a');
    auto stored = bytesOf(writeDesign(id, design));
    auto canvas = openSavedProject(id);
    EXPECT_FALSE(canvas->document().openFailed());
    EXPECT_TRUE(m_host->alerts.empty());
    ASSERT_EQ(m_host->refusals.size(), 1u);
    auto kept = projectFolder(id) / LMCanvasDocument::kKeptWholeFolder;
    EXPECT_EQ(m_host->refusals[0],
        "This design holds more than the editor can open, so part of it was left out: a text of 1,000,000 characters "
        "was cut to the 10,000 a text can hold. The design as it was is kept whole in \u201C"
            + kept.string() + "\u201D.");
    EXPECT_TRUE(bytesOf(kept / "project.lumetto") == stored);
}

// Each bound at its edge: the record at the bound is read, one past it refuses the whole design.
TEST_F(LMCanvasDocumentOpeningTest, EachRecordBoundHoldsAtItsEdge)
{
    // The bare sprite's own keys and values, which every case's text and values come on top of.
    auto bare = bareSprite(0);
    std::size_t bareText = 0;
    for (const auto& [key, value] : bare.items())
        bareText += key.size() + (value.is_string() ? value.get_ref<const std::string&>().size() : 0);
    std::size_t bareValues = 1 + bare.size();

    // An applied effect of as many steps as an effect holds, and `past` more.
    auto effectOf = [](std::size_t past) {
        auto steps = base::Json::array();
        while (steps.size() < design_bounds::kMaxEffectSteps + past)
            steps.push_back({ { "filter", "LMBrightnessFilter" } });
        return base::Json { { "Effect", steps } };
    };
    struct Case {
        const char* name;
        std::function<void(base::Json& design, std::size_t past)> grow;
        // Past the bound the design opens cut rather than being refused.
        bool cut = false;
    };
    const Case cases[] = {
        { "text of one object",
            [&](base::Json& design, std::size_t past) {
                firstObject(design)["webUrl"]
                    = std::string(LMCanvasDocument::kMaxRecordTextBytes - bareText - 6 + past, 'a');
            } },
        { "values of one object",
            [&](base::Json& design, std::size_t past) {
                firstObject(design)["list"]
                    = base::Json(LMCanvasDocument::kMaxRecordValues - bareValues - 1 + past, base::Json(0));
            } },
        { "nesting of one object",
            [](base::Json& design, std::size_t past) {
                firstObject(design)["deep"] = nested(LMCanvasDocument::kMaxRecordDepth - 1 + past);
            } },
        { "a top-level section",
            [](base::Json& design, std::size_t past) {
                design["meme"] = base::Json { { "text",
                    std::string(LMCanvasDocument::kMaxRecordTextBytes - std::string("text").size() + past, 'a') } };
            } },
        { "a container's own keys",
            [](base::Json& design, std::size_t past) {
                design["stage"]["children"][0]["note"] = nested(LMCanvasDocument::kMaxRecordDepth - 1 + past);
            } },
        { "characters of a text, not its bytes",
            [](base::Json& design, std::size_t past) {
                firstObject(design)["type"] = "Text";
                std::string text;
                for (std::size_t i = 0; i < LMCanvasDocument::kMaxObjectTextCharacters + past; ++i)
                    text += "\xC3\xA9";
                firstObject(design)["text"] = text;
            },
            true },
        { "characters of a text, not its code points",
            [](base::Json& design, std::size_t past) {
                firstObject(design)["type"] = "Text";
                std::string text;
                for (std::size_t i = 0; i < LMCanvasDocument::kMaxObjectTextCharacters + past; ++i)
                    text += "e\xCC\x81";
                firstObject(design)["text"] = text;
            },
            true },
        { "code points of a text's characters",
            [](base::Json& design, std::size_t past) {
                firstObject(design)["type"] = "Text";
                std::string marks;
                for (std::size_t i = 1; i < design_bounds::kMaxTextCodePoints + past; ++i)
                    marks += "\xCC\x81";
                firstObject(design)["text"] = "e" + marks;
            },
            true },
        { "a meme caption",
            [](base::Json& design, std::size_t past) {
                design["meme"] = base::Json { { "bottom",
                    { { "text", std::string(LMCanvasDocument::kMaxObjectTextCharacters + past, 'a') } } } };
            },
            true },
        { "a text past a record's text",
            [](base::Json& design, std::size_t past) {
                firstObject(design)["type"] = "Text";
                firstObject(design)["text"] = std::string(
                    past ? LMCanvasDocument::kMaxRecordTextBytes : LMCanvasDocument::kMaxObjectTextCharacters, 'a');
            },
            true },
        { "objects",
            [](base::Json& design, std::size_t past) {
                auto& objects = design["stage"]["children"][0]["children"];
                while (objects.size() < LMCanvasDocument::kMaxCanvasObjects + past)
                    objects.push_back(bareSprite(objects.size()));
            },
            true },
        { "steps of an object's effect",
            [&](base::Json& design, std::size_t past) { firstObject(design)["appliedEffect"] = effectOf(past); },
            true },
        { "steps of the photo's effect",
            [&](base::Json& design, std::size_t past) {
                design["imageSettings"] = { { "appliedEffect", effectOf(past) } };
            },
            true },
        { "the stage's children",
            [](base::Json& design, std::size_t past) {
                auto& children = design["stage"]["children"];
                while (children.size() < LMCanvasDocument::kMaxCanvasObjects + past)
                    children.push_back(base::Json::object());
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto atBound = designOf(2);
        c.grow(atBound, 0);
        auto fit = LMCanvasDocument::fitWithinBounds(atBound);
        EXPECT_EQ(fit.refusal, std::nullopt);
        EXPECT_TRUE(fit.cuts.empty());
        EXPECT_FALSE(fit.cutDocument);
        auto pastBound = designOf(2);
        c.grow(pastBound, 1);
        fit = LMCanvasDocument::fitWithinBounds(pastBound);
        EXPECT_EQ(fit.refusal.has_value(), !c.cut);
        EXPECT_EQ(fit.cuts.size(), c.cut ? 1u : 0u);
        // What was cut is within every bound.
        if (fit.cutDocument) {
            EXPECT_TRUE(LMCanvasDocument::fitWithinBounds(*fit.cutDocument).cuts.empty());
        }
    }
}

// While the opening keeps it, the stored document is read once: a later change of the file is seen only once the
// opening is over.
TEST_F(LMCanvasDocumentOpeningTest, StoredDocumentIsReadOnceWhileTheOpeningKeepsIt)
{
    auto file = writeDesign("1700000010004", designOf(1));
    auto photo = designOf(1);
    photo["mode"] = "edit";
    {
        LMCanvasDocument::StoredDocumentKept kept("1700000010004");
        EXPECT_EQ(LMCanvasDocument::storedProjectMode("1700000010004"), shell::LM_MODE::_DESIGN);
        std::ofstream(file) << base::dumpPretty(photo);
        EXPECT_EQ(LMCanvasDocument::storedProjectMode("1700000010004"), shell::LM_MODE::_DESIGN);
        // Another project is read as it is.
        writeDesign("1700000010005", photo);
        EXPECT_EQ(LMCanvasDocument::storedProjectMode("1700000010005"), shell::LM_MODE::_PHOTO);
    }
    EXPECT_EQ(LMCanvasDocument::storedProjectMode("1700000010004"), shell::LM_MODE::_PHOTO);
}

// A web design goes through the same bounds: past the objects it opens what fits and says so (nothing of it is stored,
// so nothing is kept); past what a record can hold it loads nothing, and says why.
TEST_F(LMCanvasDocumentOpeningTest, TemplateOverTheBoundsLoadsWhatFitsAndSaysSo)
{
    auto canvas = makeCanvas();
    auto design = designOf(LMCanvasDocument::kMaxCanvasObjects + 1);
    design["title"] = "too many";
    canvas->document().loadTemplateDocument(design);
    EXPECT_EQ(canvas->document().webProjectTitle(), "too many");
    EXPECT_EQ(canvas->objects().arrayObjects().size(), LMCanvasDocument::kMaxCanvasObjects);
    ASSERT_EQ(m_host->refusals.size(), 1u);
    EXPECT_EQ(m_host->refusals[0],
        "This design holds more than the editor can open, so part of it was left out: 10,001 objects, more than the "
        "10,000 the editor can open: the one in front was left out.");

    auto other = makeCanvas();
    other->document().setWebProjectTitle("kept");
    auto huge = designOf(3);
    huge["title"] = "huge";
    firstObject(huge)["webUrl"] = std::string(LMCanvasDocument::kMaxRecordTextBytes, 'a');
    other->document().loadTemplateDocument(huge);
    EXPECT_EQ(other->document().webProjectTitle(), "kept");
    EXPECT_TRUE(other->objects().arrayObjects().empty());
    ASSERT_EQ(m_host->refusals.size(), 2u);
    EXPECT_EQ(m_host->refusals[1], LMCanvasDocument::boundsFailure(huge));
}

} // namespace

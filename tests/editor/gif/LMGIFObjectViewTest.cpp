/*
 * Checks an animated-GIF canvas object from its bytes to its saved record and back. GIF bytes are
 * encoded in memory, decoded to an AnimatedImage and handed to setGIF; toDictionary then writes a
 * record, and load or makeCopy builds a second object to compare with the first. The local form of
 * a record also puts the GIF into the project's data folder, so the fixture creates that folder
 * for projects "p" and "q" before a test body runs. The last test goes through a whole canvas
 * instead, adding, stopping, resuming and duplicating objects there.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "editor/LMCanvasObjects.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMGIFObjectView.h"
#include "platform/base/FileSystem.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/gif/GifWriter.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/AnimatedImageView.h"
#include "projects/store/LMProjectManager.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "tests/editor/export/GifBytes.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

using editor_export_test::makeGifBytes;

// A flat GIF of the given size and two frames.
std::vector<uint8_t> sizedGif(int width, int height)
{
    // Two solid frames, red then blue, each added with 0.2, which makes 0.4 in all; the canvas
    // test relies on that sum.
    gfx::GifWriter writer;
    for (auto colour : { gfx::Color { 1, 0, 0, 1 }, gfx::Color { 0, 0, 1, 1 } }) {
        auto bitmap = gfx::BitmapContext::create({ double(width), double(height) }, 1).value();
        bitmap->context().setFillColor(colour);
        bitmap->context().fillRect({ 0, 0, double(width), double(height) });
        EXPECT_TRUE(writer.addFrame(bitmap->makeImage(), 0.2).hasValue());
    }
    return writer.encode().value();
}

// Takes the decoded image straight out of the result, so pass only bytes that decode. The "not a
// GIF" case therefore hands its bytes to the canvas and does not come through here.
Ref<kit::AnimatedImage> animated(const std::vector<uint8_t>& bytes)
{
    return kit::AnimatedImage::create(bytes).value();
}

// Copies the bytes one for one. The length comes from the range, not from a terminator, so zero
// bytes inside a GIF survive.
std::string text(const std::vector<uint8_t>& bytes)
{
    return { bytes.begin(), bytes.end() };
}

class LMGIFObjectViewTest : public editor_canvas_test::CanvasTest {
protected:
    LMGIFObjectViewTest()
    {
        // create_directories also makes the missing parents and accepts a folder that is already
        // there.
        for (const char* project : { "p", "q" })
            std::filesystem::create_directories(projectFolder(project) / "data");
    }
    // An object of content 80 x 60 at (100, 50) showing the four-colour GIF.
    Ref<LMGIFObjectView> placedObject(std::optional<std::string> webUrl = std::nullopt)
    {
        // The object is 30 larger than its content each way, so 110 x 90 leaves 80 x 60. Passing
        // false to setGIF keeps that size, which the round-trip test counts on.
        auto object = LMGIFObjectView::create({ 0, 0, 110, 90 });
        object->setCenter({ 100, 50 });
        object->setGIF(animated(gif), webUrl, false);
        return object;
    }
    std::vector<std::string> dataFiles(const std::string& project) const
    {
        std::vector<std::string> names;
        // With an error code, a folder that cannot be opened gives an empty list instead of an
        // exception. The order of the entries is unspecified, so compare counts or sort first.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(projectFolder(project) / "data", error))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Kept as encoded bytes because the round trip compares them with the reloaded image's data(),
    // and the folder test writes them to disk as they are.
    std::vector<uint8_t> gif = makeGifBytes({ { 0, 20 }, { 1, 20 }, { 2, 20 }, { 3, 20 } });
};

TEST_F(LMGIFObjectViewTest, LocalRecordsRoundTripAtEachScale)
{
    struct Case {
        const char* name;
        double scale;
        std::optional<std::string> webUrl;
    };
    const Case cases[] = {
        { "scale 1", 1, std::nullopt },
        { "scale 2", 2, std::nullopt },
        { "from the web", 1, "https://media.example.com/a.gif" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = placedObject(c.webUrl);
        // The turn goes on the object's own transform while the flip goes on the content view.
        // That is why the angle can be read back below without undoing a mirror.
        source->setTransform(gfx::AffineTransform::makeRotation(0.3));
        source->flipHorizontal();
        source->setLocked(true);
        source->setObjectBackgroundColor(gfx::Color { 0, 1, 0, 1 });
        source->setEnableBackground(true);
        source->setObjectId("gif-1");
        // True asks for the local form, which stores the GIF in the project and notes its
        // reference in gifLocalUrl. The comparison below therefore has to come after this call.
        auto record = source->toDictionary("p", true);
        EXPECT_EQ(record["type"], "GIF");
        // Eight hex digits in the order red, green, blue, alpha: { 0, 1, 0, 1 } gives 00 FF 00 FF.
        EXPECT_EQ(record["backgroundColor"], "#00FF00FF");
        EXPECT_EQ(source->gifLocalUrl, record["dataUrl"]);

        // Starts at 300 x 300 so that the size found afterwards can only have come from the
        // record. The scale multiplies lengths and not angles: at 2 the content is 160 x 120 and
        // the centre (200, 100), while the turn stays 0.3.
        auto read = LMGIFObjectView::create({ 0, 0, 300, 300 });
        read->load("p", record, c.scale);
        EXPECT_EQ(read->objectId(), std::optional<std::string>("gif-1"));
        EXPECT_EQ(read->contentView()->bounds().size, (gfx::Size { 80 * c.scale, 60 * c.scale }));
        EXPECT_EQ(read->center(), (gfx::Point { 100 * c.scale, 50 * c.scale }));
        EXPECT_NEAR(std::atan2(read->transform().b, read->transform().a), 0.3, 1e-6);
        EXPECT_TRUE(read->isFlipHorizontal());
        EXPECT_FALSE(read->isFlipVertical());
        EXPECT_EQ(read->contentView()->transform().a, -1);
        EXPECT_TRUE(read->isLocked());
        EXPECT_TRUE(read->enableBackground());
        EXPECT_EQ(read->objectBackgroundColor(), (gfx::Color { 0, 1, 0, 1 }));
        ASSERT_TRUE(read->gifImage);
        EXPECT_EQ(read->gifImage->data(), gif);
        EXPECT_FALSE(read->isShowingEditingHandles());
        // The web address the GIF came from survives the reload, so the web form can still name it.
        EXPECT_EQ(read->gifWebUrl, c.webUrl.value_or(""));
        // The web form prefers the web address; without one it falls back to the local reference
        // that load took from the record.
        EXPECT_EQ(read->toDictionary("p", false)["dataUrl"], c.webUrl.value_or(record["dataUrl"].get<std::string>()));
    }
}

TEST_F(LMGIFObjectViewTest, TheWebFormNamesTheGifOnly)
{
    struct Case {
        const char* name;
        std::optional<std::string> webUrl;
        bool savedLocally;
        std::string expected;
    };
    auto local = placedObject();
    // This local save has to come first, as it gives the object the path the web form later
    // repeats. An object that was never saved answers with an empty string, so the web form stores
    // no file by itself.
    auto localPath = local->toDictionary("p", true)["dataUrl"].get<std::string>();
    const Case cases[] = {
        { "web GIF", "https://media.example.com/a.gif", false, "https://media.example.com/a.gif" },
        { "local GIF once saved", std::nullopt, true, localPath },
        { "local GIF never saved", std::nullopt, false, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = c.savedLocally ? local : placedObject(c.webUrl);
        auto record = object->toDictionary("p", false);
        EXPECT_EQ(record["dataUrl"], c.expected);
        // These keys must be absent altogether; a null or empty value would still fail the check.
        for (const char* key : { "webUrl", "backgroundEnabled", "backgroundColor" })
            EXPECT_FALSE(record.contains(key)) << key;
    }
    // An object that was never given a GIF still writes the key in the local form, so a reader can
    // count on finding it. Its value is left open here.
    EXPECT_TRUE(LMGIFObjectView::create({ 0, 0, 300, 300 })->toDictionary("p", true).contains("dataUrl"));
}

TEST_F(LMGIFObjectViewTest, OnlyFilesOfTheProjectDataFolderAreRead)
{
    // The same GIF placed where escaping references would lead.
    auto record = placedObject()->toDictionary("p", true);
    auto stored = record["dataUrl"].get<std::string>();
    // Both files hold a GIF that decodes. If load followed one of the references the image would
    // appear and the case would fail, whereas a missing target would look just like a refusal.
    ASSERT_TRUE(base::writeFile(projectsFolder() / "outside.gif", text(gif)).hasValue());
    std::filesystem::create_directories(projectFolder("p") / "data" / "sub");
    ASSERT_TRUE(base::writeFile(projectFolder("p") / "data" / "sub" / "x.gif", text(gif)).hasValue());
    // There are three outcomes: the stored file is shown; a "data/" reference that leads elsewhere
    // or to nothing hides the image view; an absolute, empty or absent reference gives no image
    // but leaves the view unhidden.
    struct Case {
        const char* name;
        std::optional<std::string> dataUrl;
        bool shown;
        bool hidden;
    };
    const Case cases[] = {
        { "its own file", stored, true, false },
        { "up and out", "data/../../outside.gif", false, true },
        { "into a sub-folder", "data/sub/x.gif", false, true },
        { "the folder itself", "data/..", false, true },
        { "a missing file", "data/missing.gif", false, true },
        { "an absolute path", (projectsFolder() / "outside.gif").string(), false, false },
        { "empty", "", false, false },
        { "absent", std::nullopt, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits its own copy, so an erased or replaced reference does not carry over to
        // the next one.
        auto entry = record;
        if (c.dataUrl)
            entry["dataUrl"] = *c.dataUrl;
        else
            entry.erase("dataUrl");
        auto read = LMGIFObjectView::create({ 0, 0, 300, 300 });
        read->load("p", entry, 1);
        EXPECT_EQ(read->gifImage != nullptr, c.shown);
        EXPECT_EQ(viewById<kit::AnimatedImageView>(*read, "imageView").isHidden(), c.hidden);
    }
}

TEST_F(LMGIFObjectViewTest, AnUnchangedGifKeepsItsFile)
{
    auto object = placedObject();
    // The first save writes the file. The second must find the GIF unchanged and return the same
    // reference, which leaves a single file in the folder.
    auto first = object->toDictionary("p", true)["dataUrl"];
    EXPECT_EQ(object->toDictionary("p", true)["dataUrl"], first);
    EXPECT_EQ(dataFiles("p").size(), 1u);

    auto read = LMGIFObjectView::create({ 0, 0, 300, 300 });
    read->load("p", object->toDictionary("p", true), 1);
    EXPECT_EQ(read->toDictionary("p", true)["dataUrl"], first) << "a reloaded GIF is its file";
    EXPECT_NE(read->toDictionary("q", true)["dataUrl"], "") << "another project gets a file of its own";

    // A new picture makes the remembered reference stale, so the next save has to name another
    // file.
    object->setGIF(animated(sizedGif(4, 4)), std::nullopt, false);
    auto changed = object->toDictionary("p", true)["dataUrl"];
    EXPECT_NE(changed, first);
    // The reference is relative to the project folder, not to its data folder. Once the file is
    // deleted, the next save must notice and store the GIF under a different name.
    std::filesystem::remove(projectFolder("p") / changed.get<std::string>());
    EXPECT_NE(object->toDictionary("p", true)["dataUrl"], changed) << "a file gone is written again";
}

TEST_F(LMGIFObjectViewTest, SetGIFSizesStickersAndPlainObjects)
{
    // Nothing sets isSticker here, so a new object counts as a sticker; the plain cases below
    // switch it off.
    auto sticker = LMGIFObjectView::create({ 0, 0, 230, 130 });
    ASSERT_EQ(sticker->contentView()->bounds().size, (gfx::Size { 200, 100 }));
    // With true, a sticker takes the GIF's own size: the content becomes 50 x 100 and the object,
    // 30 larger each way, 80 x 130.
    sticker->setGIF(animated(sizedGif(50, 100)), std::nullopt, true);
    EXPECT_EQ(sticker->contentView()->bounds().size, (gfx::Size { 50, 100 }));
    EXPECT_EQ(sticker->bounds().size, (gfx::Size { 80, 130 }));
    EXPECT_TRUE(viewById<kit::AnimatedImageView>(*sticker, "imageView").isAnimating());

    struct Case {
        const char* name;
        gfx::IntSize gif;
        gfx::Rect imageFrame;
    };
    // A plain object of content 200 x 100: the GIF covers its content, centred, the overflow cut equally.
    const Case cases[] = {
        { "wide", { 100, 25 }, { -100, 0, 400, 100 } },
        { "tall", { 50, 100 }, { 0, -150, 200, 400 } },
        { "of the content's aspect", { 40, 20 }, { 0, 0, 200, 100 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto plain = LMGIFObjectView::create({ 0, 0, 230, 130 });
        plain->isSticker = false;
        // Mirrored beforehand so the check below can tell that setGIF resets the flip.
        plain->flipHorizontal();
        plain->setGIF(animated(sizedGif(c.gif.width, c.gif.height)), std::nullopt, true);
        EXPECT_EQ(static_cast<ui::View&>(viewById<kit::AnimatedImageView>(*plain, "imageView")).frame(), c.imageFrame);
        EXPECT_FALSE(plain->isFlipHorizontal());
        // Unlike a sticker, a plain object keeps its size even when true is passed.
        EXPECT_EQ(plain->bounds().size, (gfx::Size { 230, 130 }));
    }
    sticker->clearGIF();
    EXPECT_TRUE(viewById<kit::AnimatedImageView>(*sticker, "imageView").isHidden());
    EXPECT_FALSE(sticker->gifImage);
}

TEST_F(LMGIFObjectViewTest, ACopyShowsWhatTheSourceShows)
{
    struct Case {
        const char* name;
        bool flipHorizontal;
        bool flipVertical;
    };
    for (const Case& c : { Case { "plain", false, false }, Case { "mirrored", true, false },
             Case { "upside down", false, true }, Case { "both", true, true } }) {
        SCOPED_TRACE(c.name);
        auto source = placedObject("https://media.example.com/a.gif");
        source->setTransform(gfx::AffineTransform::makeRotation(0.5));
        source->contentView()->setAlpha(0.4);
        source->setEnableBackground(true);
        // A permanent lock shows up on the copy as switched-off user interaction.
        source->setPermLocked(true);
        if (c.flipHorizontal)
            source->flipHorizontal();
        if (c.flipVertical)
            source->flipVertical();
        source->setObjectId("kept");
        auto copy = source->makeCopy();
        EXPECT_EQ(copy->isFlipHorizontal(), c.flipHorizontal);
        EXPECT_EQ(copy->isFlipVertical(), c.flipVertical);
        // The flags alone could agree while the picture is drawn the wrong way round, so the
        // transform that does the mirroring is compared as well.
        EXPECT_EQ(copy->contentView()->transform(), source->contentView()->transform());
        EXPECT_EQ(copy->transform(), source->transform());
        EXPECT_EQ(copy->contentView()->alpha(), 0.4);
        EXPECT_TRUE(copy->enableBackground());
        EXPECT_FALSE(copy->isUserInteractionEnabled());
        // Compares the references: the copy shares the decoded image and does not decode it again.
        EXPECT_EQ(copy->gifImage, source->gifImage);
        EXPECT_EQ(copy->gifWebUrl, "https://media.example.com/a.gif");
        // The source has the id "kept", but the copy must start without one, or two objects would
        // answer to the same id.
        EXPECT_FALSE(copy->objectId());
    }
}

TEST_F(LMGIFObjectViewTest, AddedGifsJoinTheCanvasAndItsPlayback)
{
    auto canvas = makePhotoCanvas();
    auto container = canvas->imgView()->bounds().size;
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        bool large;
        bool added;
        double aspect;
    };
    const Case cases[] = {
        { "small", sizedGif(40, 20), false, true, 2 },
        { "large and tall", sizedGif(20, 40), true, true, 0.5 },
        { "not a GIF", { 'n', 'o', 'p', 'e' }, false, false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Objects added by earlier cases stay on the canvas, so the count is taken afresh each
        // round.
        size_t before = canvas->objects().arrayObjects().size();
        // Emptied so that the single panel request expected below belongs to this case alone.
        m_host->panels.clear();
        canvas->objects().addGIFObject(text(c.data), std::string("https://media.example.com/g.gif"), c.large);
        ASSERT_EQ(canvas->objects().arrayObjects().size(), before + (c.added ? 1 : 0));
        if (!c.added)
            continue;
        auto* object = dynamic_cast<LMGIFObjectView*>(canvas->objects().arrayObjects().back().get());
        ASSERT_TRUE(object);
        double share = c.large ? 0.8 : 0.4;
        auto content = object->contentView()->bounds().size;
        // The GIF is fitted with its aspect kept, so one side is exactly the share of the
        // container and the other follows. Which side that is depends on the container's shape, so
        // either will do.
        EXPECT_TRUE(std::abs(content.width - share * container.width) < 1e-6
            || std::abs(content.height - share * container.height) < 1e-6);
        EXPECT_NEAR(content.width / content.height, c.aspect, 1e-6);
        EXPECT_EQ(object->center(), (gfx::Point { container.width / 2, container.height / 2 }));
        EXPECT_TRUE(object->enableMoveRestriction());
        EXPECT_EQ(object->gifWebUrl, "https://media.example.com/g.gif");
        ASSERT_EQ(m_host->panels.size(), 1u);
        EXPECT_EQ(m_host->panels[0].kind, LMToolPanelRequest::Kind::GifObjectEdit);
    }
    EXPECT_TRUE(canvas->objects().hasAnimatedExportContent());
    // Each GIF adds up to 0.4, yet the canvas answers 1, so the result is not simply the length of
    // the longest GIF.
    EXPECT_DOUBLE_EQ(canvas->objects().animationDuration(), 1);
    // The rejected data added nothing, so the last object is still the "large and tall" GIF.
    auto* object = dynamic_cast<LMGIFObjectView*>(canvas->objects().arrayObjects().back().get());
    canvas->objects().stopAnimations();
    EXPECT_FALSE(viewById<kit::AnimatedImageView>(*object, "imageView").isAnimating());
    canvas->objects().resumeAnimations();
    EXPECT_TRUE(viewById<kit::AnimatedImageView>(*object, "imageView").isAnimating());

    // Duplicating goes through the kind's copy.
    canvas->objects().setActiveObjectView(
        std::static_pointer_cast<LMObjectView>(canvas->objects().arrayObjects().back()));
    // Flipped after it was added and before duplicating, so the -1 on the copy shows that it took
    // the object's present state. The pointer stays valid because the canvas still holds the
    // object.
    object->flipHorizontal();
    canvas->objects().duplicateObject();
    auto* copy = dynamic_cast<LMGIFObjectView*>(canvas->objects().arrayObjects().back().get());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, object);
    EXPECT_EQ(copy->contentView()->transform().a, -1);
}

} // namespace

/*
 * Saves projects to disk and opens them again, checking the files, the JSON records and the
 * answers given to the completion. A save is asked of the canvas document, waits on the test
 * clock, writes the picture files, document, thumbnail and sticker, and then calls back; the tests
 * move the clock on and read the project folder. Failure is made real by capping the size of
 * written files, which shows what a save leaves behind when it cannot finish. The edition in
 * AppData is shared by all tests, so those that switch it set it back right after the call that
 * needs it.
 */
#include "editor/LMEditorView.h"

#include <csignal>
#include <fstream>
#include <sys/resource.h>

#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMImageObjectView.h"
#include "editor/LMProgressHUD.h"
#include "editor/LMVideoBackground.h"
#include "gpu/LMGpuScreenView.h"
#include "platform/av/AssetWriter.h"
#include "platform/av/AssetWriterInput.h"
#include "platform/av/Time.h"
#include "platform/av/VideoSettings.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/Layer.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentProject.h"
#include "projects/store/ShrunkImage.h"
#include "shell/AppData.h"
#include "tests/editor/canvas/CanvasTestSupport.h"
#include "tests/support/NoisyPicture.h"

namespace {

using namespace editor_canvas_test;

// File writes past `bytes` fail (EFBIG) while it lives; works for root too, whom permissions do not stop.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
        // save can handle.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        // Only the soft limit is lowered. The hard limit stays, as an unprivileged process could
        // not raise it again in the destructor.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit()
    {
        // The limit goes back before the signal handler, so there is no moment with the small
        // limit and the default, process-ending action.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    // Limit and handler belong to the whole process, so the object should live only around the
    // save under test; files written elsewhere meanwhile are capped too.
    rlimit m_previous {};
    void (*m_previousHandler)(int) { nullptr };
};

// What the completion was told. "called" tells a completion that answered false from one that
// never came.
struct SaveResult {
    bool called { false };
    bool saved { false };
    bool goOn { false };
    std::optional<std::string> message;
};

// A file that is missing or cannot be read gives an empty text, so callers compare or parse
// without a separate check.
std::string readText(const std::filesystem::path& path)
{
    auto text = base::readFile(path);
    return text.hasValue() ? text.value() : std::string();
}

// The error code form yields no entries for a missing folder instead of throwing. Directory order
// is unspecified, so the names are sorted to let two listings be compared.
std::vector<std::string> namesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class LMEditorViewSaveTest : public CanvasTest {
public:
    // Public and static because writeRedClip, a free function below, uses it too.
    static Ref<gfx::Image> flatImage(int width, int height) { return makeImage(width, height, { 0.9, 0.1, 0.1, 1 }); }

protected:
    // Asks for a save and moves the clock past its 300 ms delay. The completion writes into a
    // local variable, so it has to arrive before the advance returns; "called" stays false if it
    // does not.
    SaveResult save(LMEditorView& canvas)
    {
        SaveResult result;
        canvas.document().saveProject([&result](bool saved, bool goOn, const std::optional<std::string>& message) {
            result = { true, saved, goOn, message };
        });
        advance(0.3);
        return result;
    }

    // Empty when the document is missing or is not valid JSON, which is why callers assert on it
    // before reading keys.
    std::optional<base::Json> documentOf(const std::string& id)
    {
        return base::parseJson(readText(projectFolder(id) / "project.lumetto"));
    }
};

TEST_F(LMEditorViewSaveTest, SaveWritesTheProjectAfterTheDelayAndRecordsIt)
{
    auto canvas = makePhotoCanvas();
    canvas->document().setHasEdits(true);
    // Listens from before the save, so that notifications posted at any point of it are counted.
    PostedNames posted({ "LM_refreshProjectsNotification", "LM_refreshRecentProjectsNotification" });
    SaveResult result;
    canvas->document().saveProject([&result](bool saved, bool goOn, const std::optional<std::string>& message) {
        result = { true, saved, goOn, message };
    });
    EXPECT_TRUE(LMProgressHUD::isShowing());
    // Steps to just before the deadline and then the last 10 ms, which pins the delay to 0.30 s
    // from both sides.
    advance(0.29);
    EXPECT_FALSE(result.called) << "the save waits 300 ms after the HUD";
    advance(0.01);
    ASSERT_TRUE(result.called);
    EXPECT_TRUE(result.saved);
    EXPECT_TRUE(result.goOn);
    EXPECT_FALSE(result.message);
    EXPECT_TRUE(LMProgressHUD::isShowing()) << "the caller's completion dismisses the HUD";
    ASSERT_TRUE(canvas->inputs().localProjectId);
    std::string id = *canvas->inputs().localProjectId;
    EXPECT_FALSE(canvas->document().hasEdits());

    auto folder = projectFolder(id);
    EXPECT_TRUE(std::filesystem::exists(folder / "project.lumetto"));
    EXPECT_TRUE(std::filesystem::exists(folder / "thumbnail.png"));
    EXPECT_TRUE(std::filesystem::exists(folder / "sticker.png"));
    EXPECT_FALSE(std::filesystem::exists(folder / "web-project.lumetto")) << "not the flagship edition";
    EXPECT_FALSE(std::filesystem::exists(folder / "base_video.mp4"));
    // The canvas holds no objects besides its photo, so the photo's file is the only one.
    EXPECT_EQ(namesIn(folder / "data").size(), 1u);

    auto thumbnail = gfx::decodeImageFile(folder / "thumbnail.png");
    ASSERT_TRUE(thumbnail.hasValue());
    auto container = canvas->viewMainImageContainer()->bounds().size;
    // The thumbnail is drawn at three pixels a point: a container 390 points wide would give 1170
    // pixels.
    EXPECT_EQ(thumbnail.value()->pixelSize().width, int(container.width * 3));

    auto document = documentOf(id);
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)["version"], "v1");
    EXPECT_EQ((*document)["mode"], "edit");
    EXPECT_EQ((*document)["id"], id);
    EXPECT_TRUE((*document)["created"].is_number_integer());
    // The creation time is stored as a whole number of milliseconds; 1,700,000,000 s becomes
    // 1,700,000,000,000.
    EXPECT_EQ((*document)["created"], 1'700'000'000'000);
    EXPECT_EQ((*document)["webId"].get<std::string>().size(), 36u);
    EXPECT_EQ((*document)["stage"]["children"].size(), 3u);
    // The photo is the first child of the stage, in front of the containers in the list. Other
    // tests reach it by this index.
    EXPECT_EQ((*document)["stage"]["children"][0]["type"], "Sprite");

    bool listed = false;
    for (const auto& project : LMProjectFolderManager::shared().getAllProjects())
        listed |= project->projectId == id;
    EXPECT_TRUE(listed);
    bool recent = false;
    for (const auto& project : LMRecentManager::shared().getRecentProjects(std::nullopt)) {
        if (project->projectId != id)
            continue;
        recent = true;
        // The recent row is as large as the thumbnail's file, in pixels.
        EXPECT_EQ(project->thumbWidth, thumbnail.value()->pixelSize().width);
        EXPECT_EQ(project->thumbHeight, thumbnail.value()->pixelSize().height);
    }
    EXPECT_TRUE(recent);
    // The database's start-up reconciliation may post once without an object; the save posts with its id.
    size_t withId = 0;
    for (const auto& notification : posted.posted) {
        // The pointer form of any_cast gives null for an empty or different object instead of
        // throwing, so a post without an id is passed over and not counted.
        auto* object = std::any_cast<std::string>(&notification.object);
        withId += notification.name == "LM_refreshProjectsNotification" && object && *object == id;
    }
    EXPECT_EQ(withId, 1u);
    EXPECT_EQ(posted.count("LM_refreshRecentProjectsNotification"), 1u);
}

// The object pictures are encoded while the thumbnail is drawn: each is written once, as its own pixels, and the
// thumbnail is the canvas as it is drawn afterwards.
TEST_F(LMEditorViewSaveTest, SaveWritesEachObjectPictureOnceAndTheCanvasAsItIsDrawn)
{
    auto canvas = makePhotoCanvas();
    std::vector<Ref<gfx::Image>> pictures;
    for (int index = 0; index < 5; ++index) {
        // The widths run from 60 to 100 in steps of 10, so no two pictures can have the same
        // pixels. They are translucent, which brings alpha rounding into the comparison below.
        pictures.push_back(makeImage(60 + 10 * index, 50, { 0.2 * index, 0.6, 0.9 - 0.1 * index, 0.8 }));
        auto object = LMImageObjectView::create({ 0, 0, 90, 90 });
        object->setDelegate(canvas);
        canvas->imgView()->addSubview(object);
        // The same picture twice: one file.
        object->setImage(pictures[size_t(index % 4)], std::nullopt, false);
        object->setCenter({ 60.0 + 50 * index, 80.0 + 20 * index });
        canvas->objects().addToArrayObjects(object);
    }
    // The fifth picture was never given to an object, so it is dropped before counting. Four
    // pictures and the photo make five files expected.
    pictures.pop_back();
    advance(0.1);
    auto result = save(*canvas);
    ASSERT_TRUE(result.saved);
    auto folder = projectFolder(*canvas->inputs().localProjectId);

    // Comparing decoded pixels keeps the check independent of file names and of the PNG bytes.
    auto rgba = [](const gfx::Image& image) { return image.toRGBA(gfx::AlphaFormat::Premultiplied); };
    std::vector<std::vector<uint8_t>> written;
    for (const auto& name : namesIn(folder / "data")) {
        auto decoded = gfx::decodeImageFile(folder / "data" / name);
        ASSERT_TRUE(decoded.hasValue()) << name;
        written.push_back(rgba(*decoded.value()));
    }
    // The photo, and each picture once.
    EXPECT_EQ(written.size(), pictures.size() + 1);
    for (const auto& picture : pictures) {
        // The expected picture goes through PNG as well: PNG stores straight alpha, so converting
        // premultiplied colours there and back may shift a value by rounding.
        auto stored = rgba(*gfx::decodedAsPng(*picture).value());
        // Exactly one: none would mean a lost picture, and two would mean that the shared picture
        // was written for both of its objects.
        EXPECT_EQ(std::count(written.begin(), written.end(), stored), 1);
    }
    auto thumbnail = gfx::decodeImageFile(folder / "thumbnail.png");
    ASSERT_TRUE(thumbnail.hasValue());
    // Drawn again after the save, this must equal the stored thumbnail. The plain comparison
    // inside EXPECT_TRUE keeps a failure from printing whole pixel buffers.
    EXPECT_TRUE(rgba(*thumbnail.value()) == rgba(*gfx::decodedAsPng(*canvas->document().renderThumbnail()).value()));
}

// Reopened, the objects made from one stored picture share one decoded picture, and show it: a design of many
// stickers from a few pictures holds and resamples each picture once, not once an object. What is saved again is
// what was saved.
TEST_F(LMEditorViewSaveTest, ObjectsOfOneStoredPictureShareItWhenReopened)
{
    auto canvas = makePhotoCanvas();
    std::vector<Ref<gfx::Image>> pictures { makeImage(60, 50, { 0.2, 0.6, 0.9, 0.8 }),
        makeImage(70, 50, { 0.8, 0.3, 0.1, 0.6 }) };
    for (int index = 0; index < 5; ++index) {
        auto object = LMImageObjectView::create({ 0, 0, 90, 90 });
        object->setDelegate(canvas);
        canvas->imgView()->addSubview(object);
        // Objects 0, 2 and 4 get the first picture, objects 1 and 3 the second.
        object->setImage(pictures[size_t(index % 2)], std::nullopt, false);
        object->setCenter({ 60.0 + 50 * index, 80.0 + 20 * index });
        canvas->objects().addToArrayObjects(object);
    }
    advance(0.1);
    ASSERT_TRUE(save(*canvas).saved);
    std::string id = *canvas->inputs().localProjectId;
    auto firstDocument = documentOf(id);
    // Gives up the test's reference to the first canvas, so the reopened one is built from the
    // files.
    canvas = nullptr;

    auto reopened = openSavedProject(id);
    advance(0.1);
    const auto& objects = reopened->objects().arrayObjects();
    ASSERT_EQ(objects.size(), 5u);
    std::vector<Ref<gfx::Image>> read;
    for (const auto& view : objects) {
        auto* object = dynamic_cast<LMImageObjectView*>(view.get());
        // Checked before use, as the next line reads through the pointer; an object of another
        // kind or one without a picture stops the test here.
        ASSERT_TRUE(object && object->image());
        read.push_back(object->image());
        EXPECT_EQ(object->imageView()->layer().contents(), object->image()) << "the view shows the picture itself";
    }
    // Each object is compared with the one two places before it, 2 with 0, 3 with 1 and 4 with 2,
    // which follows the index % 2 used when they were made.
    for (size_t index = 2; index < read.size(); ++index)
        EXPECT_EQ(read[index], read[index - 2]) << "object " << index;
    // The two pictures must stay apart; without this check, one picture shown by all five objects
    // would pass the loop above.
    EXPECT_NE(read[0], read[1]);
    EXPECT_EQ(read[0]->toRGBA(gfx::AlphaFormat::Premultiplied),
        gfx::decodedAsPng(*pictures[0]).value()->toRGBA(gfx::AlphaFormat::Premultiplied));

    ASSERT_TRUE(save(*reopened).saved);
    auto secondDocument = documentOf(id);
    ASSERT_TRUE(firstDocument && secondDocument);
    // Collects the "dataUrl" of the objects inside the stage's containers, in document order. The
    // defaults make a child without children, such as the photo, add nothing.
    auto dataUrls = [](const base::Json& document) {
        std::vector<std::string> urls;
        auto stage = document.value("stage", base::Json::object());
        for (const auto& child : stage.value("children", base::Json::array())) {
            for (const auto& object : child.value("children", base::Json::array()))
                urls.push_back(object.value("dataUrl", ""));
        }
        return urls;
    };
    auto saved = dataUrls(*firstDocument);
    // Five objects name a file, though there are only two different picture files behind them.
    EXPECT_EQ(std::count_if(saved.begin(), saved.end(), [](const std::string& url) { return !url.empty(); }), 5);
    // Order counts as well: after reopening, each object must name the same file at the same place
    // in the document.
    EXPECT_EQ(dataUrls(*secondDocument), saved);
    EXPECT_EQ(namesIn(projectFolder(id) / "data").size(), 3u) << "the photo and each picture once";
}

// The thumbnail and the sticker are encoded on another thread while the document is written: their files hold
// the bytes the thumbnail's own encoding gives, also when the sticker has to be shrunk.
TEST_F(LMEditorViewSaveTest, ThumbnailAndStickerFilesAreTheThumbnailsEncodings)
{
    // Chooses the picture content: flat colour compresses to very little, while noise hardly
    // compresses and pushes the thumbnail over the sticker's byte limit.
    struct Case {
        const char* name;
        bool noisy;
    };
    for (auto c : { Case { "a sticker as large as the thumbnail", false }, Case { "a shrunk sticker", true } }) {
        SCOPED_TRACE(c.name);
        auto canvas = makePhotoCanvas();
        // Over the whole canvas: noise takes four bytes a pixel.
        auto object = LMImageObjectView::create({ 0, 0, 400, 400 });
        object->setDelegate(canvas);
        canvas->imgView()->addSubview(object);
        object->setImage(
            c.noisy ? testing_support::noisyPicture({ 600, 600 }, 5) : flatImage(40, 40), std::nullopt, false);
        object->setCenter(canvas->imgView()->bounds().center());
        canvas->objects().addToArrayObjects(object);
        advance(0.1);
        ASSERT_TRUE(save(*canvas).saved);
        auto folder = projectFolder(*canvas->inputs().localProjectId);

        // The same canvas is drawn again after the save. The byte comparison below relies on
        // drawing and encoding giving the same result each time.
        auto thumbnail = canvas->document().renderThumbnail();
        auto png = gfx::encodePng(*thumbnail);
        ASSERT_TRUE(png.hasValue());
        std::string thumbnailBytes(png.value().begin(), png.value().end());
        // Takes the finished PNG along with the image, so a thumbnail already below the limit can
        // be used as it is.
        auto sticker = shrinkImageBelowPngBytes(thumbnail, LMProjectManager::kStickerByteLimit, png.value());
        ASSERT_TRUE(sticker);
        // Makes sure that both cases take their own path: the image differs from the thumbnail
        // only when it had to be shrunk.
        EXPECT_EQ(sticker->image != thumbnail, c.noisy);
        EXPECT_TRUE(readText(folder / "thumbnail.png") == thumbnailBytes);
        EXPECT_TRUE(readText(folder / "sticker.png") == std::string(sticker->png.begin(), sticker->png.end()));
    }
}

TEST_F(LMEditorViewSaveTest, SecondSaveKeepsTheIdsAndOnlyTheFilesItNames)
{
    auto canvas = makePhotoCanvas();
    ASSERT_TRUE(save(*canvas).saved);
    std::string id = *canvas->inputs().localProjectId;
    auto first = *documentOf(id);
    // Moves the fixed time on by 100 s for the rest of the test. The second document must carry
    // the new time in "created" but keep its "webId".
    base::ScopedFixedNow later { base::Date(1'700'000'100.0) };
    ASSERT_TRUE(save(*canvas).saved);
    auto second = *documentOf(id);
    EXPECT_EQ(*canvas->inputs().localProjectId, id);
    EXPECT_EQ(second["webId"], first["webId"]);
    EXPECT_EQ(second["created"], 1'700'000'100'000);
    auto files = namesIn(projectFolder(id) / "data");
    ASSERT_EQ(files.size(), 1u) << "the first save's photo file is gone";
    // Records name their file relative to the project folder, with the "data/" prefix that a
    // listing of the folder lacks.
    EXPECT_EQ("data/" + files[0], second["stage"]["children"][0]["dataUrl"].get<std::string>());
}

TEST_F(LMEditorViewSaveTest, DisabledProjectExportCompletesAtOnce)
{
    auto canvas = makePhotoCanvas();
    // The flag is shared by the whole process, so it is set back right after the call. That is
    // early enough because the save answers before it returns, without any advance of the clock.
    shell::AppData::shared().enableExportProject = false;
    SaveResult result;
    canvas->document().saveProject([&result](bool saved, bool goOn, const std::optional<std::string>& message) {
        result = { true, saved, goOn, message };
    });
    shell::AppData::shared().enableExportProject = true;
    EXPECT_TRUE(result.called);
    EXPECT_FALSE(result.saved);
    // Not saved, yet told to go on: a switched-off export must not hold up the caller, unlike a
    // failed save, which answers false to both.
    EXPECT_TRUE(result.goOn);
    EXPECT_EQ(LMProgressHUD::showCountForTesting(), 0);
    EXPECT_TRUE(namesIn(projectsFolder()).empty());
}

// The work given to run while the thumbnail encodes (Share's export) runs once, before the completion, with the
// document written when the save writes one; a save that cannot write it runs it all the same.
TEST_F(LMEditorViewSaveTest, WorkWhileEncodingRunsOnceBeforeTheCompletion)
{
    for (bool fails : { false, true }) {
        SCOPED_TRACE(fails ? "the document cannot be written" : "saved");
        auto canvas = makePhotoCanvas();
        ASSERT_TRUE(save(*canvas).saved);
        std::string id = *canvas->inputs().localProjectId;
        // A former document no save writes again.
        std::string formerText = "{}";
        ASSERT_TRUE(base::writeFileAtomically(projectFolder(id) / "project.lumetto", formerText).hasValue());
        canvas->document().setHasEdits(true);
        int runs = 0;
        // Stays -1 if the completion never runs, which differs from 0, the value for a completion
        // that came before the work.
        int runsBeforeCompletion = -1;
        std::string documentMeanwhile;
        {
            // The optional sets the limit in the failing run only, and the block lifts it again
            // before the results are read. A document does not fit in 64 bytes.
            std::optional<ScopedFileSizeLimit> limit;
            if (fails)
                limit.emplace(64);
            // The first callback notes how often the work had run by then, and the second is the
            // work itself, which reads the document as it stands at that moment.
            canvas->document().saveProject(
                [&](bool, bool, const std::optional<std::string>&) { runsBeforeCompletion = runs; },
                [&] {
                    ++runs;
                    documentMeanwhile = readText(projectFolder(id) / "project.lumetto");
                });
            advance(0.3);
        }
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(runsBeforeCompletion, 1);
        // In the saved run the new document is already on disk when the work starts; in the
        // failing run the work still finds the old text.
        EXPECT_EQ(documentMeanwhile == formerText, fails);
        // Nothing rewrites the document after the work has read it, so an export made there
        // matches what remains on disk.
        EXPECT_EQ(documentMeanwhile, readText(projectFolder(id) / "project.lumetto"));
    }
}

// A save that cannot write its document reports it and keeps the former document with all its files.
TEST_F(LMEditorViewSaveTest, FailedWriteKeepsTheFormerDocumentAndItsFiles)
{
    auto canvas = makePhotoCanvas();
    ASSERT_TRUE(save(*canvas).saved);
    std::string id = *canvas->inputs().localProjectId;
    auto formerText = readText(projectFolder(id) / "project.lumetto");
    auto formerFiles = namesIn(projectFolder(id) / "data");
    // Marks unsaved edits, which a failed save must leave marked so that the work is not taken for
    // stored.
    canvas->document().setHasEdits(true);
    SaveResult result;
    {
        // Lives only for this save. The first save above had to succeed, as it makes the document
        // and files that must survive.
        ScopedFileSizeLimit limit(64);
        result = save(*canvas);
    }
    ASSERT_TRUE(result.called);
    EXPECT_FALSE(result.saved);
    EXPECT_FALSE(result.goOn);
    EXPECT_EQ(result.message, std::string(LMCanvasDocument::kSaveFailedMessage));
    EXPECT_TRUE(canvas->document().hasEdits());
    EXPECT_EQ(readText(projectFolder(id) / "project.lumetto"), formerText);
    // Equal listings mean two things: no file of the failed save is left behind, and none that the
    // former document names was removed.
    EXPECT_EQ(namesIn(projectFolder(id) / "data"), formerFiles);
}

TEST_F(LMEditorViewSaveTest, FailedFirstSaveRemovesTheFolderItMade)
{
    auto canvas = makePhotoCanvas();
    SaveResult result;
    {
        ScopedFileSizeLimit limit(64);
        result = save(*canvas);
    }
    EXPECT_FALSE(result.saved);
    // The canvas must not keep the id of a folder that is gone; it remains a project that was
    // never saved.
    EXPECT_FALSE(canvas->inputs().localProjectId);
    EXPECT_TRUE(namesIn(projectsFolder()).empty());
    EXPECT_TRUE(LMProjectFolderManager::shared().getAllProjects().empty());
}

TEST_F(LMEditorViewSaveTest, UnreadableDocumentIsNotOpenedNorWrittenOver)
{
    auto folder = projectFolder("1700000000123");
    std::filesystem::create_directories(folder / "data");
    // A document cut off in the middle. The temporary stream closes at the end of the statement,
    // so the text is on disk before the project is opened.
    std::ofstream(folder / "project.lumetto") << "{\"mode\": \"edit\", \"stage\": ";
    auto canvas = openSavedProject("1700000000123");
    EXPECT_TRUE(canvas->document().openFailed());
    ASSERT_EQ(m_host->alerts.size(), 1u);
    // With no readable mode the canvas falls back to photo, and one alert tells the user.
    EXPECT_EQ(canvas->inputs().mEditMode, shell::LM_MODE::_PHOTO);
    auto result = save(*canvas);
    // Saving is refused after a failed opening, since an almost empty canvas would replace a
    // document that may still be recovered. The text must remain the same to the last character.
    EXPECT_FALSE(result.saved);
    EXPECT_FALSE(result.goOn);
    EXPECT_EQ(readText(folder / "project.lumetto"), "{\"mode\": \"edit\", \"stage\": ");
}

TEST_F(LMEditorViewSaveTest, SavedPhotoProjectOpensAgain)
{
    auto canvas = makePhotoCanvas();
    // A flipped photo gives the reopened project a visible state to restore, besides ids and size.
    canvas->document().setFlipHorizontalPhotoForTesting(true);
    ASSERT_TRUE(save(*canvas).saved);
    std::string id = *canvas->inputs().localProjectId;
    auto webId = canvas->document().webProjectId();

    auto reopened = openSavedProject(id);
    EXPECT_FALSE(reopened->document().openFailed());
    EXPECT_TRUE(reopened->document().isLocalProject());
    // A saved project reopened from disk carries both marks, local and opened from a template, so
    // the second one alone does not mean a web template.
    EXPECT_TRUE(reopened->document().isOpenFromTemplate());
    EXPECT_EQ(reopened->inputs().mEditMode, shell::LM_MODE::_PHOTO);
    EXPECT_EQ(reopened->document().webProjectId(), webId);
    ASSERT_TRUE(reopened->inputs().image);
    EXPECT_EQ(reopened->inputs().image->size(), (gfx::Size { 400, 300 }));
    EXPECT_TRUE(reopened->document().isFlipHorizontalPhoto());
    // A horizontal scale of -1 mirrors the photo: the stored flag has to reach the view, not only
    // the document.
    EXPECT_EQ(reopened->photoImageView()->transform().a, -1);
    // Restoring values such as the flip must not count as an edit by the user.
    EXPECT_FALSE(reopened->document().hasEdits());
}

TEST_F(LMEditorViewSaveTest, ModeOfAStoredProject)
{
    // There is no such project yet: a missing document reads as photo mode, just as an unknown
    // mode does at the end.
    EXPECT_EQ(LMCanvasDocument::storedProjectMode("1700000000999"), shell::LM_MODE::_PHOTO);
    auto folder = projectFolder("1700000000999");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "project.lumetto") << R"({"mode": "design"})";
    EXPECT_EQ(LMCanvasDocument::storedProjectMode("1700000000999"), shell::LM_MODE::_DESIGN);
    std::ofstream(folder / "project.lumetto") << R"({"mode": "poster"})";
    EXPECT_EQ(LMCanvasDocument::storedProjectMode("1700000000999"), shell::LM_MODE::_PHOTO);
}

TEST_F(LMEditorViewSaveTest, DocumentWithoutAValidModeChangesNothing)
{
    auto folder = projectFolder("1700000000555");
    std::filesystem::create_directories(folder);
    // Valid JSON with an unknown mode. The other keys are there to show that none of them is taken
    // over: the title stays "kept" and the emoji flag stays off.
    std::ofstream(folder / "project.lumetto")
        << R"({"mode": "poster", "webId": "W", "title": "T", "isEmojiMode": true})";
    auto canvas = makeCanvas();
    canvas->document().setWebProjectTitle("kept");
    EXPECT_FALSE(canvas->document().loadProjectDocument("1700000000555"));
    EXPECT_EQ(canvas->document().webProjectTitle(), "kept");
    EXPECT_FALSE(canvas->inputs().isEmojiEditMode);
    EXPECT_FALSE(canvas->document().isLocalProject());
}

TEST_F(LMEditorViewSaveTest, TemplateIdIsAWebIdOnlyWhenDigitsAndTemplatesReadNoLocalFiles)
{
    auto png = gfx::encodePng(*makeImage(20, 10));
    // A real picture is stored in the local project with the same digits as the first template id.
    // If the template's relative "dataUrl" were looked up there, the picture would be found and
    // the image check below would fail.
    auto path = projectFolder("1700000000444") / "data" / "photo.png";
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.value().data()), png.value().size());
    struct Case {
        const char* id;
        std::optional<std::string> webId;
    };
    // Only an id made up of digits is taken as the web id; a path or a name with letters leaves it
    // empty, while the rest of the template still loads.
    const Case cases[]
        = { { "1700000000444", "1700000000444" }, { "../1700000000444", std::nullopt }, { "tpl-7", std::nullopt } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto canvas = makeCanvas();
        auto inputs = canvas->inputs();
        inputs.isEditTemplate = true;
        inputs.webProjectInfo = base::Json {
            { "mode", "edit" },
            { "id", c.id },
            { "title", "Holiday" },
            { "renderer", { { "width", 600.0 }, { "height", 400.0 }, { "devicePixelRatio", 2.0 } } },
            { "stage",
                { { "type", "Container" }, { "knownObject", "Stage" },
                    { "children",
                        base::Json::array({ { { "type", "Sprite" }, { "width", 20.0 }, { "height", 10.0 },
                            { "dataUrl", "data/photo.png" } } }) } } },
        };
        canvas->setInputs(inputs);
        canvas->setupEditor();
        EXPECT_TRUE(canvas->document().isOpenFromTemplate());
        EXPECT_FALSE(canvas->document().isLocalProject());
        EXPECT_EQ(canvas->document().webProjectId(), c.webId);
        EXPECT_EQ(canvas->document().webProjectTitle(), "Holiday");
        // The renderer's size is in pixels: 600 x 400 at a ratio of 2 gives 300 x 200 points.
        EXPECT_EQ(canvas->document().projectEditSize(), (gfx::Size { 300, 200 }));
        EXPECT_FALSE(canvas->inputs().image) << "a template names no file of a local project";
        ASSERT_TRUE(canvas->photoImageView()) << "the photo layer is laid out all the same";
    }
}

TEST_F(LMEditorViewSaveTest, DesignPreviewProjectIsRebuiltInItsOwnFolder)
{
    auto canvas = makePhotoCanvas();
    ASSERT_EQ(canvas->document().buildDesignPreviewProject(), std::string("design-preview-project"));
    // Built a second time on purpose: the fixed folder name must be reused, so that the listing
    // below still has a single entry.
    ASSERT_EQ(canvas->document().buildDesignPreviewProject(), std::string("design-preview-project"));
    EXPECT_EQ(namesIn(projectsFolder()), std::vector<std::string> { "design-preview-project" });
    auto document = documentOf("design-preview-project");
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)["created"], "");
    EXPECT_EQ((*document)["webId"], "");
    EXPECT_EQ((*document)["id"], "design-preview-project");
    EXPECT_FALSE(std::filesystem::exists(projectFolder("design-preview-project") / "thumbnail.png"));
    // The preview is a side product. The canvas must not take over its id, or the next save would
    // write into the preview folder.
    EXPECT_FALSE(canvas->inputs().localProjectId);
    EXPECT_FALSE(canvas->document().webProjectId());
}

TEST_F(LMEditorViewSaveTest, WebFormIsWrittenOnlyByTheFlagshipEdition)
{
    auto canvas = makePhotoCanvas();
    // Only this edition writes the web form. It is switched back straight after the save, before
    // the checks below.
    shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_LUMETTO;
    ASSERT_TRUE(save(*canvas).saved);
    shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
    auto id = *canvas->inputs().localProjectId;
    auto web = base::parseJson(readText(projectFolder(id) / "web-project.lumetto"));
    ASSERT_TRUE(web);
    for (const char* absent : { "version", "webId", "isEmojiMode", "keep_calm", "paint", "gif", "video" })
        EXPECT_FALSE(web->contains(absent)) << absent;
    // The two forms carry different ids: the local document has the project folder's id, the web
    // form has the web project id.
    EXPECT_EQ((*web)["id"], *canvas->document().webProjectId());
    EXPECT_TRUE((*web)["imageSettings"].is_object());
    EXPECT_EQ((*web)["appliedEffect"], base::Json::object());
    auto local = *documentOf(id);
    EXPECT_EQ((*web)["stage"]["children"][0]["dataUrl"], local["stage"]["children"][0]["dataUrl"])
        << "a picked photo is referenced by its stored file";
    EXPECT_FALSE((*web)["stage"]["children"][0].contains("webUrl"));
}

TEST_F(LMEditorViewSaveTest, WebFormWrittenOnItsOwnFollowsTheEditionAndMode)
{
    auto canvas = makePhotoCanvas();
    // Saved in the ordinary edition, which writes no web form but stores the photo file that the
    // separately built web form refers to.
    ASSERT_TRUE(save(*canvas).saved);
    auto id = *canvas->inputs().localProjectId;
    auto webFile = projectFolder(id) / "web-project.lumetto";
    auto photo = canvas->inputs().mEditMode;
    struct Case {
        const char* name;
        shell::LM_APP_TARGET edition;
        shell::LM_MODE mode;
        bool written;
    };
    const Case cases[] = {
        { "this edition", shell::LM_APP_TARGET::_VANTOR, photo, false },
        { "flagship photo", shell::LM_APP_TARGET::_LUMETTO, photo, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of a case before, so that its existence shows what this call did.
        std::filesystem::remove(webFile);
        auto inputs = canvas->inputs();
        inputs.mEditMode = c.mode;
        canvas->setInputs(inputs);
        shell::AppData::shared().appTarget = c.edition;
        canvas->document().buildWebProjectDocument(id);
        // Set back before the ASSERT, which may leave the test and would otherwise pass the
        // edition on to later tests.
        shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
        ASSERT_EQ(std::filesystem::exists(webFile), c.written);
        if (!c.written)
            continue;
        auto web = base::parseJson(readText(webFile));
        ASSERT_TRUE(web);
        EXPECT_EQ((*web)["id"], *canvas->document().webProjectId());
        EXPECT_EQ((*web)["stage"]["children"][0]["dataUrl"], (*documentOf(id))["stage"]["children"][0]["dataUrl"])
            << "the photo the save stored";
        EXPECT_TRUE(std::filesystem::exists(projectFolder(id) / "thumbnail.png")) << "the local project stays";
    }
}

TEST_F(LMEditorViewSaveTest, WebFormKeepsOnlyTheMakersPhotoAddresses)
{
    struct Case {
        const char* imageUrl;
        bool keptAsAddress;
    };
    // The host itself has to match, either exactly or as a subdomain. A domain name that appears
    // in the path, or only at the start of a longer host, does not count.
    const Case cases[] = {
        { "https://orvane.com/photos/beach.jpg", true },
        { "https://cdn.orvane.com/p/1.png", true },
        { "https://stock.example.com/orvane.com.jpg", false },
        { "https://orvane.com.example.net/x.png", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.imageUrl);
        auto canvas = makePhotoCanvas();
        auto inputs = canvas->inputs();
        inputs.imageUrl = c.imageUrl;
        canvas->setInputs(inputs);
        // The stored file is the fallback: it is what the record names when the web address is not
        // kept.
        canvas->document().setImageLocalUrl("data/local.png");
        auto record = canvas->document().photoToDictionary("", false);
        ASSERT_TRUE(record);
        EXPECT_EQ((*record)["dataUrl"], c.keptAsAddress ? std::string(c.imageUrl) : std::string("data/local.png"));
    }
}

TEST_F(LMEditorViewSaveTest, ThumbnailOfAnEmptyContainerIsTheAppIcon)
{
    auto canvas = makeCanvas({ 390, 600 });
    // With no area there is nothing to draw, so a picture of some size can only come from the
    // fallback.
    canvas->viewMainImageContainer()->setFrame({ 0, 0, 0, 0 });
    auto thumbnail = canvas->document().renderThumbnail();
    ASSERT_TRUE(thumbnail);
    EXPECT_GT(thumbnail->size().width, 0);
}

TEST_F(LMEditorViewSaveTest, TeardownStopsObservingGraphicPicks)
{
    auto canvas = makePhotoCanvas();
    // Counted relative to the present number, as other objects may be observing the same name.
    auto before = base::NotificationCenter::defaultCenter().observerCount("LM_selectedGraphicItemNotification");
    canvas->removeFromSuperview();
    canvas = nullptr;
    // Removing the view, dropping the test's reference and releasing the window together let the
    // canvas be destroyed, and with it the observer.
    m_window = nullptr;
    EXPECT_EQ(
        base::NotificationCenter::defaultCenter().observerCount("LM_selectedGraphicItemNotification"), before - 1);
    // Posted once the canvas is gone: an observer left behind would be called here on a destroyed
    // object.
    base::NotificationCenter::defaultCenter().post("LM_selectedGraphicItemNotification", makeImage(10, 10));
}

TEST_F(LMEditorViewSaveTest, TeardownClearsTheCurrentObject)
{
    auto canvas = makePhotoCanvas();
    auto object = canvas->objects().addGraphicImage(makeImage(40, 40), false, false, std::nullopt);
    ASSERT_TRUE(object);
    // Showing the handles makes the object the current one, a process-wide value that outlives the
    // canvas unless it is cleared.
    object->showEditingHandles(false);
    ASSERT_EQ(LMObjectView::currentObject(), object);
    canvas->removeFromSuperview();
    canvas = nullptr;
    m_window = nullptr;
    EXPECT_FALSE(LMObjectView::currentObject()) << "cleared though the object itself is still held";
}

// A clip of flat red frames.
base::Expected<void> writeRedClip(const std::filesystem::path& path)
{
    // The writer needs this order: add the input, start writing, start the session, append frames,
    // end the session, finish. The first step that fails returns its error to the caller.
    ASSIGN_OR_RETURN(Ref<av::AssetWriter> writer, av::AssetWriter::create(path));
    av::VideoSettings settings;
    settings.width = 64;
    settings.height = 48;
    settings.expectedFrameRate = 10;
    settings.encoderPreset = "ultrafast";
    ASSIGN_OR_RETURN(Ref<av::AssetWriterInput> video, writer->addVideoInput(settings));
    RETURN_IF_ERROR(writer->startWriting());
    writer->startSession(av::Time::zero());
    auto frame = LMEditorViewSaveTest::flatImage(64, 48);
    // Three frames at 0, 0.1 and 0.2 s. The session ends at 0.3 s, which gives the last frame the
    // same length as the others.
    for (int index = 0; index < 3; ++index)
        RETURN_IF_ERROR(video->appendImage(*frame, av::Time(index, 10)));
    writer->endSession(av::Time(3, 10));
    return writer->finishWriting();
}

TEST_F(LMEditorViewSaveTest, VideoCanvasKeepsItsClipAndShowsItsFirstFrame)
{
    auto clip = m_home.path() / "clip.mp4";
    ASSERT_TRUE(writeRedClip(clip).hasValue());
    auto canvas = makeClipCanvas(shell::LM_MODE::_PHOTO, shell::LM_EDIT_SOURCE_TYPE::_GIF, clip);
    EXPECT_TRUE(canvas->videoBackground().isEditableVideo());

    // Counted first, because drawing the thumbnail adds a view with the first frame for a moment
    // and must take it out again.
    auto containerViews = canvas->viewMainImageContainer()->subviews().size();
    auto thumbnail = canvas->document().renderThumbnail();
    ASSERT_TRUE(thumbnail);
    auto centre = thumbnail->pixelAt(thumbnail->pixelSize().width / 2, thumbnail->pixelSize().height / 2);
    // Loose bounds, since video encoding changes colours a little: the red of 0.9 is about 230 of
    // 255 before encoding.
    EXPECT_GT(centre.r, 180);
    EXPECT_LT(centre.g, 80);
    EXPECT_EQ(canvas->viewMainImageContainer()->subviews().size(), containerViews)
        << "the first frame's view is gone again";

    // The flagship edition is chosen so that the missing web form below is due to the video and
    // not to the edition.
    shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_LUMETTO;
    auto result = save(*canvas);
    shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
    ASSERT_TRUE(result.saved);
    auto id = *canvas->inputs().localProjectId;
    auto document = documentOf(id);
    ASSERT_TRUE(document);
    // The source type decides the key: a GIF source is stored under "gif" with a path relative to
    // the project folder, and "video" is left out.
    EXPECT_EQ((*document)["gif"], (base::Json { { "url", "base_video.mp4" } }));
    EXPECT_FALSE(document->contains("video"));
    EXPECT_TRUE(std::filesystem::exists(projectFolder(id) / "base_video.mp4"));
    EXPECT_FALSE(std::filesystem::exists(projectFolder(id) / "web-project.lumetto")) << "never for a video canvas";
}

} // namespace

/*
 * Runs the project store against a real folder tree and checks every result twice where it can: by
 * what the call returns and by the files then on disk, read directly. A test usually obtains a
 * project folder first, since saving does not make one, then saves, changes or removes things in
 * it and compares names and bytes. The tests share the fixture's store, clock and log, so ids
 * follow from the time a test sets. Failure shows as an empty optional, false or an empty string,
 * depending on the call, and the tests also check what a failed call leaves behind.
 */
#include "projects/store/LMProjectManager.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

#include "platform/base/FileSystem.h"
#include "platform/base/Uuid.h"
#include "platform/gfx/BitmapFile.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/StickerCellCopy.h"
#include "tests/projects/support/ProjectStoreTest.h"
#include "tests/support/ChannelDifference.h"

namespace {

using namespace projects_test;

using LMProjectManagerTest = ProjectStoreTest;

// The body never calls setup, so it relies on the fixture having set the store up with an app
// group before the test starts.
TEST_F(LMProjectManagerTest, SetupMakesProjectsFolderInGroupContainer)
{
    // This must be an ASSERT: the next line dereferences the optional, which is undefined when it
    // is empty.
    ASSERT_TRUE(projects().baseURL());
    EXPECT_EQ(*projects().baseURL(), projectsFolder());
    EXPECT_TRUE(std::filesystem::is_directory(projectsFolder()));
}

// Setting up a fresh store without giving it an app group id leaves it with no base folder. Every
// call that needs a container must then report failure through its return value rather than throw.
TEST_F(LMProjectManagerTest, WithoutAppGroupEveryOperationFailsQuietly)
{
    resetStores();
    projects().setup();
    EXPECT_FALSE(projects().baseURL());
    auto image = makeImage(4, 4);
    // The document is a proper object and the image a real one, so the refusals below come from
    // the absent container and not from bad arguments.
    base::Json document = { { "id", "1" } };

    EXPECT_FALSE(projects().createProjectFolder("1700000000000"));
    EXPECT_FALSE(projects().createNewProjectFolderForTesting());
    EXPECT_FALSE(projects().listProjects()) << "no container lists as nothing, not as an empty list";
    EXPECT_FALSE(projects().saveProject("1", document, image));
    EXPECT_FALSE(projects().writeJSON("1", document));
    EXPECT_FALSE(projects().saveWebProject("1", document));
    EXPECT_FALSE(projects().hasWebProject("1"));
    EXPECT_FALSE(projects().deleteProject(std::string("1")));
    EXPECT_FALSE(projects().duplicateProject("1"));
    EXPECT_FALSE(projects().thumbnailURL("1"));
    EXPECT_FALSE(projects().dataFolderURL("1"));
    // Calls that return a reference report failure as an empty string, so they are compared with
    // "" instead of being tested as a bool.
    EXPECT_EQ(projects().saveAssetData("1", bytesOf("x"), "png"), "");
    EXPECT_EQ(projects().setBaseVideo("1", std::nullopt), "");
    EXPECT_FALSE(projects().assetURL("1", "data/a.png"));
    // Web references need no container.
    EXPECT_TRUE(projects().assetURL("1", "https://example.com/a.png"));
}

// An empty id would name the "projects" folder itself; the others lead outside it or cannot be folder names.
TEST_F(LMProjectManagerTest, RefusedIdsTouchNothing)
{
    // One sentinel lies in the projects folder, which an empty id or "." would name. The other is
    // a real project.lumetto in a sibling folder, so "../outside" leads to a document that would
    // load if the id were accepted.
    std::string sentinel = "keep";
    writeText(projectsFolder() / "sentinel.txt", sentinel);
    writeText(projectsFolder().parent_path() / "outside" / "project.lumetto", sentinel);
    auto image = makeImage(4, 4);
    base::Json document = { { "id", "x" } };

    // The last id is the five characters 1, 2, NUL, 3, 4. Its length is passed because a plain C
    // string would stop at the NUL, and the literal is split because "\034" would be read as a
    // single octal escape. Handed to the system as a path, such an id would be cut to "12" and
    // name another project.
    for (std::string projectId : { std::string(), std::string("."), std::string(".."), std::string("a/b"),
             std::string("../outside"), std::string("/tmp"),
             std::string("12\0"
                         "34",
                 5) }) {
        SCOPED_TRACE("id \"" + projectId + "\"");
        EXPECT_FALSE(LMProjectManager::isUsableProjectId(projectId));
        EXPECT_FALSE(projects().createProjectFolder(projectId));
        EXPECT_FALSE(projects().saveProject(projectId, document, image));
        EXPECT_FALSE(projects().writeJSON(projectId, document));
        EXPECT_FALSE(projects().saveWebProject(projectId, document));
        EXPECT_FALSE(projects().saveSticker(projectId, image));
        EXPECT_FALSE(projects().loadProject(projectId));
        EXPECT_FALSE(projects().deleteProject(projectId));
        EXPECT_FALSE(projects().duplicateProject(projectId));
        EXPECT_FALSE(projects().thumbnailURL(projectId));
        EXPECT_FALSE(projects().dataFolderURL(projectId));
        EXPECT_EQ(projects().saveAssetData(projectId, bytesOf("x"), "png"), "");
        EXPECT_FALSE(projects().assetURL(projectId, "data/a.png"));
        EXPECT_EQ(projects().setBaseVideo(projectId, std::nullopt), "");
        // No result is checked here; whether this call touched anything shows in the sentinels
        // after the loop.
        projects().clearSubfolder(projectId);
        EXPECT_FALSE(projects().removeUnreferencedAssets(projectId, document));
    }
    EXPECT_EQ(readText(projectsFolder() / "sentinel.txt"), sentinel);
    EXPECT_EQ(readText(projectsFolder().parent_path() / "outside" / "project.lumetto"), sentinel);
    // The exact listing also catches additions: a document or picture saved under the empty id
    // would appear beside the sentinel.
    EXPECT_EQ(namesIn(projectsFolder()), std::vector<std::string> { "sentinel.txt" });
    // A usable id need not be a number; the rule only concerns whether it can name one folder
    // inside the projects folder.
    EXPECT_TRUE(LMProjectManager::isUsableProjectId("design-preview-project"));
}

TEST_F(LMProjectManagerTest, TimestampIsWholeMillisecondsSince1970)
{
    // In milliseconds this is 1700000000123.9. The expected 123 at the end shows the fraction is
    // cut off; rounding would give 124.
    setNow(1'700'000'000.1239);
    EXPECT_EQ(LMProjectManager::timestamp(), "1700000000123");
}

// Getting the id back does not prove that "data" exists: the subfolder is made with a new project
// folder, while a folder already there is accepted as it stands.
TEST_F(LMProjectManagerTest, CreateProjectFolderMakesDataFolderButReusesExistingFolderUnchanged)
{
    EXPECT_EQ(projects().createProjectFolder("1700000000000"), "1700000000000");
    EXPECT_TRUE(std::filesystem::is_directory(folderOf("1700000000000") / "data"));

    std::filesystem::create_directories(folderOf("1600000000000"));
    EXPECT_EQ(projects().createProjectFolder("1600000000000"), "1600000000000");
    EXPECT_FALSE(std::filesystem::exists(folderOf("1600000000000") / "data"));
}

TEST_F(LMProjectManagerTest, NewProjectWhoseMillisecondIsTakenMovesToNextFreeOne)
{
    // The clock stands still for the whole test. Millisecond 000 is taken by a folder and 001 by a
    // file, so the first call steps to 002; that folder then takes its own name, and the second
    // call steps on to 003.
    setNow(1'700'000'000.0);
    std::filesystem::create_directories(folderOf("1700000000000"));
    writeText(folderOf("1700000000001"), "a stray file takes the name as well");

    auto first = projects().createNewProjectFolderForTesting();
    auto second = projects().createNewProjectFolderForTesting();
    EXPECT_EQ(first, "1700000000002");
    EXPECT_EQ(second, "1700000000003");
    EXPECT_TRUE(std::filesystem::is_directory(folderOf("1700000000003") / "data"));
    EXPECT_TRUE(namesIn(folderOf("1700000000000")).empty()) << "the taken folder is left alone";
}

TEST_F(LMProjectManagerTest, SaveWritesDocumentThumbnailAndSticker)
{
    auto projectId = *projects().createNewProjectFolderForTesting();
    // The image is 20 by 10 points at scale 2, so it has 40 by 20 pixels. The thumbnail must keep
    // all of them, and because the PNG is read back at one pixel per point, its size is reported
    // as 40 by 20 rather than 20 by 10.
    auto image = makeImage(20, 10, 2);
    base::Json document = editorDocument(projectId, {});
    ASSERT_TRUE(projects().saveProject(projectId, document, image));

    EXPECT_EQ(projects().loadProject(projectId), document);
    auto thumbnail = gfx::decodeImageFile(folderOf(projectId) / "thumbnail.png");
    ASSERT_TRUE(thumbnail.hasValue());
    EXPECT_EQ(thumbnail.value()->pixelSize(), gfx::IntSize(40, 20)) << "the thumbnail keeps the pixel size";
    EXPECT_EQ(projects().thumbnailSize(projectId), gfx::Size(40, 20)) << "one point is one pixel";
    // The sticker holds the same bytes as the thumbnail, so one picture passed to a save updates
    // both files.
    EXPECT_EQ(readText(folderOf(projectId) / "sticker.png"), readText(folderOf(projectId) / "thumbnail.png"));
    EXPECT_NE(readText(folderOf(projectId) / "project.lumetto").find('\n'), std::string::npos) << "pretty-printed";
}

// The sticker browser's cells read a cell-size copy of the sticker, written after it at every save and stamped with
// the sticker file as written, so that the browser shows it beside that very sticker only. A save removes the PNG
// copy of former versions.
TEST_F(LMProjectManagerTest, SavesWriteTheStickerAndItsCellSizeCopy)
{
    // The cases cover wide and tall pictures, a small one, and both ways a sticker gets written.
    // The last case calls saveSticker alone, which shows that the cell copy goes with the sticker
    // and not with the document save.
    struct Case {
        const char* name;
        int width;
        int height;
        bool saveProject;
    };
    for (auto c : { Case { "a large project", 600, 300, true }, Case { "a small project", 40, 20, true },
             Case { "a sticker alone", 300, 600, false } }) {
        SCOPED_TRACE(c.name);
        auto projectId = *projects().createNewProjectFolderForTesting();
        auto former = folderOf(projectId) / "sticker-cell.png";
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before the save has to find and remove the file.
        std::ofstream(former) << "a former copy";
        auto image = makeImage(c.width, c.height);
        ASSERT_TRUE(c.saveProject ? projects().saveProject(projectId, editorDocument(projectId, {}), image)
                                  : projects().saveSticker(projectId, image));
        auto sticker = gfx::decodeImageFile(folderOf(projectId) / "sticker.png");
        ASSERT_TRUE(sticker.hasValue());
        // The stamp comes from the sticker as it now lies on disk and is passed to the read below,
        // so the test fails if the copy was stamped for any other state of that file.
        auto stamp = gfx::fileStampOf(folderOf(projectId) / "sticker.png");
        ASSERT_TRUE(stamp.hasValue());
        auto copy
            = gfx::readBitmapFile(folderOf(projectId) / gfx::kStickerCellFile, stamp.value(), gfx::kStickerCellSide);
        ASSERT_TRUE(copy.hasValue()) << copy.error().toString();
        // The reference is scaled from the decoded sticker file, not from the image passed in,
        // because the copy has to match what the sticker shows.
        auto expected = gfx::scaledToFit(sticker.value(), gfx::kStickerCellSide);
        // Equal sizes are asserted first because the comparison below walks the expected image's
        // width and height and reads the copy at the same coordinates.
        ASSERT_EQ(copy.value()->pixelSize(), expected->pixelSize());
        // The pixels are compared with a tolerance: a channel may differ by 1 at most, so the copy
        // need not be bit-identical to the scaled picture.
        EXPECT_LE(
            testing_support::largestChannelDifference(
                expected->pixelWidth(), expected->pixelHeight(), [&](int x, int y) { return expected->pixelAt(x, y); },
                [&](int x, int y) { return copy.value()->pixelAt(x, y); }),
            1);
        EXPECT_FALSE(std::filesystem::exists(former));
    }
}

TEST_F(LMProjectManagerTest, SaveWithoutImageKeepsFormerThumbnailAndSticker)
{
    auto projectId = *projects().createNewProjectFolderForTesting();
    ASSERT_TRUE(projects().saveProject(projectId, editorDocument(projectId, {}), makeImage(8, 8)));
    // Both files are read before the second save, since comparing bytes is what tells an untouched
    // file from one written again.
    std::string thumbnail = readText(folderOf(projectId) / "thumbnail.png");
    std::string sticker = readText(folderOf(projectId) / "sticker.png");

    base::Json second = editorDocument(projectId, {});
    // The changed title makes the two documents differ, so loading the second one proves it was
    // replaced while the pictures were left alone.
    second["title"] = "second";
    ASSERT_TRUE(projects().saveProject(projectId, second, nullptr));
    EXPECT_EQ(projects().loadProject(projectId), second);
    EXPECT_EQ(readText(folderOf(projectId) / "thumbnail.png"), thumbnail);
    EXPECT_EQ(readText(folderOf(projectId) / "sticker.png"), sticker);
}

TEST_F(LMProjectManagerTest, SaveFailsWhenDocumentCannotBeWritten)
{
    // Saving does not create the project folder. A caller has to make it first, and a save under
    // an unknown id must not leave a half-made project behind.
    EXPECT_FALSE(projects().saveProject("1700000000000", { { "id", "1700000000000" } }, makeImage(4, 4)))
        << "no folder for the id";
    EXPECT_FALSE(std::filesystem::exists(folderOf("1700000000000")));

    auto projectId = *projects().createNewProjectFolderForTesting();
    EXPECT_FALSE(projects().saveProject(projectId, base::Json::array({ 1, 2 }), makeImage(4, 4)))
        << "a document is an object";
    EXPECT_FALSE(projects().writeJSON(projectId, "text"));
    // Both refusals happen before anything is written: the folder holds neither a document nor a
    // picture made from the valid image that came with the array.
    EXPECT_TRUE(namesIn(folderOf(projectId)) == std::vector<std::string> { "data" });
}

TEST_F(LMProjectManagerTest, FailedDocumentWriteLeavesOldDocumentIntact)
{
    auto projectId = *projects().createNewProjectFolderForTesting();
    base::Json old = { { "id", projectId } };
    ASSERT_TRUE(projects().saveProject(projectId, old, makeImage(4, 4)));
    std::string thumbnail = readText(folderOf(projectId) / "thumbnail.png");
    // Each reference has 5 + 36 + 4 = 45 characters, so fifty of them take at least 2250 bytes,
    // far over the 256 allowed below. The write therefore breaks off partway and does not merely
    // get refused at the start.
    base::Json large = editorDocument(projectId, std::vector<std::string>(50, "data/" + std::string(36, 'A') + ".png"));

    {
        // The limit is confined to this block so that the checks after it run under normal
        // conditions. The picture differs from the one saved before, so a thumbnail written in
        // spite of the failed document would show.
        ScopedFileSizeLimit limit(256);
        EXPECT_FALSE(projects().saveProject(projectId, large, makeImage(4, 4, 1, true)));
        EXPECT_FALSE(projects().writeJSON(projectId, large));
        EXPECT_FALSE(projects().saveWebProject(projectId, large));
    }
    EXPECT_EQ(projects().loadProject(projectId), old);
    EXPECT_EQ(readText(folderOf(projectId) / "thumbnail.png"), thumbnail)
        << "a save whose document failed writes no thumbnail";
    // No web form existed before, so its failed write must leave none; a partial file under the
    // final name would be reported as a web project.
    EXPECT_FALSE(projects().hasWebProject(projectId));
    EXPECT_EQ(namesIn(folderOf(projectId)),
        (std::vector<std::string> { "data", "project.lumetto", "sticker-cell.bitmap", "sticker.png", "thumbnail.png" }))
        << "no temporary file is left behind";
}

TEST_F(LMProjectManagerTest, APictureThatCannotBeWrittenFailsTheSave)
{
    // The document is written before the pictures, so a save can fail with the new document
    // already in place. These cases stop the picture step in different ways and check what remains
    // on either side of it.
    enum class Block { FileSize, ThumbnailFolder, StickerFolder };
    struct Case {
        const char* name;
        Block block;
    };
    for (auto c : { Case { "no room for the picture", Block::FileSize },
             Case { "a folder where the thumbnail goes", Block::ThumbnailFolder },
             Case { "a folder where the sticker goes", Block::StickerFolder } }) {
        SCOPED_TRACE(c.name);
        auto projectId = *projects().createNewProjectFolderForTesting();
        base::Json next = { { "id", projectId }, { "n", 2 } };
        if (c.block == Block::FileSize) {
            // A full save first gives the project a good thumbnail, so the limited save has
            // something it could damage.
            ASSERT_TRUE(projects().saveProject(projectId, { { "id", projectId } }, makeImage(4, 4)));
            std::string thumbnail = readText(folderOf(projectId) / "thumbnail.png");
            {
                // Room for the small document, not for the noisy picture.
                ScopedFileSizeLimit limit(2000);
                EXPECT_FALSE(projects().saveProject(projectId, next, makeImage(64, 64, 1, true)));
            }
            EXPECT_EQ(readText(folderOf(projectId) / "thumbnail.png"), thumbnail) << "the old thumbnail stays whole";
        } else {
            auto blocked = folderOf(projectId) / (c.block == Block::ThumbnailFolder ? "thumbnail.png" : "sticker.png");
            // The folder in the way is given a subfolder, so it is not empty and a plain remove
            // could not clear it either. The save has to report failure and leave the folder
            // alone.
            std::filesystem::create_directories(blocked / "inside");
            EXPECT_FALSE(projects().saveProject(projectId, next, makeImage(8, 8)));
            // saveSticker does not depend on the thumbnail: it succeeds when only thumbnail.png is
            // blocked and fails when sticker.png is.
            EXPECT_EQ(projects().saveSticker(projectId, makeImage(8, 8)), c.block != Block::StickerFolder);
            EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside")) << "nothing in the way is removed";
        }
        // A false result from saveProject does not mean that nothing changed: the new document is
        // loaded here in every case, even where its picture never reached the disk.
        EXPECT_EQ(projects().loadProject(projectId), next) << "the document written before the picture stays";
    }
}

TEST_F(LMProjectManagerTest, LoadJsonGivesOnlyObjects)
{
    auto projectId = *projects().createNewProjectFolderForTesting();
    // A whole document of `size` bytes.
    auto padded = [](size_t size) {
        // The head is 20 characters and the tail 2, so the padding is size minus 22 and the text
        // comes out at exactly the size asked for. The size must be at least 22, since the
        // unsigned subtraction would wrap below that.
        std::string head = R"({"id": "x", "pad": ")", tail = R"("})";
        return head + std::string(size - head.size() - tail.size(), 'a') + tail;
    };
    // The two padded cases pin the limit as inclusive: a document of exactly kDocumentByteLimit
    // bytes loads, and one byte more does not, though both are well-formed objects.
    struct Case {
        const char* name;
        std::optional<std::string> content;
        bool loads;
    } cases[] = {
        { "object", R"({"id": "x"})", true },
        { "array", "[1, 2]", false },
        { "bare string", R"("text")", false },
        { "malformed", R"({"id": )", false },
        { "missing", std::nullopt, false },
        { "as large as a document may be", padded(LMProjectManager::kDocumentByteLimit), true },
        { "larger than a document may be", padded(LMProjectManager::kDocumentByteLimit + 1), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The former case's file goes first, otherwise "missing" would read what the case before
        // it wrote. Removing a file that is not there is no error, which the first case needs.
        std::filesystem::remove(folderOf(projectId) / "project.lumetto");
        if (c.content)
            writeText(folderOf(projectId) / "project.lumetto", *c.content);
        EXPECT_EQ(projects().loadProject(projectId).has_value(), c.loads);
    }
    writeText(folderOf(projectId) / "web-project.lumetto", R"({"web": true})");
    EXPECT_EQ(projects().loadJSON(projectId, LMProjectManager::kWebProjectFile), base::Json({ { "web", true } }));
    // The second argument picks one of the known document files and is not a free path, so a name
    // that climbs out of the project gives nothing.
    EXPECT_FALSE(projects().loadJSON(projectId, "../../outside.json")) << "only the two document names";
}

TEST_F(LMProjectManagerTest, WebProjectIsWrittenAndReported)
{
    auto projectId = *projects().createNewProjectFolderForTesting();
    EXPECT_FALSE(projects().hasWebProject(projectId));
    ASSERT_TRUE(projects().saveWebProject(projectId, { { "id", projectId } }));
    EXPECT_TRUE(projects().hasWebProject(projectId));
    // The path is logged as a file URL, so the log is searched for the scheme as well as the text
    // before it.
    EXPECT_NE(log().find("Web Project File Path:  file://"), std::string::npos) << log();
}

TEST_F(LMProjectManagerTest, ListingIsDescendingTextOrderWithoutDesignPreview)
{
    // With a container in place, no projects means an empty list; an empty optional is kept for a
    // store that has no container.
    EXPECT_EQ(projects().listProjects(), std::vector<std::string> {});
    // This id is usable and its folder is real, yet listing leaves it out, so code that counts
    // projects through listProjects will not see it.
    std::filesystem::create_directories(folderOf("design-preview-project"));
    EXPECT_EQ(projects().listProjects(), std::vector<std::string> {});

    // The folders are made in no particular order, so the expected order has to come from sorting
    // and not from creation.
    for (const char* name : { "1700000000001", "999999999999", "1700000000000", "1600000000000" })
        std::filesystem::create_directories(folderOf(name));
    writeText(folderOf(".stray"), "hidden names are projects being saved or removed");
    // A twelve-digit id sorts by its characters, not its value.
    EXPECT_EQ(projects().listProjects(),
        (std::vector<std::string> { "999999999999", "1700000000001", "1700000000000", "1600000000000" }));
}

TEST_F(LMProjectManagerTest, DuplicateCopiesEveryFileAndRewritesIdAndCreated)
{
    setNow(1'700'000'000.0);
    auto source = saveEditorProject("", 3);
    ASSERT_FALSE(source.empty());
    // The base video lies beside "data" and not in it, so the copy must take in the files of the
    // project folder itself as well.
    writeText(m_home.path() / "video.mp4", "video bytes");
    ASSERT_EQ(projects().setBaseVideo(source, m_home.path() / "video.mp4"), "base_video.mp4");

    // Half a second later the millisecond clock reads 1700000000500, which is free, so the copy's
    // id is known exactly.
    setNow(1'700'000'000.5);
    auto copy = projects().duplicateProject(source);
    ASSERT_EQ(copy, "1700000000500");
    auto document = projects().loadProject(*copy);
    ASSERT_TRUE(document);
    EXPECT_EQ((*document)["id"], *copy);
    EXPECT_GE((*document)["created"].get<int64_t>(), 1700000000500);
    auto original = *projects().loadProject(source);
    // The stage still names its pictures by the same references. They work in the copy because
    // they are relative to the project folder and the files keep their names.
    EXPECT_EQ((*document)["stage"], original["stage"]) << "every other key stays";
    // These files must match byte for byte, the web form included, so the new id and creation time
    // are written into project.lumetto alone.
    for (const auto& name : { "thumbnail.png", "sticker.png", "web-project.lumetto", "base_video.mp4" })
        EXPECT_EQ(readText(folderOf(*copy) / name), readText(folderOf(source) / name)) << name;
    auto dataNames = namesIn(folderOf(source) / "data");
    EXPECT_EQ(dataNames.size(), 3u);
    EXPECT_EQ(namesIn(folderOf(*copy) / "data"), dataNames);
    for (const auto& name : dataNames)
        EXPECT_EQ(readText(folderOf(*copy) / "data" / name), readText(folderOf(source) / "data" / name));
}

TEST_F(LMProjectManagerTest, DuplicatesWithinOneMillisecondGetSeparateIds)
{
    auto source = saveEditorProject("", 1);
    // The test does not move the clock between these calls, so the second copy finds its first
    // choice of name taken and has to step on, as a new project does.
    auto first = projects().duplicateProject(source);
    auto second = projects().duplicateProject(source);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // The id inside the document must follow the name finally chosen, not the one tried first.
    EXPECT_EQ(projects().loadProject(*second)->at("id"), *second);
    EXPECT_FALSE(projects().duplicateProject("1234")) << "no such project";
}

TEST_F(LMProjectManagerTest, DeleteRemovesFolder)
{
    auto projectId = saveEditorProject("", 2);
    EXPECT_TRUE(projects().deleteProject(projectId));
    EXPECT_FALSE(std::filesystem::exists(folderOf(projectId)));
    // Deleting a project that is not there counts as done, so a caller may repeat a removal.
    // Passing no id at all is refused instead, as the next line shows.
    EXPECT_TRUE(projects().deleteProject(std::string("1234"))) << "nothing there is success";
    EXPECT_FALSE(projects().deleteProject(std::nullopt));
    EXPECT_TRUE(std::filesystem::is_directory(projectsFolder()));
}

TEST_F(LMProjectManagerTest, AssetDataIsStoredUnderNewUuidName)
{
    auto projectId = *projects().createNewProjectFolderForTesting();
    std::string reference = projects().saveAssetData(projectId, bytesOf("png bytes"), "png");
    // The reference is "data/" with 5 characters, a UUID with 36 and ".png" with 4, which makes
    // 45. The substr(5, 36) calls below cut the UUID out by the same numbers.
    ASSERT_EQ(reference.size(), 45u) << reference;
    EXPECT_TRUE(reference.starts_with("data/"));
    EXPECT_TRUE(reference.ends_with(".png"));
    auto uuid = base::Uuid::parse(reference.substr(5, 36));
    ASSERT_TRUE(uuid);
    // Parsing and printing again gives the upper-case form, so this comparison fails if the file
    // was named in lower case.
    EXPECT_EQ(uuid->toString(), reference.substr(5, 36)) << "upper-case form";
    EXPECT_EQ(readText(folderOf(projectId) / reference), "png bytes");

    // Without bytes there is nothing to store: the answer is an empty reference and, as the count
    // below shows, no empty file is left.
    EXPECT_EQ(projects().saveAssetData(projectId, std::nullopt, "png"), "");
    EXPECT_EQ(namesIn(folderOf(projectId) / "data").size(), 1u);

    std::filesystem::remove_all(folderOf(projectId) / "data");
    EXPECT_EQ(projects().saveAssetData(projectId, bytesOf("x"), "gif"), "") << "the data folder is not made here";
    EXPECT_NE(log().find("cannot create"), std::string::npos) << log();
}

TEST_F(LMProjectManagerTest, AssetUrlResolvesReferences)
{
    auto projectId = *projects().createNewProjectFolderForTesting();
    std::string folderUrl = base::Url::fileUrl(folderOf(projectId)).absoluteString();
    struct Case {
        std::optional<std::string> reference;
        std::optional<std::string> expected;
    } cases[] = {
        { std::nullopt, std::nullopt },
        { "", std::nullopt },
        { "data/A.png", folderUrl + "/data/A.png" },
        { "https://cdn.example.com/a.png", "https://cdn.example.com/a.png" },
        { "http://cdn.example.com/a.png", std::nullopt },
        // Upper-case schemes are not web addresses.
        { "HTTPS://cdn.example.com/a.png", folderUrl + "/HTTPS:/cdn.example.com/a.png" },
        { "data/../../other/project.lumetto", std::nullopt },
        { "/etc/passwd", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference.value_or("<none>"));
        auto url = projects().assetURL(projectId, c.reference);
        // Both sides become optional strings, so a refused reference matches an expected nullopt
        // and a resolved one is compared as full text.
        EXPECT_EQ(url ? std::optional(url->absoluteString()) : std::nullopt, c.expected);
    }
}

TEST_F(LMProjectManagerTest, LoadAssetImageReadsOnlyProjectFiles)
{
    auto projectId = *projects().createNewProjectFolderForTesting();
    auto png = gfx::encodePng(*makeImage(6, 4)).valueOrFixme();
    std::string reference = projects().saveAssetData(projectId, std::span<const uint8_t>(png), "png");
    auto image = projects().loadAssetImage(projectId, reference);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), gfx::Size(6, 4));
    // Pixel (5, 3) is the last one of a 6 by 4 picture, so it matches only if the image was
    // decoded to its end.
    EXPECT_EQ(image->pixelAt(5, 3), makeImage(6, 4)->pixelAt(5, 3));

    // assetURL resolves a web reference, but loading does not fetch it; a caller has to download
    // such pictures by other means.
    EXPECT_FALSE(projects().loadAssetImage(projectId, "https://example.com/a.png"));
    EXPECT_FALSE(projects().loadAssetImage(projectId, "data/missing.png"));
    writeText(folderOf(projectId) / "data" / "broken.png", "not an image");
    EXPECT_FALSE(projects().loadAssetImage(projectId, "data/broken.png"));
}

TEST_F(LMProjectManagerTest, ClearSubfolderEmptiesDataButKeepsIt)
{
    auto projectId = *projects().createNewProjectFolderForTesting();
    projects().saveAssetData(projectId, bytesOf("a"), "png");
    projects().saveAssetData(projectId, bytesOf("b"), "svg");
    projects().clearSubfolder(projectId);
    EXPECT_TRUE(std::filesystem::is_directory(folderOf(projectId) / "data"));
    EXPECT_TRUE(namesIn(folderOf(projectId) / "data").empty());

    // This remove works on a folder only when it is empty, which the clearing above has just
    // ensured; otherwise it would throw.
    std::filesystem::remove(folderOf(projectId) / "data");
    projects().clearSubfolder(projectId);
    EXPECT_FALSE(log().empty()) << "a missing data folder is printed";
}

// The editor writes its new object files first and drops the old ones once the new document is in place, so
// a failed save never leaves a document whose pictures are gone.
TEST_F(LMProjectManagerTest, ResaveRemovesOnlyFilesTheNewDocumentDoesNotName)
{
    // The project starts with three pictures. The new document will name one of them and one new
    // file, so the other two must go.
    auto projectId = saveEditorProject("", 3);
    auto firstFiles = namesIn(folderOf(projectId) / "data");
    ASSERT_EQ(firstFiles.size(), 3u);

    std::string kept = "data/" + firstFiles[1];
    std::string added = projects().saveAssetData(projectId, bytesOf("new"), "gif");
    // The document made here names only the added file. The kept one is put in below under
    // "maskUrl", deep in an object of a foreign type, so the search for references has to go
    // through the whole document and not just known keys.
    base::Json document = editorDocument(projectId, { added });
    // Other object kinds may hold references under keys of their own.
    document["stage"]["children"].push_back({ { "type", "Hotspot" }, { "image", { { "maskUrl", kept } } } });
    // The document is saved before the files are dropped, so a failure at this point would leave
    // the old document with all its pictures.
    ASSERT_TRUE(projects().saveProject(projectId, document, nullptr));
    EXPECT_TRUE(projects().removeUnreferencedAssets(projectId, document));

    auto files = namesIn(folderOf(projectId) / "data");
    std::vector<std::string> expected = { added.substr(5), kept.substr(5) };
    // The names are random UUIDs, so the expected list is sorted to compare with the folder's
    // listing in a fixed order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
}

// A save writes both forms and then drops the files neither names: a web form of an earlier save (one cut off
// before its web form, or one that writes none) keeps its files. A record's "webUrl" beside its "dataUrl"
// names where the picture came from, not a file it needs.
TEST_F(LMProjectManagerTest, FilesGoOnlyWhenNeitherFormNamesThem)
{
    enum class Web { None, Old, Current, Unreadable };
    struct Case {
        const char* name;
        Web web;
        bool removed;
        // Files of "data" that stay, by letter: a (the former picture), b (the current one), c (a collage
        // layout kept by its item's "webUrl").
        std::string kept;
    };
    // The current document shows b, and c stays in every case because its item has no "dataUrl"
    // and depends on "webUrl". File a goes unless the old web form shows it as its own picture or
    // the web form cannot be read, in which case nothing may be removed.
    const Case cases[] = {
        { "no web form", Web::None, true, "bc" },
        { "a web form of the save before", Web::Old, true, "abc" },
        { "a web form of this save", Web::Current, true, "bc" },
        { "an unreadable web form", Web::Unreadable, false, "abc" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto projectId = *projects().createNewProjectFolderForTesting();
        std::map<char, std::string> files;
        for (char letter : std::string("abc"))
            files[letter] = projects().saveAssetData(projectId, bytesOf(std::string(1, letter)), "png");
        // Each document carries a as the "webUrl" of its sprite. With picture b that is only the
        // origin and does not keep a; with picture a the same file is also the "dataUrl" and is
        // needed.
        auto documentShowing = [&](char picture) {
            base::Json document = editorDocument(projectId, {});
            document["stage"]["children"] = {
                { { "type", "Sprite" }, { "dataUrl", files[picture] }, { "webUrl", files['a'] } },
                { { "collageItem", { { "src", "" }, { "webUrl", files['c'] } } } },
            };
            return document;
        };
        ASSERT_TRUE(projects().saveProject(projectId, documentShowing('b'), nullptr));
        if (c.web == Web::Old || c.web == Web::Current) {
            ASSERT_TRUE(projects().saveWebProject(projectId, documentShowing(c.web == Web::Old ? 'a' : 'b')));
        }
        if (c.web == Web::Unreadable)
            writeText(folderOf(projectId) / "web-project.lumetto", "{ \"stage\": ");

        // The result tells whether the clean-up could be carried out, not whether a file went:
        // with the old web form it is true although all the files stay.
        EXPECT_EQ(projects().removeAssetsNamedByNeitherForm(projectId), c.removed);
        std::vector<std::string> expected;
        for (char letter : c.kept)
            expected.push_back(files[letter].substr(5));
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(folderOf(projectId) / "data"), expected);
    }
}

TEST_F(LMProjectManagerTest, BaseVideoIsCopiedReplacedAndRemoved)
{
    auto projectId = *projects().createNewProjectFolderForTesting();
    auto destination = folderOf(projectId) / "base_video.mp4";
    writeText(m_home.path() / "first.mp4", "first");
    writeText(m_home.path() / "second.mp4", "second");

    EXPECT_EQ(projects().setBaseVideo(projectId, m_home.path() / "first.mp4"), "base_video.mp4");
    EXPECT_EQ(readText(destination), "first");
    EXPECT_EQ(projects().setBaseVideo(projectId, m_home.path() / "second.mp4"), "base_video.mp4");
    EXPECT_EQ(readText(destination), "second");
    // Source and destination are one file here. Removing the former video before copying would
    // destroy the only copy, so this case has to be recognised first.
    EXPECT_EQ(projects().setBaseVideo(projectId, destination), "base_video.mp4") << "the file itself";
    EXPECT_EQ(readText(destination), "second");
    // A missing source still costs the project its former video. A caller that gets an empty
    // string must treat the project as having no base video.
    EXPECT_EQ(projects().setBaseVideo(projectId, m_home.path() / "missing.mp4"), "");
    EXPECT_FALSE(std::filesystem::exists(destination)) << "a removed former video stays removed";

    EXPECT_EQ(projects().setBaseVideo(projectId, m_home.path() / "first.mp4"), "base_video.mp4");
    // Removing the video on purpose also returns an empty string, so the result alone does not
    // tell a removal from a failed copy.
    EXPECT_EQ(projects().setBaseVideo(projectId, std::nullopt), "");
    EXPECT_FALSE(std::filesystem::exists(destination));
}

TEST_F(LMProjectManagerTest, ThumbnailReadsFailWithoutReadableFile)
{
    auto projectId = *projects().createNewProjectFolderForTesting();
    // The path is given for any project with a usable id, so a caller must still be ready for the
    // file to be absent or unreadable.
    EXPECT_EQ(projects().thumbnailURL(projectId), folderOf(projectId) / "thumbnail.png") << "not checked to exist";
    EXPECT_FALSE(projects().thumbnailImage(projectId));
    // A file that exists but does not decode gives no size, the same answer as for an absent one,
    // so callers have a single failure to handle.
    writeText(folderOf(projectId) / "thumbnail.png", "not a png");
    EXPECT_FALSE(projects().thumbnailSize(projectId));
}

} // namespace

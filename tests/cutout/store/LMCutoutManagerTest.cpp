/*
 * Tests the folder-backed store of cut-outs: saving in the call or in the background, listing,
 * loading and deleting by name. The fixture gives each test a fresh store in a temporary home and
 * counts the refresh notifications, which tell a change from a call that did nothing. Many tests
 * write files into the folder behind the store's back, to pin down what counts as a cut-out. Those
 * on background work install their own main run loop and run it until the callbacks have come.
 */
#include <algorithm>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "cutout/LMCutoutManager.h"
#include "cutout/LMCutoutThumbnails.h"
#include "platform/base/Clock.h"
#include "platform/base/Date.h"
#include "platform/base/FileSystem.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "shell/NotificationNames.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempHome.h"

namespace {

// The alpha is straight, not multiplied into the colours, so a pixel with alpha 128 is given with
// its full colour.
Ref<gfx::Image> solidImage(gfx::IntSize size, gfx::Pixel pixel)
{
    std::vector<uint8_t> rgba;
    for (int i = 0; i < size.width * size.height; ++i)
        rgba.insert(rgba.end(), { pixel.r, pixel.g, pixel.b, pixel.a });
    return gfx::Image::fromRGBA(rgba.data(), size, size_t(size.width) * 4, gfx::AlphaFormat::Straight).value();
}

// Each test starts with a new store and a count of zero. The observer calls back into the fixture,
// so the destructor removes it first, before the store goes and the members it touches are
// destroyed.
class LMCutoutManagerTest : public testing::Test {
protected:
    LMCutoutManagerTest()
    {
        m_cutoutStore = LMCutoutManager::installFreshForTesting();
        m_observer = base::NotificationCenter::defaultCenter().addObserver(
            shell::refreshCutoutsNotification, [this](const base::Notification& notification) {
                // The notification says only that something changed; it must carry no object, and
                // listeners read the store again.
                EXPECT_FALSE(notification.object.has_value());
                ++m_refreshes;
            });
    }
    ~LMCutoutManagerTest() override
    {
        base::NotificationCenter::defaultCenter().removeObserver(m_observer);
        m_cutoutStore.reset();
    }

    std::filesystem::path folder() const { return base::Paths::documents() / "cutouts"; }
    // Writes straight into the folder without the store, so no notification is posted and nothing
    // checks the name or the content. The default bytes are no picture, which makes a well-named
    // file that still is no cut-out. The folder has to exist already.
    void placeFile(const std::string& name, const std::string& bytes = "not a picture")
    {
        ASSERT_TRUE(base::writeFile(folder() / name, bytes).hasValue());
    }
    // A folder that cannot be read gives an empty list here, just like an empty one.
    std::vector<std::string> listing() const { return base::listDirectory(folder()).valueOr({}); }

    // Declared first, so it is in place before the constructor body installs the store, and it is
    // destroyed last, after the store's registration.
    testing_support::TempHome m_home;
    base::ObserverId m_observer { 0 };
    int m_refreshes { 0 };
    base::SharedInstance<LMCutoutManager>::Registration m_cutoutStore;
};

TEST_F(LMCutoutManagerTest, SavesInTheDocumentsFolderUnderFreshMillisecondNames)
{
    auto& store = LMCutoutManager::shared();
    EXPECT_EQ(store.baseURL(), folder());
    EXPECT_TRUE(std::filesystem::is_directory(folder()));
    // The folder exists but is empty, and that counts as having no cut-outs.
    EXPECT_FALSE(store.cutoutFileNames());

    // Three saves inside one millisecond, one of them on a name already taken by a stray file: each lands in
    // its own file at the next free millisecond, none replaces another.
    base::ScopedFixedNow now(base::Date(1700000000.123));
    // Takes the second of the names the saves would use. The clock stands at ...123, so the first
    // save gets 123, the second finds 124 taken and moves on to 125, and the third gets 126.
    placeFile("1700000000124.png");
    auto red = solidImage({ 3, 2 }, { 255, 0, 0, 255 });
    auto green = solidImage({ 3, 2 }, { 0, 255, 0, 128 });
    auto blue = solidImage({ 4, 4 }, { 0, 0, 255, 255 });
    EXPECT_EQ(store.saveCutout(red), (folder() / "1700000000123.png").string());
    EXPECT_EQ(store.saveCutout(green), (folder() / "1700000000125.png").string());
    EXPECT_EQ(store.saveCutout(blue), (folder() / "1700000000126.png").string());
    // One notification for each save, already counted when the last call returns.
    EXPECT_EQ(m_refreshes, 3);

    // Nothing but the finished files is left behind; the stray file keeps its name but is no cut-out.
    EXPECT_EQ(listing(),
        (std::vector<std::string> {
            "1700000000123.png", "1700000000124.png", "1700000000125.png", "1700000000126.png" }));
    EXPECT_EQ(store.sortedCutoutFileNames(),
        (std::vector<std::string> { "1700000000126.png", "1700000000125.png", "1700000000123.png" }));

    // Files are PNGs with their alpha.
    auto loaded = store.loadCutoutImage("1700000000125.png");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->pixelSize(), (gfx::IntSize { 3, 2 }));
    // The half-transparent green was the second save. Its alpha of 128 must survive the trip
    // through the file.
    EXPECT_EQ(loaded->pixelAt(1, 1).a, 128);
    EXPECT_EQ(store.loadCutoutImage("1700000000126.png")->pixelSize(), (gfx::IntSize { 4, 4 }));
    EXPECT_TRUE(store.cutoutFileNames());
}

// The clock stands still at ...500, so all three saves ask for the same millisecond and must end
// up with 500, 501 and 502, even though they are still under way together.
TEST_F(LMCutoutManagerTest, BackgroundSavesTakeTheirOwnNamesAndReportOnTheMainQueue)
{
    base::ManualClock clock;
    base::RunLoop loop(clock);
    // Makes this loop the main one for the test, so the callbacks can arrive only while the test
    // runs it.
    base::ScopedMainRunLoop scopedLoop(loop);
    base::ScopedFixedNow now(base::Date(1700000000.5));
    auto& store = LMCutoutManager::shared();
    std::vector<std::string> paths;
    int saved = 0;
    for (int i = 0; i < 3; ++i)
        store.saveCutoutInBackground(solidImage({ 5 + i, 5 }, { 9, 9, 9, 255 }), [&](const std::string& path) {
            // At the n-th callback exactly n notifications have been counted, so each save is
            // announced just before its own callback and not in one batch at the end.
            EXPECT_EQ(m_refreshes, ++saved) << "the notification comes first";
            paths.push_back(path);
        });
    // Without an image the callback still comes, with an empty path. The prefix makes that call
    // visible among the others.
    store.saveCutoutInBackground(nullptr, [&](const std::string& path) { paths.push_back("none:" + path); });
    EXPECT_EQ(m_refreshes, 0) << "nothing is announced inside the call";
    ASSERT_TRUE(loop.runUntil([&] { return paths.size() == 4; }, 60));
    // Four callbacks but three notifications: the call without an image changed nothing and so
    // announced nothing.
    EXPECT_EQ(m_refreshes, 3);
    // The saves may finish in any order, so the paths are sorted before the comparison. Full paths
    // start with a slash, which sorts before letters, so the entry without a path comes last.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths,
        (std::vector<std::string> { (folder() / "1700000000500.png").string(),
            (folder() / "1700000000501.png").string(), (folder() / "1700000000502.png").string(), "none:" }));
}

TEST_F(LMCutoutManagerTest, FailedSavesReturnEmptyAndPostNothing)
{
    auto& store = LMCutoutManager::shared();
    EXPECT_EQ(store.saveCutout(nullptr), "");

    // A folder that cannot be written to.
    std::filesystem::remove_all(folder());
    // With a plain file at the folder's path nothing can be created beneath it, whatever rights
    // the user running the test has.
    ASSERT_TRUE(base::writeFile(folder(), "a file where the folder should be").hasValue());
    EXPECT_EQ(store.saveCutout(solidImage({ 2, 2 }, { 1, 2, 3, 255 })), "");
    EXPECT_EQ(m_refreshes, 0);
    EXPECT_FALSE(store.cutoutFileNames());
    // No value means that the folder could not be listed. An existing folder without cut-outs
    // gives an empty list instead, as the next test shows.
    EXPECT_EQ(store.sortedCutoutFileNames(), std::nullopt);
}

TEST_F(LMCutoutManagerTest, ListsLoadsAndDeletesByName)
{
    auto& store = LMCutoutManager::shared();
    // Each of these fails in its own way: a good name on an empty file, a name that is not digits,
    // and a good name on bytes that are no picture.
    placeFile("1700000000001.png", "");
    placeFile("notes.txt");
    placeFile("999.png");
    // Entries that are no cut-out count for nothing.
    EXPECT_FALSE(store.cutoutFileNames());
    EXPECT_EQ(store.sortedCutoutFileNames(), std::vector<std::string> {});
    // Cut-outs are listed in descending text order (not by number).
    auto png = gfx::encodePng(*solidImage({ 2, 2 }, { 1, 2, 3, 255 })).value();
    placeFile("1700000000002.png", std::string(png.begin(), png.end()));
    placeFile("998.png", std::string(png.begin(), png.end()));
    EXPECT_TRUE(store.cutoutFileNames());
    // As text "998.png" is greater than "1700000000002.png", because 9 comes after 1; by number it
    // would be last.
    EXPECT_EQ(store.sortedCutoutFileNames(), (std::vector<std::string> { "998.png", "1700000000002.png" }));
    EXPECT_FALSE(store.loadCutoutImage("notes.txt"));
    EXPECT_FALSE(store.loadCutoutImage(std::nullopt));
    EXPECT_FALSE(store.loadCutoutImage("missing.png"));

    // A real file just outside the folder, one step up, which a name with ".." in it would reach.
    std::filesystem::path outside = base::Paths::documents() / "keep.png";
    ASSERT_TRUE(base::writeFile(outside, "x").hasValue());

    struct Case {
        std::optional<std::string> name;
        bool result;
        int refreshes;
    };
    // The cases run in this order on one folder, and the second depends on the first having
    // deleted the file. 999.png is no listed cut-out, yet it can be deleted by name. A missing
    // file counts as success, while no name or one that leaves the folder counts as failure.
    const Case cases[] = {
        { "999.png", true, 1 },
        // Gone already: true, nothing posted.
        { "999.png", true, 0 },
        { "998.png", true, 1 },
        { "never-there.png", true, 0 },
        { std::nullopt, false, 0 },
        // Names that would reach outside the folder.
        { "../keep.png", false, 0 },
        { "..", false, 0 },
        { "", false, 0 },
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name.value_or("(none)"));
        // Set back for each case, so the expected count is that of this one call.
        m_refreshes = 0;
        EXPECT_EQ(store.deleteCutout(testCase.name), testCase.result);
        EXPECT_EQ(m_refreshes, testCase.refreshes);
    }
    EXPECT_TRUE(std::filesystem::exists(outside));
    // Only the two files named in successful deletions are gone; the empty file and the notes are
    // untouched.
    EXPECT_EQ(listing(), (std::vector<std::string> { "1700000000001.png", "1700000000002.png", "notes.txt" }));
}

// The folder is the store, and anything may be put into it. Only what a save writes is a cut-out: a regular
// file named by digits and ".png" holding a PNG header within the store's pixel limit. Nothing else is listed,
// no link is followed (not even to a picture), and nothing beyond the limit is decoded (judged from its header,
// off the main thread for the screens).
TEST_F(LMCutoutManagerTest, OnlyTheCutoutsItWroteAreListedAndNoLinkIsFollowed)
{
    base::ManualClock clock;
    base::RunLoop loop(clock);
    base::ScopedMainRunLoop scopedLoop(loop);
    auto& store = LMCutoutManager::shared();
    auto png = gfx::encodePng(*solidImage({ 3, 3 }, { 9, 9, 9, 255 })).value();
    std::string picture(png.begin(), png.end());
    // A proper picture, so when the link to it is refused the cause is the link and not the
    // content.
    auto outside = base::Paths::documents() / "private.png";
    ASSERT_TRUE(base::writeFile(outside, picture).hasValue());

    struct Case {
        const char* name;
        // Creates the entry at the given path, since links, pipes and directories cannot be made
        // by writing bytes.
        std::function<void(const std::filesystem::path&)> make;
        bool listed;
        // Whether the file reads as a picture, asked for by its name.
        bool readable;
    };
    // All but the last have a name a save could give, so only the kind of entry or its content can
    // rule them out. The pipe matters for more than the result: opening one for reading normally
    // waits until somebody writes, so a store that simply opened it would hang.
    const Case cases[] = {
        { "1700000000001.png", [&](auto& path) { ASSERT_TRUE(base::writeFile(path, picture).hasValue()); }, true,
            true },
        { "1700000000002.png", [&](auto& path) { std::filesystem::create_symlink(outside, path); }, false, false },
        { "1700000000003.png", [](auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, false, false },
        { "1700000000004.png", [](auto& path) { std::filesystem::create_directory(path); }, false, false },
        { "1700000000005.png", [](auto& path) { ASSERT_TRUE(base::writeFile(path, "text").hasValue()); }, false,
            false },
        { "1700000000006.png", [](auto& path) { ASSERT_TRUE(base::writeFile(path, "").hasValue()); }, false, false },
        { "1700000000007.png",
            [](auto& path) {
                // 14142 x 14142 is just under 200 million pixels, all black, so the file is a
                // valid picture that the store must refuse for its size alone.
                ASSERT_TRUE(base::writeFile(path, testing_support::flatBlackPng(14142, 14142, 600000)).hasValue());
            },
            false, false },
        // A picture, but under no name a save gives.
        { "picture.png", [&](auto& path) { ASSERT_TRUE(base::writeFile(path, picture).hasValue()); }, false, true },
    };
    // Everything is in place before the first question, so the single good file has to be picked
    // out from among all the others.
    for (const auto& c : cases)
        c.make(folder() / c.name);
    EXPECT_EQ(store.sortedCutoutFileNames(), (std::vector<std::string> { "1700000000001.png" }));
    EXPECT_TRUE(store.cutoutFileNames());

    LMCutoutThumbnails thumbnails;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading by name is wider than listing: picture.png is not listed but loads, while the
        // link and the oversized picture give nothing on either path.
        EXPECT_EQ(store.loadCutoutImage(c.name) != nullptr, c.readable);
        // Without a callback the thumbnail is made within the call and returned.
        EXPECT_EQ(thumbnails.thumbnail(folder(), c.name, 100) != nullptr, c.readable);
        // The outer optional tells a callback that has not come yet from one that came without an
        // image. A plain reference would be null in both cases, and the wait below could not tell
        // when to stop.
        std::optional<Ref<gfx::Image>> loaded;
        store.loadCutoutImageInBackground(c.name, [&](Ref<gfx::Image> image) { loaded = image; });
        EXPECT_FALSE(loaded) << "never inside the call";
        ASSERT_TRUE(loop.runUntil([&] { return loaded.has_value(); }));
        EXPECT_EQ(*loaded != nullptr, c.readable);
        std::optional<Ref<gfx::Image>> drawn;
        // A new object has drawn nothing yet, so with a callback the call returns nothing even for
        // a good file, and the result arrives through the loop.
        LMCutoutThumbnails later;
        EXPECT_FALSE(later.thumbnail(folder(), c.name, 100, [&](Ref<gfx::Image> image) { drawn = image; }));
        ASSERT_TRUE(loop.runUntil([&] { return drawn.has_value(); }));
        EXPECT_EQ(*drawn != nullptr, c.readable);
    }
    // The linked picture outside the folder still has the same bytes after all the loads.
    EXPECT_EQ(base::readFile(outside).value(), picture);
}

TEST_F(LMCutoutManagerTest, LeftoversOfAnInterruptedSaveAreClearedWhenTheStoreStarts)
{
    // The store has not been asked for yet in this test, so the folder is made by hand;
    // placeFile() could not write without it.
    std::filesystem::create_directories(folder());
    // Half a file under a name that is not digits, next to a finished cut-out which must still be
    // listed.
    placeFile(".cutout-Ab12Cd", "half a png");
    auto png = gfx::encodePng(*solidImage({ 2, 2 }, { 1, 2, 3, 255 })).value();
    placeFile("1700000000001.png", std::string(png.begin(), png.end()));
    // shared() is called only now, so the store finds both files already there when it is first
    // used.
    EXPECT_EQ(LMCutoutManager::shared().sortedCutoutFileNames(), (std::vector<std::string> { "1700000000001.png" }));
}

} // namespace

// The sticker browser: which project stickers it lists and in what order, its cell sizes, what a tap does, and
// when it reads its list again.
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "extensions/messages/MEAppData.h"
#include "extensions/messages/MEStickerListing.h"
#include "extensions/messages/MEStickerViewCell.h"
#include "extensions/messages/MessagesViewController.h"
#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/base/ThreadPool.h"
#include "platform/base/Url.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/cloud/WebPage.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/BitmapFile.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/StickerCellCopy.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Pasteboard.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "tests/extensions/StickerBrowserTestSupport.h"
#include "tests/support/ChannelDifference.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/Idle.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"

namespace {

using testing_support::viewById;

using namespace sticker_browser_test;

// The whole result is compared as one ordered list, so a missing path, an extra one and a wrong
// order all fail alike. Nearly every entry that must stay out is made so that one property alone
// can exclude it.
TEST(StickerBrowserListTest, OnlyProjectFoldersWithAPngStickerNewestFirst)
{
    testing_support::TempHome home;
    auto projects = home.path() / "projects";
    // A projects folder that does not exist yet counts as an empty list and not as an error, which
    // is the state before the app has saved anything.
    EXPECT_TRUE(MEAppData::stickerList(projects).empty()) << "no folder";
    std::filesystem::create_directories(projects);
    EXPECT_TRUE(MEAppData::stickerList(projects).empty()) << "empty folder";

    auto png = pngBytes();
    write(projects / "1700000000000" / "sticker.png", png);
    write(projects / "1700000000500" / "sticker.png", png);
    // This folder is written after the two newer ones yet is expected last, so the order has to
    // come from the number in the folder's name and not from when the files were written.
    write(projects / "1690000000000" / "sticker.png", png);
    // Left out: a preview project, a new project the app is still writing and one it is removing, a stray file, a
    // folder without a sticker, a sticker that is no PNG, a huge one, one that is a folder, and a linked project
    // folder.
    write(projects / "design-preview-project" / "sticker.png", png);
    write(projects / ".saving-4242-Ab12Cd" / "sticker.png", png);
    write(projects / ".removing-4242-Zy98Xw" / "sticker.png", png);
    // The number in this name would put the entry at the front of the list, so letting it in could
    // not go unnoticed. It is a plain file, not a folder.
    write(projects / "1700000000900", "a file");
    std::filesystem::create_directories(projects / "1700000000800");
    write(projects / "1700000000700" / "sticker.png", "\xFF\xD8\xFF\xE0 a jpeg");
    // The bytes begin with a complete PNG, so a look at the start of the file finds nothing wrong.
    // The 600000 bytes added behind it are what takes the file past the size limit.
    write(projects / "1700000000600" / "sticker.png", png + std::string(600000, '\0'));
    // The last part of the path becomes a folder too, so something named sticker.png exists there
    // but is not a regular file.
    std::filesystem::create_directories(projects / "1700000000400" / "sticker.png");
    // The link leads to a folder whose sticker is listed, so following it would list the same
    // picture a second time under another number. The link itself is the reason to leave it out.
    std::filesystem::create_directory_symlink(projects / "1700000000000", projects / "1700000000300");
    // A 300 KB PNG that pays for its pixels by size but declares 14142x14142, more than any picture of the app.
    write(projects / "1700000000200" / "sticker.png", testing_support::flatBlackPng(14142, 14142, 110000));

    std::vector<std::filesystem::path> expected { projects / "1700000000500" / "sticker.png",
        projects / "1700000000000" / "sticker.png", projects / "1690000000000" / "sticker.png" };
    EXPECT_EQ(MEAppData::stickerList(projects), expected);
}

// Looking again opens only the stickers whose file changed since the last look: a sound one saved again, a damaged
// one mended, a new project. One as it was, damaged ones included, is not opened again.
TEST(StickerBrowserListTest, LookingAgainOpensOnlyTheStickersThatChanged)
{
    // One listing object lives through the whole test, because what it remembers from one refresh
    // to the next is what is being tested. Project n lives in the folder numbered 1700000000000 +
    // n, so a higher n is newer and stands nearer the front of the list.
    testing_support::TempHome home;
    auto projects = home.path() / "projects";
    auto png = pngBytes();
    auto sticker
        = [&](long long project) { return projects / std::to_string(1700000000000 + project) / "sticker.png"; };
    for (int project = 0; project < 5; ++project)
        write(sticker(project), png);
    // Damaged as a disk error or a cut-off write leaves them, and one past the size limit, which is not opened.
    auto junk = png;
    // The second byte belongs to the PNG signature, so the file keeps its length but no longer
    // starts as a PNG.
    junk[1] ^= 0xFF;
    write(sticker(10), junk);
    // Twenty bytes hold the signature (8), the length and type of the first chunk (4 + 4) and the
    // picture's width (4). The height is already cut away, so the size in pixels cannot be read.
    write(sticker(11), png.substr(0, 20));
    write(sticker(12), testing_support::flatBlackPng(14142, 14142, 110000));
    write(sticker(13), png + std::string(600000, '\0'));
    // Project 14 has a folder but no sticker for now; the last step puts a link there.
    std::filesystem::create_directories(sticker(14).parent_path());

    MEStickerListing listing;
    auto first = listing.refresh(projects);
    // The five sound stickers and projects 10, 11 and 12 make 8. Project 13 is ruled out by its
    // file size without being opened, and project 14 has nothing to open.
    EXPECT_EQ(listing.stickersReadForTesting(), 8u) << "every sticker within the size limit, once";
    EXPECT_EQ(first.stickers, MEAppData::stickerList(projects));
    ASSERT_EQ(first.stickers.size(), 5u);
    EXPECT_EQ(first.stickers.front(), sticker(4));
    // The numbers are positions in the new list, not project numbers. With projects 4, 3, 2, 1, 0
    // listed in that order, position i holds project 4 - i, and on a first look every position
    // counts as renewed.
    EXPECT_EQ(first.renewed, (std::vector<size_t> { 0, 1, 2, 3, 4 }));
    EXPECT_TRUE(first.listChanged);
    EXPECT_TRUE(first.changed);

    // The steps run in order on the same folder and the same listing, so each one starts from what
    // the last one left. Adding, dropping or moving a step changes the positions and sizes
    // expected after it. `reads` is the number of stickers opened by that step alone, and
    // `renewed` holds positions in the list as it is after the step.
    struct Step {
        const char* name;
        std::function<void()> change;
        std::uint64_t reads;
        std::vector<size_t> renewed;
        size_t listed;
        bool listChanged;
    };
    const Step steps[] = {
        { "nothing changed", [] {}, 0, {}, 5, false },
        { "saved again in place",
            [&] {
                auto before = std::filesystem::last_write_time(sticker(2));
                write(sticker(2), pngBytes(16, 8));
                // Moving the time on by a full second makes the change visible even where the file
                // system keeps coarse times. Project 2 stands at position 2 of 4, 3, 2, 1, 0, and
                // since the path stays listed, the list itself does not change.
                std::filesystem::last_write_time(sticker(2), before + std::chrono::seconds(1));
            },
            1, { 2 }, 5, false },
        // As the app saves: a new file renamed over the old one, here of the same bytes and time.
        { "saved again by a rename",
            [&] {
                auto before = std::filesystem::last_write_time(sticker(3));
                write(sticker(3).parent_path() / "new.png", base::readFile(sticker(3)).value());
                // With the same bytes and the same modification time, size and time cannot tell
                // the new file from the old one. Noticing it takes something else that the rename
                // changes, such as the file's inode. Project 3 stands at position 1.
                std::filesystem::last_write_time(sticker(3).parent_path() / "new.png", before);
                std::filesystem::rename(sticker(3).parent_path() / "new.png", sticker(3));
            },
            1, { 1 }, 5, false },
        { "a cell copy written beside a sticker", [&] { write(MEAppData::cellCopyOf(sticker(0)), "a copy"); }, 0, {}, 5,
            false },
        { "a damaged sticker mended", [&] { write(sticker(11), png); }, 1, { 0 }, 6, true },
        { "a new project", [&] { write(sticker(20), png); }, 1, { 0 }, 7, true },
        { "a project removed", [&] { std::filesystem::remove_all(sticker(4).parent_path()); }, 0, {}, 6, true },
        { "a sticker removed", [&] { std::filesystem::remove(sticker(1)); }, 0, {}, 5, true },
        { "a sticker made a link", [&] { std::filesystem::create_symlink(sticker(0), sticker(14)); }, 0, {}, 5, false },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // The counter is a running total, so it is noted just before the refresh and the
        // difference belongs to this step.
        auto reads = listing.stickersReadForTesting();
        auto update = listing.refresh(projects);
        EXPECT_EQ(listing.stickersReadForTesting() - reads, step.reads);
        EXPECT_EQ(update.renewed, step.renewed);
        EXPECT_EQ(update.stickers.size(), step.listed);
        // The remembered listing must never drift from one made from nothing. This comparison
        // would catch a stale entry even where the size happens to be right.
        EXPECT_EQ(update.stickers, MEAppData::stickerList(projects)) << "what a fresh listing lists";
        EXPECT_EQ(update.listChanged, step.listChanged);
        // `changed` is the wider of the two flags: a sticker saved again in place leaves the same
        // paths listed, yet its cell has to draw anew.
        EXPECT_EQ(update.changed, step.listChanged || !step.renewed.empty());
    }
}

// On a phone the sides leave the same 102 points beside three cells: 3 * 91 + 102 = 375 and 3 * 96
// + 102 = 390. The sides are compared exactly, so they have to come out as whole points.
TEST(StickerBrowserListTest, CellSidesFollowTheScreenWidth)
{
    struct Case {
        double width;
        bool isPhone;
        double side;
    };
    for (auto c : { Case { 375, true, 91 }, Case { 390, true, 96 }, Case { 1024, false, 139 } }) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(MEMessagesBaseVC::cellSide(c.width, c.isPhone), c.side);
    }
}

// Each test writes its projects first and then calls `open`, which builds the screen and shows it
// in a window driven by a headless host. Item 0 of the grid is the add cell, and item n is entry n
// - 1 of the screen's sticker list.
class StickerBrowserGridTest : public testing::Test, protected testing_support::HomeAndLoop {
protected:
    // `afterListing` runs once the list is read, before the window shows its cells.
    void open(bool pad, const std::function<void()>& afterListing = {})
    {
        // The screen's size and kind are set before the view controller exists, because the cell
        // size and `isPhone` follow from them.
        ui::Screen::main().configure(pad ? ui::Screen::Configuration::pad() : ui::Screen::Configuration::phone());
        auto values = home.path() / "remote-config.json";
        EXPECT_TRUE(base::writeFile(values, R"({"app_store_host": "apps.example.com"})").hasValue());
        config = std::make_unique<cloud::RemoteConfig>(
            cloud::RemoteConfig::Configuration { home.path() / "none.json", values });
        screen = base::makeRef<MessagesViewController>();
        screen->remoteConfig = config.get();
        screen->webPage = &page;
        if (afterListing) {
            // The first listing has to be finished when this call returns, since callbacks go on
            // to rename the folders it has just listed. Without a callback the view is left to
            // load when the window shows it.
            screen->loadViewIfNeeded();
            afterListing();
        }
        window = ui::Window::create();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        host = std::make_unique<host::HeadlessHost>(loop, clock, *window);
        host->settle();
    }
    // `Screen::main()` is shared by the whole process, so a test that opened a pad puts the phone
    // back for the tests that run after it.
    ~StickerBrowserGridTest() override { ui::Screen::main().configure(ui::Screen::Configuration::phone()); }

    void tapItem(size_t item)
    {
        auto* cell = viewById<ui::CollectionView>(*screen, "stickerCollectionView").cellForItem({ 0, item });
        // A failed assertion here ends this helper and not the test that called it, so the checks
        // after a call still run. It also keeps an item without a cell from being dereferenced.
        ASSERT_TRUE(cell);
        host->tap(host->centerOf(*cell));
        host->settle();
    }

    // The order of these members matters. The screen holds plain pointers to `config` and `page`,
    // and the page's handler writes to `opened`. Members are destroyed from the last to the first,
    // so the host, the window and the screen let go before the things they point to.
    std::unique_ptr<cloud::RemoteConfig> config;
    std::vector<std::vector<std::string>> opened;
    cloud::WebPage page { [this](const std::vector<std::string>& argv) -> base::Expected<void> {
        // The handler notes the command line and reports success, so no browser starts during a
        // test and `opened` tells whether the web page was asked for.
        opened.push_back(argv);
        return {};
    } };
    Ref<MessagesViewController> screen;
    Ref<ui::Window> window;
    std::unique_ptr<host::HeadlessHost> host;
};

TEST_F(StickerBrowserGridTest, TheAddCellStartsTheAppAndAStickerPictureIsCopied)
{
    auto projects = base::Paths::home() / "group" / "projects";
    auto older = pngBytes();
    write(projects / "1700000000000" / "sticker.png", older);
    write(projects / "1700000000500" / "sticker.png", pngBytes());
    open(false);
    // The add cell and two stickers make three items.
    ASSERT_EQ(viewById<ui::CollectionView>(*screen, "stickerCollectionView").numberOfItems(0), 3u);
    EXPECT_EQ(screen->stickerCellSize, (gfx::Size { 96, 96 })) << "a phone 390 points wide";

    std::vector<std::pair<std::vector<uint8_t>, std::string>> copied;
    // This copier reports success before it returns, so the sign that the picture was copied is
    // due as soon as the tap has settled. The returned object is held in a local until the test
    // ends.
    auto copying = MEMessagesBaseVC::copyData().install(
        [&](std::vector<uint8_t> data, std::string type, std::function<void(base::Expected<void>)> done) {
            copied.emplace_back(std::move(data), std::move(type));
            done({});
        });
    // The text is put there beforehand so that a picture copy that also wrote the sticker's
    // address as text would be seen to replace it.
    ui::Pasteboard::general().setString("before");
    EXPECT_TRUE(viewById<ui::Label>(*screen, "stickerCopied").isHidden());
    // Stickers follow the add cell newest first, so item 2 is the older project, 1700000000000.
    tapItem(2);
    EXPECT_TRUE(opened.empty()) << "a sticker never opens anything";
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].first, std::vector<uint8_t>(older.begin(), older.end())) << "the picture itself";
    EXPECT_EQ(copied[0].second, "image/png");
    EXPECT_EQ(ui::Pasteboard::general().string(), "before") << "no text replaces the picture";
    ASSERT_FALSE(viewById<ui::Label>(*screen, "stickerCopied").isHidden()) << "the copy shows";
    EXPECT_TRUE(host->isVisible(viewById<ui::Label>(*screen, "stickerCopied")));
    // The extra tenth of a second takes the clock past the moment the sign is due to go, and not
    // just up to it.
    host->advance(MEMessagesBaseVC::kCopiedSignSeconds + 0.1);
    EXPECT_TRUE(viewById<ui::Label>(*screen, "stickerCopied").isHidden()) << "and goes after a moment";

    std::vector<std::vector<std::string>> started;
    // Starting the app and opening a web page are recorded in separate lists, so the test can tell
    // which of the two the add cell used. The command must be the program's name alone, without
    // arguments.
    auto launching
        = MEMessagesBaseVC::launcher().install([&](const std::vector<std::string>& argv) -> base::Expected<void> {
              started.push_back(argv);
              return {};
          });
    tapItem(0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], std::vector<std::string> { MEMessagesBaseVC::appProgram() });
    // Both a bare program name and a path ending in it are accepted, so the check does not depend
    // on where the program is installed.
    EXPECT_TRUE(started[0][0] == "vantor" || started[0][0].ends_with("/vantor")) << started[0][0];
    EXPECT_TRUE(opened.empty()) << "the store page is not opened";
}

TEST_F(StickerBrowserGridTest, WithoutAClipboardProgramTheAddressIsCopiedAndAnAlertSaysWhy)
{
    auto projects = base::Paths::home() / "group" / "projects";
    write(projects / "1700000000000" / "sticker.png", pngBytes());
    open(false);
    // When copying the picture fails, three things follow: the sticker's file address goes to the
    // pasteboard as text, the sign for a copied picture stays hidden, and an alert passes on the
    // text of the error.
    auto copying = MEMessagesBaseVC::copyData().install([&](std::vector<uint8_t>, std::string,
                                                            std::function<void(base::Expected<void>)> done) {
        done(base::makeError(base::ErrorCode::Unsupported, "copying a picture needs wl-copy (Wayland) or xclip (X11)"));
    });
    tapItem(1);
    host->advance(1);
    EXPECT_EQ(ui::Pasteboard::general().string(),
        base::Url::fileUrl(projects / "1700000000000" / "sticker.png").absoluteString());
    EXPECT_TRUE(viewById<ui::Label>(*screen, "stickerCopied").isHidden());
    // The cast gives null both when nothing is presented and when something other than an alert
    // is, and the assertion after it covers both.
    auto* alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "The sticker picture was not copied");
    EXPECT_NE(alert->message().value_or("").find("wl-copy"), std::string::npos);
    // The first alert has to go before the second half. Otherwise `presentedViewController` could
    // still return it, and the later check would be looking at the wrong alert.
    screen->dismiss(false);
    host->advance(1);

    // A program that cannot start says so too.
    auto launching = MEMessagesBaseVC::launcher().install([](const std::vector<std::string>&) -> base::Expected<void> {
        return base::makeError(base::ErrorCode::NotFound, "cannot start vantor: No such file or directory");
    });
    tapItem(0);
    host->advance(1);
    alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Cannot start Vantor");
}

TEST_F(StickerBrowserGridTest, WithoutProjectsOnlyTheAddCellShowsOnAPad)
{
    // No projects folder is written at all, so this also covers a browser opened before the app
    // has saved anything.
    open(true);
    EXPECT_EQ(viewById<ui::CollectionView>(*screen, "stickerCollectionView").numberOfItems(0), 1u);
    EXPECT_FALSE(screen->isPhone);
    EXPECT_EQ(screen->stickerCellSize.width, MEMessagesBaseVC::cellSide(ui::Screen::main().bounds().size.width, false));
}

// Without a mouse: Tab, Shift+Tab and the arrows move the ring from cell to cell (never off the grid), and
// Return chooses the cell in it as a click would.
TEST_F(StickerBrowserGridTest, TheKeyboardReachesAndChoosesEveryCell)
{
    auto projects = base::Paths::home() / "group" / "projects";
    auto newest = pngBytes(16, 8);
    for (int project = 0; project < 7; ++project)
        write(projects / std::to_string(1700000000000 + project) / "sticker.png", pngBytes());
    // The newest sticker has another size than the rest, so its bytes show which cell Return
    // chose. With eight stickers and the add cell the grid has nine items, three full rows of
    // three.
    write(projects / "1700000000007" / "sticker.png", newest);
    open(false);
    ASSERT_EQ(viewById<ui::CollectionView>(*screen, "stickerCollectionView").numberOfItems(0), 9u);
    // The ring is read from the grid's selection, and each reading also checks that the selected
    // cell draws a border. Before the first key nothing is selected, which gives no value rather
    // than item 0.
    auto ringed = [&]() -> std::optional<size_t> {
        auto selected = viewById<ui::CollectionView>(*screen, "stickerCollectionView").indexPathsForSelectedItems();
        if (selected.empty())
            return std::nullopt;
        auto* cell = viewById<ui::CollectionView>(*screen, "stickerCollectionView").cellForItem(selected.front());
        EXPECT_TRUE(cell && cell->layer().borderWidth() > 0) << "the ring shows";
        return selected.front().item;
    };
    EXPECT_EQ(ringed(), std::nullopt);
    struct Step {
        ui::Key key;
        bool shift;
        size_t item;
    };
    // Three columns on a phone 390 points wide.
    const Step steps[] = {
        { ui::Key::Tab, false, 0 },
        { ui::Key::Tab, false, 1 },
        { ui::Key::Down, false, 4 },
        { ui::Key::Right, false, 5 },
        { ui::Key::Down, false, 8 },
        { ui::Key::Down, false, 8 },
        { ui::Key::Tab, false, 8 },
        { ui::Key::Up, false, 5 },
        { ui::Key::Tab, true, 4 },
        { ui::Key::Left, false, 3 },
        { ui::Key::Up, false, 0 },
        { ui::Key::Up, false, 0 },
        { ui::Key::Tab, false, 1 },
    };
    // With rows 0 1 2, 3 4 5 and 6 7 8, Down adds 3 and Up takes 3 away: Down goes from 1 to 4 and
    // from 5 to 8. At the ends the ring stays where it is and does not wrap: Down and Tab leave it
    // on 8, Up leaves it on 0. The key must still be reported as handled then. The last Tab ends
    // on item 1, the newest sticker, which Return then chooses.
    for (const auto& step : steps) {
        EXPECT_TRUE(host->key(step.key, { .shift = step.shift }));
        host->advance(0.1);
        EXPECT_EQ(ringed(), step.item) << "after key " << int(step.key) << (step.shift ? " with Shift" : "");
    }

    std::vector<std::vector<uint8_t>> copied;
    auto copying = MEMessagesBaseVC::copyData().install(
        [&](std::vector<uint8_t> data, std::string, std::function<void(base::Expected<void>)> done) {
            copied.push_back(std::move(data));
            done({});
        });
    EXPECT_TRUE(host->key(ui::Key::Return));
    host->advance(0.1);
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0], std::vector<uint8_t>(newest.begin(), newest.end())) << "the newest sticker, in the ring";
}

// The window stays open behind the app, which saves and removes projects meanwhile: the grid follows when it
// comes to the front again, and an empty one says where stickers come from.
TEST_F(StickerBrowserGridTest, TheListIsReadAgainWhenTheWindowComesToTheFront)
{
    auto projects = base::Paths::home() / "group" / "projects";
    open(false);
    ASSERT_EQ(viewById<ui::CollectionView>(*screen, "stickerCollectionView").numberOfItems(0), 1u);
    EXPECT_TRUE(host->isVisible(viewById<ui::Label>(*screen, "noStickers"))) << "an empty grid says why";
    auto* add = viewById<ui::CollectionView>(*screen, "stickerCollectionView").cellForItem({ 0, 0 });
    ASSERT_TRUE(add);
    auto& emptyLabel = viewById<ui::Label>(*screen, "noStickers");
    // Each view's bounds are in its own coordinates, so both are converted to the same space
    // before their edges are compared.
    EXPECT_GE(emptyLabel.convertRectToView(emptyLabel.bounds(), nullptr).minY(),
        add->convertRectToView(add->bounds(), nullptr).maxY())
        << "under the add cell";

    write(projects / "1700000000000" / "sticker.png", pngBytes());
    write(projects / "1700000000500" / "sticker.png", pngBytes());
    // Time passes without a notification here, to show that new files alone do not make the grid
    // read its list again.
    host->advance(0.1);
    EXPECT_EQ(viewById<ui::CollectionView>(*screen, "stickerCollectionView").numberOfItems(0), 1u)
        << "read when the window comes to the front";
    base::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
    host->advance(0.1);
    ASSERT_EQ(viewById<ui::CollectionView>(*screen, "stickerCollectionView").numberOfItems(0), 3u);
    EXPECT_EQ(screen->stickerList.front(), projects / "1700000000500" / "sticker.png");
    EXPECT_TRUE(viewById<ui::Label>(*screen, "noStickers").isHidden());
    EXPECT_TRUE(viewById<ui::CollectionView>(*screen, "stickerCollectionView").cellForItem({ 0, 2 }))
        << "the new stickers have cells";

    // A project saved again keeps its file but not its picture.
    auto shownSize = [&] {
        auto* cell = dynamic_cast<MEStickerViewCell*>(
            viewById<ui::CollectionView>(*screen, "stickerCollectionView").cellForItem({ 0, 1 }));
        auto image = cell ? viewById<ui::ImageView>(*cell, "stickerView").image() : nullptr;
        return image ? image->size() : gfx::Size {};
    };
    auto before = shownSize();
    ASSERT_GT(before.width, 0) << "the sticker shows";
    // The path and its place in the list stay the same, so comparing paths would find nothing to
    // do. The cell gets its new picture because the file itself changed.
    write(projects / "1700000000500" / "sticker.png", pngBytes(16, 8));
    base::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
    host->advance(0.1);
    auto after = shownSize();
    EXPECT_NE(after, before);
    EXPECT_EQ(after.width, 2 * after.height) << "the new picture, twice as wide as high, shows";

    std::filesystem::remove_all(projects / "1700000000500");
    std::filesystem::remove_all(projects / "1700000000000");
    base::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
    host->advance(0.1);
    EXPECT_EQ(viewById<ui::CollectionView>(*screen, "stickerCollectionView").numberOfItems(0), 1u)
        << "removed projects go";
    EXPECT_TRUE(host->isVisible(viewById<ui::Label>(*screen, "noStickers")));
}

// With thousands of projects, coming to the front opens only the stickers saved since the last look, and only
// their cells draw anew; one as it was, damaged or sound, is not opened again.
TEST_F(StickerBrowserGridTest, ComingToTheFrontOpensOnlyTheStickersThatChanged)
{
    auto projects = base::Paths::home() / "group" / "projects";
    for (int project = 0; project < 4; ++project)
        write(projects / std::to_string(1700000000000 + project) / "sticker.png", pngBytes());
    auto damaged = pngBytes();
    damaged[1] ^= 0xFF;
    write(projects / "1700000000010" / "sticker.png", damaged);
    open(false);
    host->advance(0.1);
    auto& grid = viewById<ui::CollectionView>(*screen, "stickerCollectionView");
    ASSERT_EQ(grid.numberOfItems(0), 5u);
    // Four sound stickers and the damaged one were opened, though the damaged one has no cell: the
    // grid's five items are the add cell and the four sound stickers.
    EXPECT_EQ(screen->stickerListingForTesting().stickersReadForTesting(), 5u);
    // Cells and pictures are compared by address, not by content, so a cell that drew an identical
    // picture again would count as changed. The add cell at item 0 is skipped, so index i here is
    // item i + 1 of the grid.
    auto shown = [&] {
        std::vector<std::pair<const ui::CollectionViewCell*, const gfx::Image*>> cells;
        for (size_t item = 1; item < grid.numberOfItems(0); ++item) {
            auto* cell = grid.cellForItem({ 0, item });
            cells.emplace_back(cell, cell ? viewById<ui::ImageView>(*cell, "stickerView").image().get() : nullptr);
        }
        return cells;
    };
    auto comeToTheFront = [&] {
        base::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
        // The list is read on a worker, so the counters and cells mean something only after that
        // reading has ended and its result has arrived.
        ASSERT_TRUE(loop.runUntil([&] { return !screen->isReadingStickersForTesting(); }));
        host->advance(0.1);
    };
    auto before = shown();
    for (const auto& cell : before)
        ASSERT_TRUE(cell.second) << "every sticker shows";

    for (int time = 0; time < 3; ++time)
        comeToTheFront();
    EXPECT_EQ(screen->stickerListingForTesting().stickersReadForTesting(), 5u)
        << "nothing opened again, the damaged sticker included";
    EXPECT_EQ(shown(), before) << "the same cells show the same pictures";

    // The third sticker saved again.
    auto file = projects / "1700000000001" / "sticker.png";
    auto time = std::filesystem::last_write_time(file);
    write(file, pngBytes(16, 8));
    std::filesystem::last_write_time(file, time + std::chrono::seconds(1));
    comeToTheFront();
    EXPECT_EQ(screen->stickerListingForTesting().stickersReadForTesting(), 6u)
        << "only the sticker saved again is opened";
    auto after = shown();
    ASSERT_EQ(after.size(), before.size());
    for (size_t index = 0; index < after.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(after[index].first, before[index].first) << "the grid is not loaded again";
        // The stickers are listed as 3, 2, 1, 0, so the project ending in 1 is at index 2. Its
        // picture must be another object, and at each other index it must be the very same one.
        EXPECT_EQ(after[index].second == before[index].second, index != 2) << "only its cell draws anew";
    }
    ASSERT_TRUE(after[2].second);
    EXPECT_EQ(after[2].second->size().width, 2 * after[2].second->size().height) << "the new picture";
}

// The list is read off the main thread, which answers meanwhile, and arrives on the main queue once read; coming
// to the front again while it is on its way reads once more after it.
TEST_F(StickerBrowserGridTest, TheListArrivesOnTheMainQueueOnceReadOffIt)
{
    auto projects = base::Paths::home() / "group" / "projects";
    write(projects / "1700000000000" / "sticker.png", pngBytes());
    open(false);
    host->advance(0.1);
    auto& grid = viewById<ui::CollectionView>(*screen, "stickerCollectionView");
    ASSERT_EQ(grid.numberOfItems(0), 2u);

    write(projects / "1700000000500" / "sticker.png", pngBytes());
    base::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
    // Posting runs the handler before it returns, so the reading is already marked as under way.
    EXPECT_TRUE(screen->isReadingStickersForTesting());
    // The main loop runs nothing while the workers finish.
    ASSERT_TRUE(testing_support::waitUntil(
        [] { return base::ThreadPool::shared().unfinishedTaskCount() == 0; }, "the workers' work"));
    // One sticker was opened when the window was shown and one by this reading. The count has
    // moved on although the result is still waiting for the main queue.
    EXPECT_EQ(screen->stickerListingForTesting().stickersReadForTesting(), 2u)
        << "the new sticker was read off the main thread";
    EXPECT_EQ(screen->stickerList.size(), 1u) << "but is not listed before the main queue runs";
    EXPECT_EQ(grid.numberOfItems(0), 2u);

    write(projects / "1700000001000" / "sticker.png", pngBytes());
    // The first result has not been taken in yet, so this request meets a reading still under way.
    // It must be remembered and not dropped, or the project just written would stay unlisted until
    // the next time. The reading mark has to stay set until the second result is in as well,
    // because the wait below ends when it clears.
    base::NotificationCenter::defaultCenter().post(ui::Application::kDidBecomeActiveNotification);
    ASSERT_TRUE(loop.runUntil([&] { return !screen->isReadingStickersForTesting(); }));
    host->advance(0.1);
    EXPECT_EQ(grid.numberOfItems(0), 4u) << "both new stickers show";
    EXPECT_EQ(screen->stickerList.front(), projects / "1700000001000" / "sticker.png");
    EXPECT_EQ(screen->stickerListingForTesting().stickersReadForTesting(), 3u) << "each new sticker opened once";
}

// Anything sharing the container may swap a project folder for a link to another place between the listing and
// its cell's read and write: nothing is read through the link, and nothing is written where it leads.
TEST_F(StickerBrowserGridTest, AProjectFolderSwappedForALinkAfterTheListingGetsNothingWrittenOutside)
{
    auto projects = base::Paths::home() / "group" / "projects";
    auto outside = home.path() / "outside";
    write(projects / "1700000000000" / "sticker.png", pngBytes());
    write(projects / "1700000000500" / "sticker.png", pngBytes(16, 8));
    // The picture outside is a sound PNG under the expected name, so following the link would show
    // it in the cell.
    write(outside / "sticker.png", pngBytes());
    open(false, [&] {
        std::filesystem::rename(projects / "1700000000500", projects / ".moved");
        std::filesystem::create_directory_symlink(outside, projects / "1700000000500");
    });
    host->advance(0.1);
    // Copies are written on a queue of their own. Waiting for it gives the checks below a settled
    // state; otherwise a file might be absent merely because its write had not run yet.
    MEAppData::cellCopyWriter().sync([] {});
    auto& grid = viewById<ui::CollectionView>(*screen, "stickerCollectionView");
    ASSERT_EQ(grid.numberOfItems(0), 3u) << "as listed";
    // The swapped project has the higher number and so comes first, at item 1; the untouched one
    // is item 2.
    auto* swapped = grid.cellForItem({ 0, 1 });
    auto* sound = grid.cellForItem({ 0, 2 });
    ASSERT_TRUE(swapped && sound);
    EXPECT_FALSE(viewById<ui::ImageView>(*swapped, "stickerView").image()) << "nothing is read through the link";
    EXPECT_TRUE(viewById<ui::ImageView>(*sound, "stickerView").image());
    EXPECT_EQ(base::listDirectory(outside).value(), std::vector<std::string> { "sticker.png" })
        << "nothing is written where it leads";
    // The folder was swapped before its cell read anything, so there is no picture to copy and the
    // folder that was moved away gets no copy either.
    EXPECT_FALSE(std::filesystem::exists(projects / ".moved" / "sticker-cell.bitmap"));
    // This is the counterpart to the checks for absent files: it shows that copies were being
    // written in this run.
    EXPECT_TRUE(std::filesystem::exists(projects / "1700000000000" / "sticker-cell.bitmap"))
        << "the sound project's copy is written";
}

} // namespace

// The sticker browser: which project stickers it lists and in what order, its cell sizes, and what a tap does.
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "extensions/messages/MEAppData.h"
#include "extensions/messages/MEStickerViewCell.h"
#include "extensions/messages/MessagesViewController.h"
#include "platform/base/Clock.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Url.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/cloud/WebPage.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Pasteboard.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempHome.h"

namespace {

std::string pngBytes()
{
    auto bitmap = gfx::BitmapContext::create({ 8, 8 }, 1).value();
    auto png = gfx::encodePng(*bitmap->makeImage()).value();
    return std::string(png.begin(), png.end());
}

void write(const std::filesystem::path& file, const std::string& content)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

TEST(StickerBrowserListTest, OnlyProjectFoldersWithAPngStickerNewestFirst)
{
    testing_support::TempHome home;
    auto projects = home.path() / "projects";
    EXPECT_TRUE(MEAppData::stickerList(projects).empty()) << "no folder";
    std::filesystem::create_directories(projects);
    EXPECT_TRUE(MEAppData::stickerList(projects).empty()) << "empty folder";

    auto png = pngBytes();
    write(projects / "1700000000000" / "sticker.png", png);
    write(projects / "1700000000500" / "sticker.png", png);
    write(projects / "1690000000000" / "sticker.png", png);
    // Left out: a preview project, a stray file, a folder without a sticker, a sticker that is no PNG, a huge
    // one, one that is a folder, and a linked project folder.
    write(projects / "design-preview-project" / "sticker.png", png);
    write(projects / "1700000000900", "a file");
    std::filesystem::create_directories(projects / "1700000000800");
    write(projects / "1700000000700" / "sticker.png", "\xFF\xD8\xFF\xE0 a jpeg");
    write(projects / "1700000000600" / "sticker.png", png + std::string(600000, '\0'));
    std::filesystem::create_directories(projects / "1700000000400" / "sticker.png");
    std::filesystem::create_directory_symlink(projects / "1700000000000", projects / "1700000000300");
    // A 300 KB PNG that pays for its pixels by size but declares 14142x14142, more than any picture of the app.
    write(projects / "1700000000200" / "sticker.png", testing_support::flatBlackPng(14142, 14142, 110000));

    std::vector<std::filesystem::path> expected { projects / "1700000000500" / "sticker.png",
        projects / "1700000000000" / "sticker.png", projects / "1690000000000" / "sticker.png" };
    EXPECT_EQ(MEAppData::stickerList(projects), expected);
}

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

class StickerBrowserGridTest : public testing::Test, protected testing_support::HomeAndLoop {
protected:
    void open(bool pad)
    {
        ui::Screen::main().configure(pad ? ui::Screen::Configuration::pad() : ui::Screen::Configuration::phone());
        auto values = home.path() / "remote-config.json";
        EXPECT_TRUE(base::writeFile(values, R"({"app_store_host": "apps.example.com"})").hasValue());
        config = std::make_unique<cloud::RemoteConfig>(
            cloud::RemoteConfig::Configuration { home.path() / "none.json", values });
        screen = base::makeRef<MessagesViewController>();
        screen->remoteConfig = config.get();
        screen->webPage = &page;
        window = ui::Window::create();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        host = std::make_unique<host::HeadlessHost>(loop, clock, *window);
        host->settle();
    }
    ~StickerBrowserGridTest() override { ui::Screen::main().configure(ui::Screen::Configuration::phone()); }

    void tapItem(size_t item)
    {
        auto* cell = screen->stickerCollectionView->cellForItem({ 0, item });
        ASSERT_TRUE(cell);
        host->tap(host->centerOf(*cell));
        host->settle();
    }

    std::unique_ptr<cloud::RemoteConfig> config;
    std::vector<std::vector<std::string>> opened;
    cloud::WebPage page { [this](const std::vector<std::string>& argv) -> base::Expected<void> {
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
    ASSERT_EQ(screen->stickerCollectionView->numberOfItems(0), 3u);
    EXPECT_EQ(screen->stickerCellSize, (gfx::Size { 96, 96 })) << "a phone 390 points wide";

    std::vector<std::pair<std::vector<uint8_t>, std::string>> copied;
    screen->copyData
        = [&](std::vector<uint8_t> data, std::string type, std::function<void(base::Expected<void>)> done) {
              copied.emplace_back(std::move(data), std::move(type));
              done({});
          };
    ui::Pasteboard::general().setString("before");
    EXPECT_TRUE(screen->copiedLabel->isHidden());
    tapItem(2);
    EXPECT_TRUE(opened.empty()) << "a sticker never opens anything";
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(copied[0].first, std::vector<uint8_t>(older.begin(), older.end())) << "the picture itself";
    EXPECT_EQ(copied[0].second, "image/png");
    EXPECT_EQ(ui::Pasteboard::general().string(), "before") << "no text replaces the picture";
    ASSERT_FALSE(screen->copiedLabel->isHidden()) << "the copy shows";
    EXPECT_TRUE(host->isVisible(*screen->copiedLabel));
    host->advance(MEMessagesBaseVC::kCopiedSignSeconds + 0.1);
    EXPECT_TRUE(screen->copiedLabel->isHidden()) << "and goes after a moment";

    std::vector<std::vector<std::string>> started;
    screen->launcher = [&](const std::vector<std::string>& argv) -> base::Expected<void> {
        started.push_back(argv);
        return {};
    };
    tapItem(0);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], std::vector<std::string> { MEMessagesBaseVC::appProgram() });
    EXPECT_TRUE(started[0][0] == "vantor" || started[0][0].ends_with("/vantor")) << started[0][0];
    EXPECT_TRUE(opened.empty()) << "the store page is not opened";
}

TEST_F(StickerBrowserGridTest, WithoutAClipboardProgramTheAddressIsCopiedAndAnAlertSaysWhy)
{
    auto projects = base::Paths::home() / "group" / "projects";
    write(projects / "1700000000000" / "sticker.png", pngBytes());
    open(false);
    screen->copyData = [&](std::vector<uint8_t>, std::string, std::function<void(base::Expected<void>)> done) {
        done(base::makeError(base::ErrorCode::Unsupported, "copying a picture needs wl-copy (Wayland) or xclip (X11)"));
    };
    tapItem(1);
    host->advance(1);
    EXPECT_EQ(ui::Pasteboard::general().string(),
        base::Url::fileUrl(projects / "1700000000000" / "sticker.png").absoluteString());
    EXPECT_TRUE(screen->copiedLabel->isHidden());
    auto* alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "The sticker picture was not copied");
    EXPECT_NE(alert->message().value_or("").find("wl-copy"), std::string::npos);
    screen->dismiss(false);
    host->advance(1);

    // A program that cannot start says so too.
    screen->launcher = [](const std::vector<std::string>&) -> base::Expected<void> {
        return base::makeError(base::ErrorCode::NotFound, "cannot start vantor: No such file or directory");
    };
    tapItem(0);
    host->advance(1);
    alert = dynamic_cast<ui::AlertController*>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "Cannot start Vantor");
}

TEST_F(StickerBrowserGridTest, WithoutProjectsOnlyTheAddCellShowsOnAPad)
{
    open(true);
    EXPECT_EQ(screen->stickerCollectionView->numberOfItems(0), 1u);
    EXPECT_FALSE(screen->isPhone);
    EXPECT_EQ(screen->stickerCellSize.width, MEMessagesBaseVC::cellSide(ui::Screen::main().bounds().size.width, false));
}

class StickerBrowserCellTest : public ::testing::Test, protected testing_support::HomeAndLoop { };

// The sticker folder is written by anything that shares the container. A cell draws its sticker at the cell's
// size on a worker, within a pixel budget judged from the header; a file that is no sticker (too large in
// pixels, no PNG, a link, a pipe, a folder) leaves the cell blank, and the cell is blank at once, whatever it
// showed before, so a bad file never shows another sticker nor holds the list.
TEST_F(StickerBrowserCellTest, StickersAreDrawnAtCellSizeAndBadOnesLeaveTheCellBlank)
{
    auto folder = home.path() / "stickers";
    std::filesystem::create_directories(folder);
    write(folder / "good.png", pngBytes());
    write(folder / "large.png", testing_support::flatBlackPng(4000, 2000));
    write(folder / "huge.png", testing_support::flatBlackPng(14142, 14142, 110000));
    write(folder / "beyond.png", testing_support::flatBlackPng(5000, 5000, 20000));
    write(folder / "text.png", "not a picture");
    write(folder / "jpeg.png", "\xFF\xD8\xFF\xE0 a jpeg");
    std::filesystem::create_symlink(folder / "good.png", folder / "link.png");
    std::filesystem::create_directories(folder / "folder.png");
    ASSERT_EQ(::mkfifo((folder / "pipe.png").c_str(), 0600), 0);

    struct Case {
        const char* name;
        std::optional<gfx::IntSize> shown;
    };
    const Case cases[] = {
        { "good.png", gfx::IntSize { 8, 8 } },
        { "large.png", gfx::IntSize { 288, 144 } },
        { "huge.png", std::nullopt },
        { "beyond.png", std::nullopt },
        { "text.png", std::nullopt },
        { "jpeg.png", std::nullopt },
        { "link.png", std::nullopt },
        { "folder.png", std::nullopt },
        { "pipe.png", std::nullopt },
    };
    auto shared = base::makeRef<MEStickerViewCell>(gfx::Rect { 0, 0, 96, 96 });
    auto& cell = *shared;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Shows a sound sticker first, so that a bad one would have something to leave standing.
        cell.loadSticker(folder / "good.png", 288);
        ASSERT_TRUE(loop.runUntil([&] { return cell.stickerView->image() != nullptr; }));
        cell.loadSticker(folder / c.name, 288);
        EXPECT_TRUE(cell.isLoading());
        EXPECT_FALSE(cell.stickerView->image()) << "blank while it loads";
        EXPECT_EQ(cell.stickerFile(), folder / c.name);
        ASSERT_TRUE(loop.runUntil([&] { return !cell.isLoading(); }));
        ASSERT_EQ(cell.stickerView->image() != nullptr, c.shown.has_value());
        if (c.shown) {
            EXPECT_EQ(cell.stickerView->image()->pixelSize(), *c.shown);
        }
        auto loaded = MEAppData::loadSticker(folder / c.name, 288);
        ASSERT_EQ(loaded != nullptr, c.shown.has_value());
        if (c.shown) {
            EXPECT_EQ(loaded->pixelSize(), *c.shown);
        }
    }
}

} // namespace

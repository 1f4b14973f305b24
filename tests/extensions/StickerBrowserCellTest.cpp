// The sticker browser's cells: how each sticker is drawn at the cell's size, the cell copies kept beside the
// stickers, and what a damaged or linked project folder leads to.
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
#include "tests/support/ChannelDifference.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/Idle.h"
#include "tests/support/TempHome.h"
#include "tests/support/ViewById.h"

#include "tests/extensions/StickerBrowserTestSupport.h"

namespace {

using namespace sticker_browser_test;
using testing_support::viewById;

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
        ASSERT_TRUE(loop.runUntil([&] { return viewById<ui::ImageView>(cell, "stickerView").image() != nullptr; }));
        cell.loadSticker(folder / c.name, 288);
        EXPECT_TRUE(cell.isLoading());
        EXPECT_FALSE(viewById<ui::ImageView>(cell, "stickerView").image()) << "blank while it loads";
        EXPECT_EQ(cell.stickerFileForTesting(), folder / c.name);
        ASSERT_TRUE(loop.runUntil([&] { return !cell.isLoading(); }));
        ASSERT_EQ(viewById<ui::ImageView>(cell, "stickerView").image() != nullptr, c.shown.has_value());
        if (c.shown) {
            EXPECT_EQ(viewById<ui::ImageView>(cell, "stickerView").image()->pixelSize(), *c.shown);
        }
        auto loaded = MEAppData::loadSticker(folder / c.name, 288);
        ASSERT_EQ(loaded != nullptr, c.shown.has_value());
        if (c.shown) {
            EXPECT_EQ(loaded->pixelSize(), *c.shown);
        }
    }
}

// A sticker as the app saves one, 512 pixels wide.
std::string stickerBytes(gfx::Color fill)
{
    auto bitmap = gfx::BitmapContext::create({ 512, 384 }, 1).value();
    bitmap->context().setFillColor(gfx::Color { 0.2, 0.5, 0.9, 1 });
    bitmap->context().fillRect({ 0, 0, 512, 384 });
    bitmap->context().setFillColor(fill);
    bitmap->context().fillEllipseIn({ 64, 32, 384, 320 });
    auto png = gfx::encodePng(*bitmap->makeImage()).value();
    return std::string(png.begin(), png.end());
}

Ref<gfx::Image> decoded(const std::string& bytes)
{
    return gfx::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())).value();
}

int differenceOf(const gfx::Image& first, const gfx::Image& second)
{
    EXPECT_EQ(first.pixelSize(), second.pixelSize());
    if (first.pixelSize() != second.pixelSize())
        return 255;
    return testing_support::largestChannelDifference(
        first.pixelWidth(), first.pixelHeight(), [&](int x, int y) { return first.pixelAt(x, y); },
        [&](int x, int y) { return second.pixelAt(x, y); });
}

ino_t inodeOf(const std::filesystem::path& file)
{
    struct stat status { };
    EXPECT_EQ(::lstat(file.c_str(), &status), 0);
    return status.st_ino;
}

void setTime(const std::filesystem::path& file, const std::filesystem::path& like, std::chrono::seconds later)
{
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(like) + later);
}

gfx::FileStamp stampOf(const std::filesystem::path& file)
{
    auto stamp = gfx::fileStampOf(file);
    EXPECT_TRUE(stamp.hasValue());
    return stamp.hasValue() ? stamp.value() : gfx::FileStamp {};
}

// A sound cell copy of `picture` (scaled to a cell unless `side` says otherwise) stamped with `source`.
std::string cellCopyBytes(const std::string& picture, gfx::FileStamp source, int side = gfx::kStickerCellSide)
{
    auto bytes = gfx::encodeBitmapFile(gfx::scaledToFit(decoded(picture), side), source);
    return std::string(bytes.begin(), bytes.end());
}

// Drawing within a cell reads the sticker's cell copy; whatever is wrong with the copy, the cell still shows the
// sticker and the copy is made again from it, once.
TEST_F(StickerBrowserCellTest, CellsReadTheCellCopyAndRemakeAnyCopyThatIsNotSound)
{
    auto folder = home.path() / "projects" / "1700000000000";
    auto sticker = folder / "sticker.png";
    auto copy = folder / "sticker-cell.bitmap";
    auto former = folder / "sticker-cell.png";
    EXPECT_EQ(MEAppData::cellCopyOf(sticker), copy);
    write(sticker, stickerBytes(gfx::Color { 1, 0.6, 0.1, 1 }));
    auto whole = decoded(base::readFile(sticker).value());
    auto other = stickerBytes(gfx::Color { 0.1, 0.8, 0.2, 1 });

    enum class Copy { Missing, Truncated, DamagedPixel, OtherVersion, LargerThanACell, Link, FormerPng };
    struct Case {
        const char* name;
        Copy copy;
    };
    const Case cases[] = {
        { "missing", Copy::Missing },
        { "cut short", Copy::Truncated },
        { "one pixel damaged", Copy::DamagedPixel },
        // As when a sticker is restored from a backup: the copy is newer, yet of another picture.
        { "drawn from another version of the sticker", Copy::OtherVersion },
        { "larger than a cell", Copy::LargerThanACell },
        { "a link to another picture", Copy::Link },
        { "only the PNG copy of former versions", Copy::FormerPng },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(copy);
        auto sound = cellCopyBytes(base::readFile(sticker).value(), stampOf(sticker));
        switch (c.copy) {
        case Copy::Missing:
            break;
        case Copy::Truncated:
            write(copy, sound.substr(0, sound.size() - 4));
            break;
        case Copy::DamagedPixel:
            sound[sound.size() / 2] ^= 0x10;
            write(copy, sound);
            break;
        case Copy::OtherVersion: {
            auto stamp = stampOf(sticker);
            write(copy, cellCopyBytes(other, { stamp.bytes, stamp.modifiedNanoseconds - 1'000'000'000 }));
            setTime(copy, sticker, std::chrono::seconds(60));
            break;
        }
        case Copy::LargerThanACell:
            write(copy, cellCopyBytes(base::readFile(sticker).value(), stampOf(sticker), 512));
            break;
        case Copy::Link:
            write(folder / "other.bitmap", cellCopyBytes(other, stampOf(sticker)));
            std::filesystem::create_symlink(folder / "other.bitmap", copy);
            break;
        case Copy::FormerPng:
            write(former, other);
            setTime(former, sticker, std::chrono::seconds(60));
            break;
        }
        for (int side : { 288, 200 }) {
            SCOPED_TRACE(side);
            auto shown = MEAppData::loadSticker(sticker, side);
            ASSERT_TRUE(shown);
            // Below a cell's side the sticker is drawn smaller in two steps, which moves an edge's pixels a little.
            EXPECT_LE(differenceOf(*shown, *gfx::scaledToFit(whole, side)), side == 288 ? 2 : 24)
                << "the sticker, drawn at the side";
        }
        MEAppData::cellCopyWriter().sync([] {});
        ASSERT_FALSE(std::filesystem::is_symlink(copy));
        auto made = gfx::readBitmapFile(copy, stampOf(sticker), gfx::kStickerCellSide);
        ASSERT_TRUE(made.hasValue()) << "made again, of this sticker: " << made.error().toString();
        EXPECT_EQ(made.value()->pixelSize(), (gfx::IntSize { 288, 216 }));
        EXPECT_LE(differenceOf(*made.value(), *gfx::scaledToFit(whole, 288)), 2);
        EXPECT_FALSE(std::filesystem::exists(former)) << "the former copy goes";
    }

    // Made once: later cells read the copy as it is, without writing it again.
    auto inode = inodeOf(copy);
    ASSERT_TRUE(MEAppData::loadSticker(sticker, 96));
    EXPECT_EQ(inodeOf(copy), inode);
    auto green = gfx::BitmapContext::create({ 288, 216 }, 1).value();
    green->context().setFillColor(gfx::Color { 0, 1, 0, 1 });
    green->context().fillRect({ 0, 0, 288, 216 });
    auto greenCopy = gfx::encodeBitmapFile(green->makeImage(), stampOf(sticker));
    write(copy, std::string(greenCopy.begin(), greenCopy.end()));
    auto fromCopy = MEAppData::loadSticker(sticker, 256);
    ASSERT_TRUE(fromCopy);
    EXPECT_EQ(fromCopy->pixelSize(), (gfx::IntSize { 256, 192 }));
    EXPECT_EQ(fromCopy->pixelAt(128, 96).g, 255) << "what the copy holds";
    EXPECT_EQ(fromCopy->pixelAt(128, 96).r, 0);

    // Beyond a cell's side the sticker itself is drawn, and the copy is left alone.
    inode = inodeOf(copy);
    auto larger = MEAppData::loadSticker(sticker, 400);
    ASSERT_TRUE(larger);
    EXPECT_LE(differenceOf(*larger, *gfx::scaledToFit(whole, 400)), 1);
    EXPECT_EQ(inodeOf(copy), inode);

    // A sticker saved again after the copy was made is shown, not the older copy, whatever the times say.
    for (auto later : { std::chrono::seconds(1), -std::chrono::seconds(60) }) {
        SCOPED_TRACE(later.count());
        write(copy, std::string(greenCopy.begin(), greenCopy.end()));
        write(sticker, stickerBytes(gfx::Color { 0.5, 0.1, 0.7, later.count() > 0 ? 1.0 : 0.5 }));
        setTime(sticker, copy, later);
        auto cell = base::makeRef<MEStickerViewCell>(gfx::Rect { 0, 0, 96, 96 });
        cell->loadSticker(sticker, 288);
        ASSERT_TRUE(loop.runUntil([&] { return !cell->isLoading(); }));
        ASSERT_TRUE(viewById<ui::ImageView>(*cell, "stickerView").image());
        EXPECT_LE(differenceOf(*viewById<ui::ImageView>(*cell, "stickerView").image(),
                      *gfx::scaledToFit(decoded(base::readFile(sticker).value()), 288)),
            8);
    }
}

// A first start has no copies: the cells show their stickers without waiting for any copy to be written, and the
// copies follow.
TEST_F(StickerBrowserCellTest, CellsShowBeforeTheirCopiesAreWritten)
{
    auto folder = home.path() / "projects";
    std::vector<Ref<MEStickerViewCell>> cells;
    for (int i = 0; i < 3; ++i) {
        write(
            folder / std::to_string(1700000000000 + i) / "sticker.png", stickerBytes(gfx::Color { 0.1 * i, 1, 0, 1 }));
        cells.push_back(base::makeRef<MEStickerViewCell>(gfx::Rect { 0, 0, 96, 96 }));
    }
    // Holds the writer until the cells are shown; released on any way out, so a failure cannot hang the run.
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    MEAppData::cellCopyWriter().async([held] { held.wait(); });
    auto releaseOnExit = std::unique_ptr<std::promise<void>, void (*)(std::promise<void>*)>(
        &release, [](std::promise<void>* promise) { promise->set_value(); });

    for (int i = 0; i < 3; ++i)
        cells[i]->loadSticker(folder / std::to_string(1700000000000 + i) / "sticker.png", 288);
    ASSERT_TRUE(loop.runUntil(
        [&] { return std::none_of(cells.begin(), cells.end(), [](const auto& cell) { return cell->isLoading(); }); }));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto sticker = folder / std::to_string(1700000000000 + i) / "sticker.png";
        ASSERT_TRUE(viewById<ui::ImageView>(*cells[i], "stickerView").image());
        EXPECT_EQ(viewById<ui::ImageView>(*cells[i], "stickerView").image()->pixelSize(), (gfx::IntSize { 288, 216 }));
        EXPECT_FALSE(std::filesystem::exists(MEAppData::cellCopyOf(sticker))) << "shown before its copy is written";
    }

    releaseOnExit.reset();
    MEAppData::cellCopyWriter().sync([] {});
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto sticker = folder / std::to_string(1700000000000 + i) / "sticker.png";
        auto made = gfx::readBitmapFile(MEAppData::cellCopyOf(sticker), stampOf(sticker), gfx::kStickerCellSide);
        ASSERT_TRUE(made.hasValue()) << made.error().toString();
        EXPECT_LE(differenceOf(*made.value(), *viewById<ui::ImageView>(*cells[i], "stickerView").image()), 0)
            << "the copy of what is shown";
    }
}

// Anything that shares the container may swap a project folder for a link to another place between the list and a
// cell's read, or between the read and the copy's write: the browser neither reads through such a link nor
// writes where it leads, and a copy already under way lands in the folder the sticker was read from.
TEST_F(StickerBrowserCellTest, AProjectFolderSwappedForALinkLeadsNowhere)
{
    auto projects = home.path() / "projects";
    auto folder = projects / "1700000000000";
    auto moved = projects / ".moved";
    auto outside = home.path() / "outside";
    struct Case {
        const char* name;
        bool swappedBeforeTheRead;
    };
    const Case cases[] = { { "before the read", true }, { "between the read and the write", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(projects);
        std::filesystem::remove_all(outside);
        write(folder / "sticker.png", stickerBytes(gfx::Color { 1, 0.6, 0.1, 1 }));
        write(outside / "sticker.png", stickerBytes(gfx::Color { 0.1, 0.8, 0.2, 1 }));
        auto swap = [&] {
            std::filesystem::rename(folder, moved);
            std::filesystem::create_directory_symlink(outside, folder);
        };
        std::promise<void> release;
        std::shared_future<void> held = release.get_future().share();
        MEAppData::cellCopyWriter().async([held] { held.wait(); });
        auto releaseOnExit = std::unique_ptr<std::promise<void>, void (*)(std::promise<void>*)>(
            &release, [](std::promise<void>* promise) { promise->set_value(); });

        if (c.swappedBeforeTheRead)
            swap();
        auto shown = MEAppData::loadSticker(folder / "sticker.png", 288);
        EXPECT_EQ(shown != nullptr, !c.swappedBeforeTheRead) << "nothing is read through the link";
        if (!c.swappedBeforeTheRead)
            swap();
        releaseOnExit.reset();
        MEAppData::cellCopyWriter().sync([] {});

        EXPECT_EQ(base::listDirectory(outside).value(), std::vector<std::string> { "sticker.png" })
            << "nothing is written where it leads";
        EXPECT_EQ(std::filesystem::exists(moved / "sticker-cell.bitmap"), !c.swappedBeforeTheRead)
            << "the copy goes into the folder read";
    }
}

} // namespace

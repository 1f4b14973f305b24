// A picture read out of a file as far as its format says it goes: each format up to its end whatever follows (a
// second picture, junk, a sparse tail), a JPEG's frame header behind any blocks, a PNG without the chunks that do
// not make its pixels, a file that ends early as far as it goes, and data past what a declared size can need
// refused.
#include "shell/EncodedPicture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#include <zlib.h>

#include "platform/base/FileSystem.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "tests/support/GifMediaTestSupport.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempHome.h"

namespace {

std::string text(const std::vector<std::uint8_t>& bytes)
{
    return { bytes.begin(), bytes.end() };
}

std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

std::string bigEndian32(std::uint32_t value)
{
    return { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
}

std::string pngChunk(const std::string& type, const std::string& data)
{
    std::string body = type + data;
    return bigEndian32(std::uint32_t(data.size())) + body
        + bigEndian32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

std::string pngHeader(std::uint32_t width, std::uint32_t height, char colourType)
{
    return pngChunk("IHDR", bigEndian32(width) + bigEndian32(height) + std::string { 8, colourType, 0, 0, 0 });
}

// A 2 x 1 palette picture whose first pixel is see-through by its tRNS chunk.
std::string transparentPalettePng()
{
    std::string rows { 0, 0, 1 };
    std::string compressed(compressBound(uLong(rows.size())), '\0');
    uLongf length = uLongf(compressed.size());
    compress(reinterpret_cast<Bytef*>(compressed.data()), &length, reinterpret_cast<const Bytef*>(rows.data()),
        uLong(rows.size()));
    compressed.resize(length);
    return kPngSignature + pngHeader(2, 1, 3) + pngChunk("PLTE", std::string("\xFF\x00\x00\x00\x00\xFF", 6))
        + pngChunk("tRNS", std::string(1, '\0')) + pngChunk("IDAT", compressed) + pngChunk("IEND", "");
}

std::string cameraPhoto()
{
    return base::readFile(testing_support::fixturePath("shell/camera-photo.jpg")).value();
}

class EncodedPictureTest : public ::testing::Test {
protected:
    // Writes `bytes` to a file, grown with a sparse tail to `size` when that is larger, and reads the picture.
    base::Expected<std::string> read(const std::string& bytes, std::uintmax_t size = 0)
    {
        auto file = home.path() / "picture";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        if (size > bytes.size())
            std::filesystem::resize_file(file, size);
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        auto picture = shell::readEncodedPicture(fd, std::filesystem::file_size(file));
        ::close(fd);
        return picture;
    }

    static Ref<gfx::Image> source()
    {
        auto bitmap = gfx::BitmapContext::create({ 40, 30 }, 1).value();
        bitmap->context().setFillColor(gfx::Color { 0.9, 0.5, 0.1, 1 });
        bitmap->context().fillRect({ 0, 0, 40, 30 });
        bitmap->context().setFillColor(gfx::Color { 0.1, 0.2, 0.8, 1 });
        bitmap->context().fillRect({ 0, 10, 40, 8 });
        return bitmap->makeImage();
    }

    testing_support::TempHome home;
};

TEST_F(EncodedPictureTest, EachFormatIsReadToItsEndWhateverFollows)
{
    struct Case {
        const char* name;
        std::string picture;
    };
    auto image = source();
    auto camera = cameraPhoto();
    std::string blocks;
    for (int block = 0; block < 20; ++block)
        blocks += std::string("\xFF\xEB\xFF\xFF", 4) + std::string(0xFFFD, char(0xD9));
    const Case cases[] = {
        { "PNG", text(gfx::encodePng(*image).value()) },
        { "baseline JPEG", text(gfx::encodeJpeg(*image, 0.8).value()) },
        // Its EXIF thumbnail is a JPEG with an end marker of its own.
        { "progressive camera JPEG with EXIF and ICC", camera },
        { "JPEG with 1.3 MB of blocks full of end markers before its frame",
            camera.substr(0, 2) + blocks + camera.substr(2) },
        { "animated GIF", text(gif_media_test::gifWithDelays({ 24, 16 }, { 0.1, 0.2, 0.1 })) },
        { "lossy WebP", text(gfx::encodeLossyWebp(*image, 0.8).value()) },
        { "lossless WebP", text(gfx::encodeLosslessWebp(*image).value()) },
    };
    struct Tail {
        const char* name;
        std::string bytes;
        std::uintmax_t sparseTo;
    };
    // Motion photos carry a movie after the picture, some phones a second picture; anything may follow a download.
    const Tail tails[] = {
        { "nothing", "", 0 },
        { "a second picture", camera, 0 },
        { "movie bytes", std::string("\0\0\0\x18", 4) + "ftypmp42" + std::string(300000, '\xFF'), 0 },
        { "64 MB of nothing", "", 64u << 20 },
    };
    for (const auto& c : cases) {
        for (const auto& tail : tails) {
            SCOPED_TRACE(std::string(c.name) + " followed by " + tail.name);
            auto file = c.picture + tail.bytes;
            auto read = this->read(file, tail.sparseTo ? file.size() + tail.sparseTo : 0);
            ASSERT_TRUE(read.hasValue()) << read.error().toString();
            EXPECT_EQ(read.value().size(), c.picture.size());
            EXPECT_TRUE(read.value() == c.picture);
        }
    }
}

TEST_F(EncodedPictureTest, PngChunksThatDoNotMakeThePixelsAreLeftUnread)
{
    // Four megabytes in a private chunk, then junk after the end.
    auto padded = testing_support::flatBlackPng(16, 16, 4u << 20);
    auto read = this->read(padded + std::string(100000, 'x'));
    ASSERT_TRUE(read.hasValue()) << read.error().toString();
    EXPECT_LT(read.value().size(), 4096u);
    auto image = gfx::decodeImage(bytesOf(read.value()));
    ASSERT_TRUE(image.hasValue()) << image.error().toString();
    EXPECT_EQ(image.value()->pixelSize(), (gfx::IntSize { 16, 16 }));

    // The transparency is kept with the pixels; text and animation chunks are not.
    auto palette = transparentPalettePng();
    auto withText = palette.substr(0, 33) + pngChunk("tEXt", std::string("Comment\0", 8) + std::string(1000, 'c'))
        + pngChunk("acTL", std::string(8, '\0')) + palette.substr(33);
    read = this->read(withText);
    ASSERT_TRUE(read.hasValue()) << read.error().toString();
    EXPECT_TRUE(read.value() == palette);
    image = gfx::decodeImage(bytesOf(read.value()));
    ASSERT_TRUE(image.hasValue()) << image.error().toString();
    EXPECT_EQ(image.value()->pixelAt(0, 0).a, 0);
    EXPECT_EQ(image.value()->pixelAt(1, 0).a, 255);
}

TEST_F(EncodedPictureTest, AFileThatEndsEarlyGivesWhatItHas)
{
    struct Case {
        const char* name;
        std::string picture;
    };
    auto image = source();
    const Case cases[] = {
        { "PNG", text(gfx::encodePng(*image).value()) },
        { "JPEG", cameraPhoto() },
        { "GIF", text(gif_media_test::gifWithDelays({ 24, 16 }, { 0.1, 0.2 })) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto cut = c.picture.substr(0, c.picture.size() / 2);
        auto read = this->read(cut);
        ASSERT_TRUE(read.hasValue()) << read.error().toString();
        EXPECT_TRUE(read.value() == cut);
    }
}

TEST_F(EncodedPictureTest, WhatNoPictureOfItsSizeNeedsIsRefused)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::uintmax_t sparseTo;
        base::ErrorCode code;
    };
    auto camera = cameraPhoto();
    auto cameraScan = camera.substr(0, camera.size() - 2);
    const Case cases[] = {
        { "a 4 x 4 PNG whose data chunk runs 300 MB",
            kPngSignature + pngHeader(4, 4, 6) + bigEndian32(300u << 20) + "IDAT", 300u << 20,
            base::ErrorCode::TooLarge },
        { "a 96 x 64 JPEG whose scan runs 300 MB", cameraScan, 300u << 20, base::ErrorCode::TooLarge },
        { "a PNG declaring 100000 x 100000 pixels", kPngSignature + pngHeader(100000, 100000, 6) + pngChunk("IEND", ""),
            0, base::ErrorCode::TooLarge },
        { "a JPEG with image data before its frame header", std::string("\xFF\xD8\xFF\xDA\x00\x02\x12\x34\xFF\xD9", 10),
            0, base::ErrorCode::Decode },
        { "text", "not a picture at all", 0, base::ErrorCode::Unsupported },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = this->read(c.bytes, c.sparseTo);
        ASSERT_FALSE(read.hasValue());
        EXPECT_EQ(read.error().code, c.code) << read.error().toString();
    }
}

} // namespace

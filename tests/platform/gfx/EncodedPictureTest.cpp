// A picture read out of a file as far as its format says it goes: each format up to its end whatever follows (a
// second picture, junk, a sparse tail), a JPEG's frame header behind any blocks, a PNG without the chunks that do
// not make its pixels, a file that ends early as far as it goes, and data past what a declared size can need
// refused.
#include "platform/gfx/EncodedPicture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <unistd.h>
#include <zlib.h>

#include <cairo.h>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

#include "platform/base/FileSystem.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/gif/GifWriter.h"
#include "tests/support/BytesRead.h"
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
    // The span borrows the string's storage and keeps nothing alive, so the string must outlast
    // its use. A temporary will do only within the same full expression.
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

// PNG stores its lengths, dimensions and checksums with the high byte first.
std::string bigEndian32(std::uint32_t value)
{
    return { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
}

// The length field counts the data alone, while the checksum covers type and data together. An
// empty chunk is therefore 12 bytes: length, type and checksum of 4 each.
std::string pngChunk(const std::string& type, const std::string& data)
{
    std::string body = type + data;
    return bigEndian32(std::uint32_t(data.size())) + body
        + bigEndian32(std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

const std::string kPngSignature = "\x89PNG\r\n\x1a\n";

// With the 8 byte signature before it, this chunk (4 + 4 + 13 + 4 = 25 bytes) ends at offset 33,
// where other tests splice chunks in.
std::string pngHeader(std::uint32_t width, std::uint32_t height, char colourType)
{
    // The five single bytes are bit depth 8, the colour type, then compression, filter and
    // interlace methods, all 0.
    return pngChunk("IHDR", bigEndian32(width) + bigEndian32(height) + std::string { 8, colourType, 0, 0, 0 });
}

// A 2 x 1 palette picture whose first pixel is see-through by its tRNS chunk.
std::string transparentPalettePng()
{
    // One row: filter type 0, then palette indices 0 and 1.
    std::string rows { 0, 0, 1 };
    std::string compressed(compressBound(uLong(rows.size())), '\0');
    uLongf length = uLongf(compressed.size());
    // `length` goes in as the buffer's capacity and comes out as the compressed size, which the
    // resize below cuts the string to.
    compress(reinterpret_cast<Bytef*>(compressed.data()), &length, reinterpret_cast<const Bytef*>(rows.data()),
        uLong(rows.size()));
    compressed.resize(length);
    // The palette is red then blue. Its tRNS chunk has a single entry, alpha 0 for index 0; an
    // index without an entry is opaque, so the second pixel stays solid. The explicit length of 6
    // keeps the zero bytes that would otherwise end the literal.
    return kPngSignature + pngHeader(2, 1, 3) + pngChunk("PLTE", std::string("\xFF\x00\x00\x00\x00\xFF", 6))
        + pngChunk("tRNS", std::string(1, '\0')) + pngChunk("IDAT", compressed) + pngChunk("IEND", "");
}

// The screen descriptor of a 4 x 4 GIF with a colour table of two.
std::string gifHead()
{
    // The flag byte 0x80 announces a global colour table, and its low three bits, 0, give 2
    // entries of 3 bytes. The head is thus 13 + 6 = 19 bytes, with both lengths spelled out
    // because the literals hold zeros.
    return std::string("GIF89a\x04\x00\x04\x00\x80\x00\x00", 13) + std::string("\x00\x00\x00\xFF\xFF\xFF", 6);
}

std::string littleEndian32(std::uint32_t value)
{
    return { char(value), char(value >> 8), char(value >> 16), char(value >> 24) };
}

// The still's picture as the one frame of an animation: an extended header saying so, the animation's chunk, and the
// still's chunks in a frame chunk.
std::string animatedWebp(const std::string& still)
{
    // RIFF chunks start at even offsets, so odd data gets a padding byte that the size field
    // doesn't count: 5 bytes of data are stored as size 5 followed by 6 bytes.
    auto chunk = [](const std::string& type, const std::string& data) {
        return type + littleEndian32(std::uint32_t(data.size())) + data + std::string(data.size() % 2, '\0');
    };
    auto threeBytes = [](std::uint32_t value) {
        return std::string { char(value), char(value >> 8), char(value >> 16) };
    };
    // Drops "RIFF", the size and "WEBP", leaving the still's chunks. The offsets below need a VP8L
    // chunk to come first: 8 bytes of chunk header, one signature byte, then the packed size in
    // bytes 9 to 12. A lossy still would be misread here.
    auto picture = still.substr(12);
    // The VP8L chunk's header holds the size less one, 14 bits each.
    std::uint32_t bits = std::uint8_t(picture[9]) | std::uint8_t(picture[10]) << 8 | std::uint8_t(picture[11]) << 16
        | std::uint32_t(std::uint8_t(picture[12])) << 24;
    // A 40 pixel wide still stores 39 in the low 14 bits, and the height lies in the 14 bits
    // above.
    std::uint32_t width = (bits & 0x3FFF) + 1;
    std::uint32_t height = (bits >> 14 & 0x3FFF) + 1;
    // Bit 0x02 in the extended header marks an animation. The frame chunk opens with 16 bytes:
    // offset x and y, width and height less one, a duration of 100 ms at three bytes each, and one
    // flag byte. The still's chunks follow.
    auto body = "WEBP" + chunk("VP8X", std::string { 0x02, 0, 0, 0 } + threeBytes(width - 1) + threeBytes(height - 1))
        + chunk("ANIM", std::string(6, '\0'))
        + chunk("ANMF",
            threeBytes(0) + threeBytes(0) + threeBytes(width - 1) + threeBytes(height - 1) + threeBytes(100)
                + std::string(1, '\0') + picture);
    // The RIFF size counts what comes after the size field, "WEBP" included, so it is the file's
    // length less 8.
    return "RIFF" + littleEndian32(std::uint32_t(body.size())) + body;
}

// Baseline JPEG at quality 100 with the standard tables and no component subsampled, of `components` taken from
// each pixel's first bytes.
std::string fullQualityJpeg(const std::vector<std::uint8_t>& pixels, int side, int components)
{
    jpeg_compress_struct info {};
    jpeg_error_mgr errors {};
    // The standard handler ends the process on a fatal libjpeg error, so no call below returns an
    // error to check.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output itself and may move it while growing. `out` and `size` are
    // final after jpeg_finish_compress, and the buffer is then the caller's to free.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(side);
    info.image_height = JDIMENSION(side);
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults are derived from in_color_space, so that has to be set first; quality and
    // sampling come afterwards because this call would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    // For RGB input the default halves the colour planes in both directions. Factors of 1 keep
    // three full planes and so give the largest scan.
    for (int component = 0; component < components; ++component) {
        info.comp_info[component].h_samp_factor = 1;
        info.comp_info[component].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(size_t(side) * size_t(components));
    while (info.next_scanline < info.image_height) {
        for (size_t x = 0; x < size_t(side); ++x) {
            // The source has four bytes per pixel whatever `components` is: for side 128, pixel
            // (2, 1) starts at (128 + 2) * 4 = 520. One component takes just the first byte of the
            // four.
            for (size_t c = 0; c < size_t(components); ++c)
                row[x * size_t(components) + c] = pixels[(size_t(info.next_scanline) * size_t(side) + x) * 4 + c];
        }
        JSAMPROW rows[] = { row.data() };
        // This call advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string jpeg(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return jpeg;
}

// A PNG of 16-bit RGBA whose rows (the bytes given, twice over) go through deflate's fixed codes, which make noise
// larger than it is.
std::string fixedCodePng(const std::vector<std::uint8_t>& pixels, int side)
{
    std::string rows;
    for (size_t y = 0; y < size_t(side); ++y) {
        // Filter type 0 opens each row, so the noise reaches deflate unchanged.
        rows += '\0';
        for (size_t x = 0; x < size_t(side) * 4; ++x) {
            // A sample is the given byte followed by its complement, 0x12 becoming 0x12 0xED, so
            // both halves are noise. A row of 128 pixels is 1 + 128 * 4 * 2 = 1025 bytes.
            auto value = char(pixels[y * size_t(side) * 4 + x]);
            rows += std::string { value, char(~value) };
        }
    }
    // Zeroed allocator fields make zlib use its own.
    z_stream stream {};
    // Z_FIXED keeps deflate from building codes fitted to the data; 15 window bits give the zlib
    // wrapper that PNG expects.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_FIXED);
    // deflateBound needs the initialised stream, as its answer depends on the settings above. With
    // that much room a single Z_FINISH call completes the stream and no loop is needed.
    std::string compressed(deflateBound(&stream, uLong(rows.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(rows.data());
    stream.avail_in = uInt(rows.size());
    stream.next_out = reinterpret_cast<Bytef*>(compressed.data());
    stream.avail_out = uInt(compressed.size());
    deflate(&stream, Z_FINISH);
    compressed.resize(stream.total_out);
    deflateEnd(&stream);
    // pngHeader has a fixed depth of 8, so the header is built here with depth 16 and colour type
    // 6, RGBA.
    return kPngSignature
        + pngChunk("IHDR",
            bigEndian32(std::uint32_t(side)) + bigEndian32(std::uint32_t(side)) + std::string { 16, 6, 0, 0, 0 })
        + pngChunk("IDAT", compressed) + pngChunk("IEND", "");
}

// Tests cut and splice this photo by its markers, so a replacement must have several blocks before
// its first scan and end in an end marker.
std::string cameraPhoto()
{
    return base::readFile(testing_support::fixturePath("shell/camera-photo.jpg")).value();
}

// Runs the reader on a real file descriptor, since the tests depend on file size, sparse tails and
// counted reads. A test's calls to read() reuse one path in its own temporary home, and each call
// replaces the file before.
class EncodedPictureTest : public ::testing::Test {
protected:
    // Writes `bytes` to a file, grown with a sparse tail to `size` when that is larger, and reads the picture.
    base::Expected<std::string> read(const std::string& bytes, std::uintmax_t size = 0)
    {
        auto file = home.path() / "picture";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is resized or opened.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
        // The grown part reads as zeros without being written, which makes files of hundreds of
        // megabytes cheap. A size of 0, or one no larger than the data, leaves the file as it is.
        if (size > bytes.size())
            std::filesystem::resize_file(file, size);
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        // ASSERT_GE can't be used in a function that returns a value, so a failed open is recorded
        // and the code goes on.
        EXPECT_GE(fd, 0);
        // The reader gets the size as an argument beside the descriptor. The descriptor stays
        // owned here and is closed before the result is returned.
        auto picture = gfx::readEncodedPicture(fd, std::filesystem::file_size(file));
        ::close(fd);
        return picture;
    }

    // An opaque 40 x 30 picture in three bands: orange in rows 0 to 9, blue in 10 to 17, orange
    // again below.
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
    // Each block is an application marker with length 0xFFFF, the largest there is. The length
    // counts its own two bytes, so 0xFFFD bytes of data follow and a block takes 65537 bytes;
    // twenty make 1310740. They are spliced in behind the photo's two-byte start marker.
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
    // Here sparseTo is the number of bytes to add behind the file, with 0 for no growth. read()
    // wants a total size, so the loop adds the two up.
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
    // Seven pictures with four tails each make 28 combinations. The result must be the picture
    // alone, so neither a tail that looks like a picture nor one of zeros may leak into it.
    for (const auto& c : cases) {
        for (const auto& tail : tails) {
            SCOPED_TRACE(std::string(c.name) + " followed by " + tail.name);
            auto file = c.picture + tail.bytes;
            // Without this-> the name would mean the variable being declared, not the fixture's
            // method.
            auto read = this->read(file, tail.sparseTo ? file.size() + tail.sparseTo : 0);
            ASSERT_TRUE(read.hasValue()) << read.error().toString();
            EXPECT_EQ(read.value().size(), c.picture.size());
            // Comparing inside EXPECT_TRUE keeps a failure from printing the whole picture, which
            // EXPECT_EQ would do.
            EXPECT_TRUE(read.value() == c.picture);
        }
    }
}

// Bytes between a JPEG's blocks that start no marker are skipped, as its decoder skips them, wherever they are: the
// walk neither ends nor loses its place there, and finds the frame header behind them.
TEST_F(EncodedPictureTest, StrayBytesBetweenJpegBlocksArePassedOver)
{
    auto camera = cameraPhoto();
    // Where each block before the first scan starts.
    std::vector<size_t> blocks;
    // Starts behind the two-byte start marker and stops at the scan marker 0xDA. The two length
    // bytes count themselves but not the marker: a block at 2 with length 16 is followed by one at
    // 2 + 2 + 16 = 20. This simple walk relies on the photo having no stray bytes of its own.
    for (size_t at = 2; std::uint8_t(camera[at + 1]) != 0xDA;) {
        blocks.push_back(at);
        at += 2 + (size_t(std::uint8_t(camera[at + 2])) << 8 | std::uint8_t(camera[at + 3]));
    }
    ASSERT_GE(blocks.size(), 4u);
    // Blocks start at 2 or later, so 0 can stand for no frame header found.
    size_t frame = 0;
    for (size_t at : blocks) {
        // 0xC0 marks a baseline frame and 0xC2 a progressive one.
        if (std::uint8_t(camera[at + 1]) == 0xC2 || std::uint8_t(camera[at + 1]) == 0xC0)
            frame = at;
    }
    ASSERT_GT(frame, 0u);
    // Builds a new string and leaves `camera` alone, so the recorded offsets hold for the next
    // case.
    auto before = [&](size_t at, const std::string& stray) { return camera.substr(0, at) + stray + camera.substr(at); };
    auto everyBlockAfter = [&](const std::string& stray) {
        std::string picture = camera;
        // After the first: a picture is known by the marker right after its start.
        for (auto at = blocks.rbegin(); at + 1 != blocks.rend(); ++at)
            picture.insert(*at, stray);
        return picture;
    };
    struct Case {
        const char* name;
        std::string picture;
        bool decodes;
    };
    // `decodes` tells whether the image decoder accepts the bytes too; the walk must accept them
    // either way. The literal with the stuffed zero is split because "\x00cd" would be read as one
    // long hex escape, and its length of 6 is given because of the zero.
    const Case cases[] = {
        { "fill bytes before a marker", before(blocks[1], std::string(5, '\xFF')), true },
        { "text between two blocks", before(blocks[1], "stray text"), false },
        { "a byte before each block after the first", everyBlockAfter(std::string(1, '\x01')), false },
        { "stray bytes and a stuffed zero before the frame header",
            before(frame,
                std::string("ab\xFF\x00"
                            "cd",
                    6)),
            false },
        { "a megabyte of stray bytes before the frame header", before(frame, std::string(1u << 20, '\x7F')), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tail consists of end marker codes without their 0xFF, so a walk that lost its place
        // among the stray bytes would return the wrong length.
        auto read = this->read(c.picture + std::string(5000, '\xD9'));
        ASSERT_TRUE(read.hasValue()) << read.error().toString();
        EXPECT_EQ(read.value().size(), c.picture.size());
        // The stray bytes are skipped in the walk but not removed: the result still holds them.
        EXPECT_TRUE(read.value() == c.picture);
        // The decoder takes fill bytes; other stray bytes it takes for damage.
        EXPECT_EQ(gfx::decodeImage(bytesOf(read.value())).hasValue(), c.decodes);
    }
}

TEST_F(EncodedPictureTest, PngChunksThatDoNotMakeThePixelsAreLeftUnread)
{
    // Four megabytes in a private chunk, then junk after the end.
    auto padded = testing_support::flatBlackPng(16, 16, 4u << 20);
    auto read = this->read(padded + std::string(100000, 'x'));
    ASSERT_TRUE(read.hasValue()) << read.error().toString();
    // More than four megabytes went in. A result this small shows that both the private chunk and
    // the junk were dropped.
    EXPECT_LT(read.value().size(), 4096u);
    auto image = gfx::decodeImage(bytesOf(read.value()));
    ASSERT_TRUE(image.hasValue()) << image.error().toString();
    EXPECT_EQ(image.value()->pixelSize(), (gfx::IntSize { 16, 16 }));

    // The transparency is kept with the pixels; text and animation chunks are not.
    auto palette = transparentPalettePng();
    // Offset 33 lies just behind the header chunk, so the two added chunks stand between the
    // header and the palette.
    auto withText = palette.substr(0, 33) + pngChunk("tEXt", std::string("Comment\0", 8) + std::string(1000, 'c'))
        + pngChunk("acTL", std::string(8, '\0')) + palette.substr(33);
    read = this->read(withText);
    ASSERT_TRUE(read.hasValue()) << read.error().toString();
    // The chunks that are kept come out byte for byte and in their order, so removing the
    // additions gives back the original file.
    EXPECT_TRUE(read.value() == palette);
    image = gfx::decodeImage(bytesOf(read.value()));
    ASSERT_TRUE(image.hasValue()) << image.error().toString();
    // Alpha 0 at the first pixel and 255 at the second proves that tRNS survived; without it both
    // would be opaque.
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
        { "GIF", text(gif_media_test::gifWithDelays({ 24, 16 }, { 0.1, 0.2 })) },
        { "WebP", text(gfx::encodeLosslessWebp(*image).value()) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Half the file leaves the start intact but no end. For these formats the walk returns
        // what is there, without error and without filling it up.
        auto cut = c.picture.substr(0, c.picture.size() / 2);
        auto read = this->read(cut);
        ASSERT_TRUE(read.hasValue()) << read.error().toString();
        EXPECT_TRUE(read.value() == cut);
    }
    // Its decoder takes no JPEG cut short, so the walk refuses one as soon as it finds the file ends.
    auto camera = cameraPhoto();
    auto cut = this->read(camera.substr(0, camera.size() / 2));
    ASSERT_FALSE(cut.hasValue());
    EXPECT_EQ(cut.error().code, base::ErrorCode::Decode);
    // Shows that refusing the cut photo loses nothing, as the decoder rejects the same half. The
    // temporary string lives until the end of this statement, long enough for the span.
    EXPECT_FALSE(gfx::decodeImage(bytesOf(camera.substr(0, camera.size() / 2))).hasValue());
}

TEST_F(EncodedPictureTest, WhatNoPictureOfItsSizeNeedsIsRefusedWhereTheWalkMeetsIt)
{
    // Unlike the tails of the first test, sparseTo is the total file size here. The files look
    // small at the front and claim or hold far more than their dimensions can use, so both the
    // error code and the amount read before giving up matter.
    struct Case {
        const char* name;
        std::string bytes;
        std::uintmax_t sparseTo;
        base::ErrorCode code;
        // What the walk may read before it refuses (0: not held to any).
        std::uint64_t mostRead;
    };
    auto camera = cameraPhoto();
    // Without its two-byte end marker the photo's last scan runs on into whatever follows, here a
    // sparse tail of zeros.
    auto cameraScan = camera.substr(0, camera.size() - 2);
    auto webp = text(gfx::encodeLosslessWebp(*source()).value());
    constexpr std::uintmax_t kMB = 1u << 20;
    std::string emptyExtensions;
    // A comment extension of introducer, label and terminator, with no data. At 3 bytes each these
    // come to 3.3 MB.
    for (int extension = 0; extension < 1100000; ++extension)
        emptyExtensions += std::string("\x21\xFE\x00", 3);
    std::string emptyChunks;
    // At 12 bytes for an empty chunk this is 13.2 MB without a single byte of data.
    for (int chunk = 0; chunk < 1100000; ++chunk)
        emptyChunks += pngChunk("prVt", "");
    std::string frameData;
    // A sub-block is its length, 255, and that many bytes, so 400 of them take 102400 bytes for a
    // frame of 16 pixels.
    for (int block = 0; block < 400; ++block)
        frameData += '\xFF' + std::string(255, '\x55');
    // The huge PNGs end right after a data chunk's length and type: the sparse tail serves as its
    // data. The sizes given to webpClaiming are 8 short of the file's, as a RIFF size leaves out
    // the first 8 bytes. Cases with the code Decode fail for their structure, not their size.
    const Case cases[] = {
        { "a 4 x 4 PNG whose data chunk runs 300 MB",
            kPngSignature + pngHeader(4, 4, 6) + bigEndian32(300u << 20) + "IDAT", 300 * kMB, base::ErrorCode::TooLarge,
            kMB },
        { "a 20000 x 10000 PNG whose data chunk says 900 MB",
            kPngSignature + pngHeader(20000, 10000, 2) + bigEndian32(900u << 20) + "IDAT", 64 * kMB,
            base::ErrorCode::TooLarge, kMB },
        { "a PNG of a million empty chunks", kPngSignature + pngHeader(4, 4, 6) + emptyChunks, 0,
            base::ErrorCode::TooLarge, 0 },
        { "a 96 x 64 JPEG whose scan runs 300 MB", cameraScan, 300 * kMB, base::ErrorCode::TooLarge, 2 * kMB },
        { "a 2000 x 2000 JPEG whose scan runs 300 MB", testing_support::jpegHeadBeforeScanData(2000, 2000, 1),
            300 * kMB, base::ErrorCode::TooLarge, 24 * kMB },
        { "a JPEG behind 40 MB of stray bytes",
            std::string("\xFF\xD8\xFF\xFE\x00\x04"
                        "ab",
                8),
            40 * kMB, base::ErrorCode::TooLarge, 34 * kMB },
        { "a JPEG whose scan runs to the end of the file", testing_support::jpegHeadBeforeScanData(2000, 2000, 1),
            4 * kMB, base::ErrorCode::Decode, 0 },
        { "a 40 x 30 WebP whose RIFF size says 1000 MB", testing_support::webpClaiming(webp, 1000 * kMB - 8),
            1000 * kMB, base::ErrorCode::TooLarge, kMB },
        { "an animated WebP padded with 300 MB of empty chunks",
            testing_support::webpClaiming(animatedWebp(webp), 300 * kMB - 8), 300 * kMB, base::ErrorCode::TooLarge,
            16 * kMB },
        { "a 4 x 4 GIF frame of 100 KB of data",
            gifHead() + "\x2C" + std::string(4, '\0') + std::string("\x04\x00\x04\x00", 4) + std::string("\x00\x02", 2)
                + frameData + std::string("\x00\x3B", 2),
            0, base::ErrorCode::TooLarge, 0 },
        { "a GIF of a million empty extensions", gifHead() + emptyExtensions + "\x3B", 0, base::ErrorCode::TooLarge,
            0 },
        { "a PNG declaring 100000 x 100000 pixels", kPngSignature + pngHeader(100000, 100000, 6) + pngChunk("IEND", ""),
            0, base::ErrorCode::TooLarge, 0 },
        { "a JPEG with image data before its frame header", std::string("\xFF\xD8\xFF\xDA\x00\x02\x12\x34\xFF\xD9", 10),
            0, base::ErrorCode::Decode, 0 },
        { "text", "not a picture at all", 0, base::ErrorCode::Unsupported, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = testing_support::bytesReadByThisProcess();
        auto read = this->read(c.bytes, c.sparseTo);
        // The counter belongs to the whole process, so the difference covers whatever read() does,
        // not just the walk.
        auto bytesRead = testing_support::bytesReadByThisProcess() - before;
        // Success is the failure here. The loop moves on at once because a result with a value has
        // no error to look at.
        if (read.hasValue()) {
            ADD_FAILURE() << "read " << read.value().size() << " bytes";
            continue;
        }
        EXPECT_EQ(read.error().code, c.code) << read.error().toString();
        if (c.mostRead) {
            // Catches a walk that does refuse but reads through the tail first: the 300 MB data
            // chunk, for one, must be turned down before 1 MB is read.
            EXPECT_LT(bytesRead, c.mostRead);
        }
    }
}

TEST_F(EncodedPictureTest, PicturesOfTheHardestContentAreWithinWhatTheirSizeNeeds)
{
    // Noise at full quality is the most any encoder writes for a picture of its size.
    constexpr int kSide = 128;
    std::vector<std::uint8_t> noise(size_t(kSide) * kSide * 4);
    // A fixed seed gives the same noise in each run, so a failure can be repeated.
    std::uint32_t state = 12345;
    for (auto& value : noise) {
        state = state * 1664525 + 1013904223;
        // The low bits of such a generator repeat after short periods; the top byte is the one
        // that looks random and resists compression.
        value = std::uint8_t(state >> 24);
    }
    auto bitmap = gfx::BitmapContext::createWithPixels({ kSide, kSide }).value();
    // Cairo wants a flush before its pixels are touched directly and a mark_dirty afterwards, or
    // it may go on using stale contents.
    cairo_surface_flush(bitmap->surface());
    // Rows are copied one at a time because the surface's stride is cairo's choice and need not
    // equal the 128 * 4 = 512 bytes of a noise row.
    for (int y = 0; y < kSide; ++y)
        std::memcpy(
            cairo_image_surface_get_data(bitmap->surface()) + y * cairo_image_surface_get_stride(bitmap->surface()),
            noise.data() + size_t(y) * kSide * 4, size_t(kSide) * 4);
    cairo_surface_mark_dirty(bitmap->surface());
    auto image = bitmap->makeImage();
    gfx::GifWriter gif({ 0, 100, 10, 0 });
    ASSERT_TRUE(gif.addFrame(image, 0.1).hasValue());
    struct Case {
        const char* name;
        std::string picture;
    };
    // The two JPEGs and the PNG are made from the raw noise by the helpers above, with settings
    // chosen for size. The others go through the project's own encoders. The PNG holds 128 * 1025
    // = 131200 bytes of rows before compression.
    const Case cases[] = {
        { "colour JPEG, nothing subsampled", fullQualityJpeg(noise, kSide, 3) },
        { "grey JPEG", fullQualityJpeg(noise, kSide, 1) },
        { "16-bit RGBA PNG through fixed-code deflate", fixedCodePng(noise, kSide) },
        { "lossless WebP", text(gfx::encodeLosslessWebp(*image).value()) },
        { "lossy WebP at full quality", text(gfx::encodeLossyWebp(*image, 1).value()) },
        { "GIF", text(gif.encode().value()) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = this->read(c.picture);
        ASSERT_TRUE(read.hasValue()) << read.error().toString();
        // Guards the other side of the size limits: one set too tight would refuse or shorten a
        // genuine picture.
        EXPECT_TRUE(read.value() == c.picture);
        EXPECT_TRUE(gfx::decodeImage(bytesOf(read.value())).hasValue());
    }
}

TEST_F(EncodedPictureTest, ManySmallBlocksAreWalkedInLargeReads)
{
    struct Case {
        const char* name;
        std::string picture;
    };
    auto png = transparentPalettePng();
    std::string emptyChunks;
    for (int chunk = 0; chunk < 100000; ++chunk)
        emptyChunks += pngChunk("prVt", "");
    auto gif = text(gif_media_test::gifWithDelays({ 24, 16 }, { 0.1, 0.2 }));
    // After the screen descriptor and its colour table.
    size_t records = 13 + (3u << ((std::uint8_t(gif[10]) & 7) + 1));
    std::string emptyExtensions;
    for (int extension = 0; extension < 100000; ++extension)
        emptyExtensions += std::string("\x21\xFE\x00", 3);
    // A single comment made of one-byte sub-blocks, two bytes each with the length, closed by a
    // zero: 2 + 8000 + 1 = 8003 bytes.
    std::string comment = "\x21\xFE";
    for (int block = 0; block < 4000; ++block)
        comment += '\x01' + std::string(1, 'c');
    comment += '\0';
    // The numbers of blocks stay below what the size limits refuse, unlike the million or more in
    // the test of refused files, so these pictures must be read and must decode.
    const Case cases[] = {
        { "PNG of 100000 empty chunks", png.substr(0, 33) + emptyChunks + png.substr(33) },
        { "GIF of 100000 empty extensions", gif.substr(0, records) + emptyExtensions + gif.substr(records) },
        { "GIF with a comment of 4000 sub-blocks", gif.substr(0, records) + comment + gif.substr(records) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto before = testing_support::readCallsByThisProcess();
        auto read = this->read(c.picture);
        auto calls = testing_support::readCallsByThisProcess() - before;
        ASSERT_TRUE(read.hasValue()) << read.error().toString();
        // A read call for each block would take 4000 calls for the comment and 100000 for the
        // others. Staying under 100 needs a buffer that holds many blocks at once.
        EXPECT_LT(calls, 100u);
        EXPECT_TRUE(gfx::decodeImage(bytesOf(read.value())).hasValue());
    }
}

} // namespace

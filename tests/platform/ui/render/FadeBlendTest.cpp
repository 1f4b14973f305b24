/*
 * Checks the blending of two pictures in a fade, byte for byte, against a slow reference that
 * scales front and back by the coverage and adds them. The blend is told of flat spans, stretches
 * of one colour found beforehand, so the tests lay such stretches over each other and over noise
 * and demand the plain result. Rows are written as strings of letters, which makes the ends of the
 * stretches easy to count. Many checks run once with wide and once with narrow vectors. The last
 * tests cover what is kept with a cairo surface, its spans and the plan for a pair, which must be
 * forgotten before the pixels change.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/render/FadeBlend.h"

namespace ui::fadeBlend {
namespace {

    // Each byte times `by` over 255, rounded as cairo rounds: the blend's reference, a byte at a time.
    unsigned scaled(unsigned value, unsigned by)
    {
        // Divides by 255 to the nearest whole number without a division. For 200 at 128: 25600 +
        // 128 = 25728, plus its own 100 is 25828, and the shift gives 100, as 25600 / 255 = 100.4
        // does.
        unsigned product = value * by + 0x80;
        return (product + (product >> 8)) >> 8;
    }

    std::uint8_t expectedByte(std::uint8_t front, std::uint8_t back, unsigned coverage)
    {
        // The parts are rounded apart and then added, which cannot pass 255: two bytes of 255 give
        // coverage + (255 - coverage). Equal bytes come out unchanged, since 255 is odd and no
        // part ends in exactly a half: 200 at 77 gives 60 + 140. This is why a colour shared by
        // both pictures needs no blending.
        return std::uint8_t(scaled(front, coverage) + scaled(back, 255 - coverage));
    }

    // A row of pixels from letters: each letter its own opaque colour, '.' a pixel unlike any other.
    std::vector<std::uint32_t> rowOf(const std::string& letters)
    {
        std::vector<std::uint32_t> row;
        // The noise starts from the same value in each call and advances only at a '.', so the
        // first '.' of any two rows is the same pixel, and so on. Tests wanting front and back to
        // differ have to shift one of them.
        std::uint32_t noise = 0x12345678;
        for (char letter : letters) {
            if (letter == '.') {
                noise = noise * 1664525 + 1013904223;
                row.push_back(noise | 0xff000000);
            } else {
                // Neighbouring letters lie 1, 3 and 5 levels apart in red, green and blue: 'A' is
                // 0xff41c445 and 'B' is 0xff42c74a. Letters close in the alphabet therefore serve
                // as nearly equal colours.
                row.push_back(0xff000000 | std::uint32_t(letter) * 0x010305);
            }
        }
        return row;
    }

    std::string repeat(char letter, int count)
    {
        return std::string(size_t(count), letter);
    }

    // A row of each of two pictures (from letters, as rowOf), placed at their origins in the output, with their
    // flat spans as a blend takes them.
    struct TwoRows {
        TwoRows(const std::string& frontLetters, int frontOrigin, const std::string& backLetters, int backOrigin)
            : front(rowOf(frontLetters))
            , back(rowOf(backLetters))
            , frontFlat(spansOf(front))
            , backFlat(spansOf(back))
            , frontRow { bytesOf(front), frontOrigin, frontFlat.row(0) }
            , backRow { bytesOf(back), backOrigin, backFlat.row(0) }
            , end(std::min(frontOrigin + int(front.size()), backOrigin + int(back.size())))
        {
        }
        // A copy's rows would still point into the pixels and spans of the object copied from.
        TwoRows(const TwoRows&) = delete;
        TwoRows& operator=(const TwoRows&) = delete;

        static const std::uint8_t* bytesOf(const std::vector<std::uint32_t>& row)
        {
            return reinterpret_cast<const std::uint8_t*>(row.data());
        }
        static FlatSpans spansOf(const std::vector<std::uint32_t>& row)
        {
            // The row is treated as a picture one row high, with no padding in its stride.
            return FlatSpans::find(bytesOf(row), row.size() * 4, int(row.size()), 1);
        }

        // The order of these members matters: the spans are found in the pixels, and the rows
        // point at both, so each must be built after what it uses.
        std::vector<std::uint32_t> front;
        std::vector<std::uint32_t> back;
        FlatSpans frontFlat;
        FlatSpans backFlat;
        PictureRow frontRow;
        PictureRow backRow;
        // One past the last output pixel both rows reach.
        int end;
    };

    // Both vector widths the processor may take, one after the other.
    template<typename Check> void withEachVectorWidth(Check check)
    {
        for (bool wide : { true, false }) {
            SCOPED_TRACE(wide ? "wide vectors" : "narrow vectors");
            // Named so that it lives until check() has returned; a temporary would be gone before
            // the check ran.
            auto narrow = wide ? render::RenderSwitch::Registration {} : narrowVectorsOnlyForTesting();
            check();
        }
    }

    // Spans are half open: the end is one past the last pixel. Of the stretches tried here, 31
    // pixels are too few to be listed and 37 are enough.
    TEST(FadeBlendTest, FlatSpansAreTheStretchesOfOneColourLongEnoughToPay)
    {
        struct Case {
            const char* name;
            std::string row;
            std::vector<FlatSpans::Span> expected;
        };
        // The expected colour comes from the same conversion as the row, so the cases need no
        // pixel values.
        auto colour = [](char letter) { return rowOf(std::string(1, letter)).front(); };
        // Where two colours meet at 37, one span must end and the next begin on that very pixel,
        // though the finder works in blocks. A single odd pixel at 40 splits a stretch into 0 to
        // 40 and 41 to 81.
        const Case cases[] = {
            { "one colour, width not a whole number of blocks", repeat('A', 45), { { 0, 45, colour('A') } } },
            { "too short", repeat('A', 31) + repeat('.', 9), {} },
            { "narrower than a block", repeat('A', 7), {} },
            { "two colours meeting inside a block", repeat('A', 37) + repeat('B', 43),
                { { 0, 37, colour('A') }, { 37, 80, colour('B') } } },
            { "broken by one pixel", repeat('A', 40) + "." + repeat('A', 40),
                { { 0, 40, colour('A') }, { 41, 81, colour('A') } } },
            { "noise around a stretch", repeat('.', 13) + repeat('C', 50) + repeat('.', 13),
                { { 13, 63, colour('C') } } },
            { "noise only", repeat('.', 64), {} },
        };
        withEachVectorWidth([&] {
            for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                auto row = rowOf(c.row);
                int width = int(row.size());
                // The row twice, the second below a row of noise, so rows stay apart.
                std::vector<std::uint32_t> picture(row);
                auto noise = rowOf(repeat('.', width));
                picture.insert(picture.end(), noise.begin(), noise.end());
                picture.insert(picture.end(), row.begin(), row.end());
                // The rows are packed, so the stride is the width times 4 bytes; three rows are
                // searched.
                auto spans = FlatSpans::find(
                    reinterpret_cast<const std::uint8_t*>(picture.data()), size_t(width) * 4, width, 3);
                for (int y : { 0, 2 }) {
                    auto found = spans.row(y);
                    EXPECT_EQ(std::vector<FlatSpans::Span>(found.begin(), found.end()), c.expected) << "row " << y;
                }
                EXPECT_TRUE(spans.row(1).empty());
                // Rows below and above the picture answer with no spans, so a caller may ask
                // without checking the range.
                EXPECT_TRUE(spans.row(3).empty());
                EXPECT_TRUE(spans.row(-1).empty());
            }
        });
    }

    TEST(FadeBlendTest, RowsKnownToBeOneColourAreTakenSoWithoutReadingThem)
    {
        // The middle row holds noise (as a row never written may hold anything) but is known to be all A.
        auto noise = rowOf(repeat('.', 40));
        auto flat = rowOf(repeat('B', 40));
        std::vector<std::uint32_t> picture(flat);
        picture.insert(picture.end(), noise.begin(), noise.end());
        picture.insert(picture.end(), noise.begin(), noise.end());
        std::uint32_t a = rowOf("A").front();
        // Only the middle row is flagged as known; the flags go with one colour that holds for all
        // flagged rows.
        auto spans = FlatSpans::find(
            reinterpret_cast<const std::uint8_t*>(picture.data()), 40 * 4, 40, 3, { false, true, false }, a);
        auto row = [&](int y) {
            auto found = spans.row(y);
            return std::vector<FlatSpans::Span>(found.begin(), found.end());
        };
        EXPECT_EQ(row(0), (std::vector<FlatSpans::Span> { { 0, 40, flat.front() } }));
        EXPECT_EQ(row(1), (std::vector<FlatSpans::Span> { { 0, 40, a } }));
        // Holds the same noise as the middle row but is not flagged, so the span found there can
        // only come from the flag.
        EXPECT_TRUE(row(2).empty());
    }

    TEST(FadeBlendTest, APictureIsOpaqueWhenEveryPixelReadAndEveryRowKnownHasFullAlpha)
    {
        struct Case {
            const char* name;
            // A pixel of the middle row made translucent, when given.
            int translucentAt;
            // The middle row known to be all of this colour without reading it, when given.
            std::uint32_t knownColour;
            bool opaque;
        };
        // An index of -1 changes no pixel and a colour of 0 means that no row is known. In the row
        // of 85, pixels 0 to 39 are one colour and 40 to 84 are noise, so 3, 50 and 84 fall in the
        // stretch, in the noise and on the very last pixel.
        const Case cases[] = {
            { "all opaque", -1, 0, true },
            { "translucent in a stretch of one colour", 3, 0, false },
            { "translucent in noise", 50, 0, false },
            { "translucent past the last whole block", 84, 0, false },
            { "translucent in a row known opaque, never read", 50, 0xff102030, true },
            { "a row known to be a translucent colour", -1, 0x80102030, false },
        };
        const int width = 85;
        withEachVectorWidth([&] {
            for (const auto& c : cases) {
                SCOPED_TRACE(c.name);
                auto flat = rowOf(repeat('A', 40) + repeat('.', width - 40));
                std::vector<std::uint32_t> picture(flat);
                picture.insert(picture.end(), flat.begin(), flat.end());
                picture.insert(picture.end(), flat.begin(), flat.end());
                // Clearing the top bit takes alpha from 0xff to 0x7f and leaves the colour as it
                // was.
                if (c.translucentAt >= 0)
                    picture[size_t(width + c.translucentAt)] &= 0x7fffffff;
                // Left empty, the list means that every row is read.
                std::vector<bool> known;
                if (c.knownColour)
                    known = { false, true, false };
                auto spans = FlatSpans::find(
                    reinterpret_cast<const std::uint8_t*>(picture.data()), width * 4, width, 3, known, c.knownColour);
                EXPECT_EQ(spans.opaque(), c.opaque);
                // As an image surface: its spans are kept only when it is opaque.
                cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 3);
                // Cairo asks for a flush before its pixels are touched directly and for mark_dirty
                // afterwards. The rows are copied one by one because the surface's stride may be
                // wider than 85 pixels.
                cairo_surface_flush(surface);
                for (int y = 0; y < 3; ++y) {
                    std::memcpy(cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface),
                        picture.data() + y * width, width * 4);
                }
                cairo_surface_mark_dirty(surface);
                // A surface is passed without any list of known rows, so the cases that depend on
                // one cannot be repeated here.
                if (!c.knownColour) {
                    EXPECT_EQ(opaqueKeepingFlatSpans(surface), c.opaque);
                    // The spans of the first row must be the same whether they were kept by the
                    // call before or have to be found now.
                    auto found = flatSpansOf(surface).row(0);
                    EXPECT_EQ(std::vector<FlatSpans::Span>(found.begin(), found.end()),
                        (std::vector<FlatSpans::Span> { { 0, 40, flat.front() } }));
                }
                cairo_surface_destroy(surface);
            }
        });
        // In RGB24 the top byte of a pixel is unused and holds no alpha, so the answer expected
        // for it is no.
        cairo_surface_t* plain = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 2);
        EXPECT_FALSE(opaqueKeepingFlatSpans(plain));
        cairo_surface_destroy(plain);
    }

    TEST(FadeBlendTest, PixelsAreAllOneColourOnlyWhenNoneDiffersWhereverItLies)
    {
        const std::uint32_t colour = 0xff204080;
        struct Case {
            const char* name;
            int count;
            // A pixel of another colour there, when given; one past `count` is never read.
            int otherAt;
            bool all;
        };
        // An index of -1 leaves all pixels alike, while -2 stands for the case where one pixel
        // differs in alpha alone.
        const Case cases[] = {
            { "none", 0, -1, true },
            { "fewer than a block", 5, -1, true },
            { "whole blocks and some", 45, -1, true },
            { "another first", 45, 0, false },
            { "another in the last whole block", 45, 39, false },
            { "another past the last whole block", 45, 44, false },
            { "another in a short run", 5, 4, false },
            { "another just past the end", 45, 45, true },
            { "translucent alike but for alpha", 16, -2, false },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // One pixel more than is counted, so that "just past the end" can be written to, and
            // so that a count of 0 still has a valid address.
            std::vector<std::uint32_t> pixels(size_t(c.count) + 1, colour);
            if (c.otherAt >= 0)
                pixels[size_t(c.otherAt)] = 0xff204081;
            if (c.otherAt == -2)
                pixels[7] = colour & 0x7fffffff;
            // The changed pixel differs from the colour in a single bit, so the comparison has to
            // be exact.
            EXPECT_EQ(allPixelsAre(reinterpret_cast<const std::uint8_t*>(pixels.data()), c.count, colour), c.all);
        }
    }

    TEST(FadeBlendTest, BlendingGivesEachByteScaledAndRoundedAsCairoDoesWhateverTheLength)
    {
        auto front = rowOf(repeat('.', 80));
        // One pixel longer than the front, because the blend starts at its second pixel: both rows
        // hold the same noise, and without the shift each pixel would be blended with itself.
        auto back = rowOf(repeat('.', 81));
        // A failed ASSERT leaves only this lambda, so the other vector width is still tried.
        withEachVectorWidth([&] {
            for (unsigned coverage : { 0u, 1u, 127u, 128u, 200u, 254u, 255u }) {
                // Lengths from nothing to 21 pixels try every remainder that is left after whole
                // vectors of 4 or 8 pixels.
                for (size_t pixels = 0; pixels <= 21; ++pixels) {
                    // The extra last pixel is a marker; a vector store reaching beyond the row
                    // would change it.
                    std::vector<std::uint32_t> out(pixels + 1, 0xdeadbeef);
                    // No flat spans: every byte blended.
                    PictureRow frontRow { reinterpret_cast<const std::uint8_t*>(front.data()), 0, {} };
                    PictureRow backRow { reinterpret_cast<const std::uint8_t*>(back.data() + 1), 0, {} };
                    blendRow(reinterpret_cast<std::uint8_t*>(out.data()), 0, int(pixels), frontRow, backRow, coverage);
                    auto* bytes = reinterpret_cast<const std::uint8_t*>(out.data());
                    auto* f = reinterpret_cast<const std::uint8_t*>(front.data());
                    auto* b = reinterpret_cast<const std::uint8_t*>(back.data() + 1);
                    for (size_t index = 0; index < pixels * 4; ++index)
                        ASSERT_EQ(bytes[index], expectedByte(f[index], b[index], coverage))
                            << "coverage " << coverage << ", " << pixels << " pixels, byte " << index;
                    EXPECT_EQ(out[pixels], 0xdeadbeef) << "written past the end";
                }
            }
        });
    }

    TEST(FadeBlendTest, EveryByteAtEveryCoverageComesOutAsCairoRoundsIt)
    {
        // Every byte value, in pixels enough for whole vectors and an overlapping last one, against every byte in
        // reverse and against one colour, which the blend takes from its flat spans.
        constexpr int kPixels = 70;
        std::vector<std::uint32_t> bytes(kPixels);
        std::vector<std::uint32_t> reversed(kPixels);
        // 280 bytes run through all 256 values and then repeat the first 24. The second row holds
        // 255 minus each, so 0 meets 255 and 100 meets 155.
        for (int index = 0; index < kPixels * 4; ++index) {
            reinterpret_cast<std::uint8_t*>(bytes.data())[index] = std::uint8_t(index);
            reinterpret_cast<std::uint8_t*>(reversed.data())[index] = std::uint8_t(255 - index);
        }
        std::vector<std::uint32_t> flat(kPixels, 0xff80c041);
        auto spansOf = [](const std::vector<std::uint32_t>& row) { return TwoRows::spansOf(row); };
        const std::vector<std::uint32_t>* const pairs[][2]
            = { { &bytes, &reversed }, { &flat, &bytes }, { &bytes, &flat } };
        withEachVectorWidth([&] {
            for (const auto& pair : pairs) {
                FlatSpans frontFlat = spansOf(*pair[0]);
                FlatSpans backFlat = spansOf(*pair[1]);
                // Makes sure that the one-colour row really has a span and the others none;
                // otherwise the pairs would all take the same path.
                ASSERT_EQ(frontFlat.empty(), pair[0] != &flat);
                // The row only refers to the spans, so frontFlat and backFlat have to stay alive
                // while it is used.
                PictureRow front { TwoRows::bytesOf(*pair[0]), 0, frontFlat.row(0) };
                PictureRow back { TwoRows::bytesOf(*pair[1]), 0, backFlat.row(0) };
                for (unsigned coverage = 0; coverage < 256; ++coverage) {
                    std::vector<std::uint32_t> out(kPixels);
                    blendRow(reinterpret_cast<std::uint8_t*>(out.data()), 0, kPixels, front, back, coverage);
                    auto* o = reinterpret_cast<const std::uint8_t*>(out.data());
                    for (int index = 0; index < kPixels * 4; ++index)
                        ASSERT_EQ(o[index], expectedByte(front.pixels[index], back.pixels[index], coverage))
                            << "coverage " << coverage << ", byte " << index;
                }
            }
        });
    }

    TEST(FadeBlendTest, BlendingOverFlatSpansGivesThePixelsOfBlendingEveryPixel)
    {
        // The two pictures lie at different places in the output, each with stretches of one colour that meet
        // the other's anywhere: flat over flat, flat over noise, noise over flat, noise over noise.
        const int frontOrigin = 3, backOrigin = -5;
        // In output pixels the front is A at 12 to 52, B at 55 to 125 and A at 145 to 178; the
        // back is C up to 55, D at 85 to 130 and C from 135. So A lies over C, B over noise and
        // then over D, and noise over D, over noise and over C. Both rows reach up to 184.
        const TwoRows rows(repeat('.', 9) + repeat('A', 40) + repeat('.', 3) + repeat('B', 70) + repeat('.', 20)
                + repeat('A', 33) + repeat('.', 6),
            frontOrigin, repeat('C', 60) + repeat('.', 30) + repeat('D', 45) + repeat('.', 5) + repeat('C', 50),
            backOrigin);
        // Ties references together, so the short names stand for the members without copying them.
        const auto& [front, back, frontRow, backRow] = std::tie(rows.front, rows.back, rows.frontRow, rows.backRow);
        ASSERT_FALSE(rows.frontFlat.empty());
        ASSERT_FALSE(rows.backFlat.empty());
        int last = rows.end;
        withEachVectorWidth([&] {
            for (unsigned coverage : { 0u, 1u, 128u, 254u, 255u }) {
                // Besides the full overlap, the ranges start and end inside spans: 40 to 41 is one
                // pixel of A over C, and 47 to 112 enters in A over C and leaves in B over D.
                // Spans must be cut to the range.
                for (auto [from, to] : { std::pair { frontOrigin, last }, std::pair { 40, 41 }, std::pair { 47, 112 },
                         std::pair { 10, 150 }, std::pair { 60, last } }) {
                    std::vector<std::uint32_t> out(size_t(to - from) + 1, 0xdeadbeef);
                    // The output pointer stands for pixel `from`, not for pixel 0, while the two
                    // picture rows are given with their own origins.
                    blendRow(reinterpret_cast<std::uint8_t*>(out.data()), from, to, frontRow, backRow, coverage);
                    for (int x = from; x < to; ++x) {
                        std::uint8_t f[4], b[4], o[4];
                        std::memcpy(f, &front[size_t(x - frontOrigin)], 4);
                        std::memcpy(b, &back[size_t(x - backOrigin)], 4);
                        std::memcpy(o, &out[size_t(x - from)], 4);
                        for (int channel = 0; channel < 4; ++channel)
                            ASSERT_EQ(o[channel], expectedByte(f[channel], b[channel], coverage))
                                << "coverage " << coverage << ", pixels " << from << "-" << to << ", pixel " << x;
                    }
                    EXPECT_EQ(out.back(), 0xdeadbeef) << "written past the end";
                }
            }
        });
    }

    TEST(FadeBlendTest, StretchesOfOneColourInBothPicturesComeOutAsThePlainBlendUnlessKeptAsTheOutputHeldThem)
    {
        // Front and back share colour A in parts of two stretches (one of them meeting a stretch of another
        // colour, B, over A); noise and C lie elsewhere. The output holds A in some places, other pixels elsewhere,
        // as a frame over an earlier blend or over something else may. Written or left, every pixel is the plain
        // blend; kept, the pixels where both are A stay as the output held them, unread.
        const int frontOrigin = 2, backOrigin = -3;
        // The front is A at 9 to 59 and 109 to 154, the back at -3 to 67 and 87 to 127. They share
        // A at 9 to 59 and 109 to 127, which is 50 and 18 pixels; B lies over A at 59 to 67 and
        // again at 87 to 99.
        const TwoRows rows(repeat('.', 7) + repeat('A', 50) + repeat('B', 40) + repeat('.', 10) + repeat('A', 45),
            frontOrigin, repeat('A', 70) + repeat('.', 20) + repeat('A', 40) + repeat('C', 40), backOrigin);
        const auto& [front, back, frontRow, backRow] = std::tie(rows.front, rows.back, rows.frontRow, rows.backRow);
        std::uint32_t a = rowOf("A").front();
        int from = frontOrigin, to = rows.end;
        const std::uint32_t other = 0x5a5a5a5a;
        const std::pair<SameColour, const char*> modes[]
            = { { SameColour::Written, "written" }, { SameColour::Left, "left" }, { SameColour::Kept, "kept" } };
        withEachVectorWidth([&] {
            for (auto [same, name] : modes) {
                SCOPED_TRACE(name);
                for (unsigned coverage : { 0u, 77u, 255u }) {
                    // Starts as a colour that is not A, so a shared pixel skipped without cause
                    // shows in the written and left modes.
                    std::vector<std::uint32_t> out(size_t(to - from) + 1, other);
                    // A in the first stretch both share and in a part of the second, the rest something else.
                    std::fill(out.begin() + 9, out.begin() + 50, a);
                    std::fill(out.begin() + 110, out.begin() + 116, a);
                    // Copied before the blend, to compare the kept pixels with afterwards.
                    const auto held = out;
                    blendRow(reinterpret_cast<std::uint8_t*>(out.data()), from, to, frontRow, backRow, coverage, same);
                    int kept = 0;
                    for (int x = from; x < to; ++x) {
                        std::uint32_t f = front[size_t(x - frontOrigin)], b = back[size_t(x - backOrigin)];
                        std::uint32_t o = out[size_t(x - from)];
                        // Only in this mode may a shared pixel differ from the plain blend: the
                        // caller takes on that the output is right there already.
                        if (same == SameColour::Kept && f == a && b == a) {
                            ++kept;
                            ASSERT_EQ(o, held[size_t(x - from)]) << "coverage " << coverage << ", pixel " << x;
                            continue;
                        }
                        for (int channel = 0; channel < 4; ++channel)
                            ASSERT_EQ((o >> (8 * channel)) & 0xff,
                                expectedByte(
                                    std::uint8_t(f >> (8 * channel)), std::uint8_t(b >> (8 * channel)), coverage))
                                << "coverage " << coverage << ", pixel " << x;
                    }
                    if (same == SameColour::Kept) {
                        // Shows that the branch above was taken for exactly the shared pixels, and
                        // not for none.
                        EXPECT_EQ(kept, 50 + 18) << "the stretches of A in both";
                    }
                    EXPECT_EQ(out.back(), other) << "written past the end";
                }
            }
        });
    }

    TEST(FadeBlendTest, OverABlendKeptAtAnotherCoverageEveryPixelComesOutAsThePlainBlend)
    {
        // Stretches of one colour over others a level or a few apart blend alike at many coverages, and are left
        // as the output held them; a stretch over a colour far from it, or over noise, must still change.
        const TwoRows rows(repeat('A', 60) + repeat('.', 10) + repeat('A', 50) + repeat('M', 40), 0,
            repeat('B', 44) + repeat('D', 40) + repeat('.', 12) + repeat('z', 40) + repeat('M', 30) + repeat('N', 20),
            -4);
        const int from = 0, to = rows.end;
        // Blends into a fresh output with the default mode, which serves as the reference and also
        // prepares the output held from an earlier frame.
        auto blended = [&](unsigned coverage) {
            std::vector<std::uint32_t> out(size_t(to - from) + 1, 0x5a5a5a5a);
            blendRow(reinterpret_cast<std::uint8_t*>(out.data()), from, to, rows.frontRow, rows.backRow, coverage);
            return out;
        };
        // The coverage the output holds a blend at, then the one blended at now.
        const std::pair<unsigned, unsigned> coverages[]
            = { { 255, 255 }, { 255, 254 }, { 200, 197 }, { 129, 128 }, { 128, 60 }, { 3, 2 }, { 1, 0 }, { 0, 9 } };
        withEachVectorWidth([&] {
            for (auto [held, now] : coverages) {
                auto out = blended(held);
                // The last argument must be the coverage the output really holds; it is what lets
                // the blend decide which stretches would come out the same.
                blendRow(reinterpret_cast<std::uint8_t*>(out.data()), from, to, rows.frontRow, rows.backRow, now,
                    SameColour::Kept, int(held));
                // The marker past the end is part of both vectors, so this also catches a write
                // beyond the row.
                EXPECT_EQ(out, blended(now)) << "held at " << held << ", blended at " << now;
            }
        });
    }

    // An opaque image surface holding rows of letters (as rowOf), one string a row, all as wide.
    cairo_surface_t* surfaceOf(const std::vector<std::string>& rows)
    {
        // The first string sets the width, and as many pixels are copied from each row, so a
        // shorter string would be read past its end. The caller destroys the surface.
        int width = int(rows.front().size()), height = int(rows.size());
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_surface_flush(surface);
        for (int y = 0; y < height; ++y) {
            auto row = rowOf(rows[size_t(y)]);
            std::memcpy(cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface), row.data(),
                size_t(width) * 4);
        }
        cairo_surface_mark_dirty(surface);
        return surface;
    }

    TEST(FadeBlendTest, APlanKeptWithThePicturesBlendsAsEveryPixelWouldUntilEitherChangesOrMoves)
    {
        // Rows of one colour alike in both, of two colours, of one colour over noise and noise over noise.
        const std::vector<std::string> frontRows { repeat('A', 70), repeat('A', 30) + repeat('.', 40),
            repeat('.', 10) + repeat('B', 60), repeat('.', 70) };
        cairo_surface_t* front = surfaceOf(frontRows);
        cairo_surface_t* back = surfaceOf({ repeat('A', 80), repeat('C', 40) + repeat('A', 40),
            repeat('.', 5) + repeat('B', 75), repeat('A', 80), repeat('.', 80) });
        struct Place {
            int frontX, frontY, backX, backY;
        };
        // Each frame blends the whole overlap at a new coverage into an output, as a fade's frames do.
        auto checkFrames = [&](Place at, const char* what) {
            SCOPED_TRACE(what);
            // The plan is returned by reference, and a second call with the same surfaces and
            // places has to give the same object.
            const BlendPlan& plan = blendPlanOf(front, at.frontX, at.frontY, back, at.backX, at.backY);
            EXPECT_EQ(&plan, &blendPlanOf(front, at.frontX, at.frontY, back, at.backX, at.backY)) << "made again";
            auto* frontData = cairo_image_surface_get_data(front);
            auto* backData = cairo_image_surface_get_data(back);
            int frontStride = cairo_image_surface_get_stride(front), backStride = cairo_image_surface_get_stride(back);
            // The front is 70 by 4 pixels and the back 80 by 5. For the place "moved" the overlap
            // is therefore rows 1 to 5 and pixels 6 to 76.
            int top = std::max(at.frontY, at.backY), bottom = std::min(at.frontY + 4, at.backY + 5);
            int from = std::max(at.frontX, at.backX), to = std::min(at.frontX + 70, at.backX + 80);
            for (unsigned coverage : { 255u, 200u, 31u }) {
                // Made once for a coverage and then used for all its rows.
                auto frame = plan.frameAt(coverage);
                for (int y = top; y < bottom; ++y) {
                    const std::uint8_t* frontRow = frontData + (y - at.frontY) * frontStride;
                    const std::uint8_t* backRow = backData + (y - at.backY) * backStride;
                    // Filled anew for each row with a value from neither picture, so nothing
                    // carries over from another row or coverage.
                    std::vector<std::uint8_t> out(size_t(to - from) * 4, 0x5a);
                    blendPlannedRow(out.data(), from, to, plan, y, frame, frontRow, at.frontX, backRow, at.backX);
                    for (int x = from; x < to; ++x) {
                        for (int channel = 0; channel < 4; ++channel) {
                            size_t frontByte = size_t(x - at.frontX) * 4 + size_t(channel);
                            size_t backByte = size_t(x - at.backX) * 4 + size_t(channel);
                            ASSERT_EQ(out[size_t(x - from) * 4 + size_t(channel)],
                                expectedByte(frontRow[frontByte], backRow[backByte], coverage))
                                << "coverage " << coverage << ", row " << y << ", pixel " << x;
                        }
                    }
                }
            }
        };
        checkFrames({ 0, 0, 0, 0 }, "both at the origin");
        checkFrames({ 6, 1, -2, 0 }, "moved");
        // The back drawn again with other colours where it was one colour alike with the front.
        forgetFlatSpans(back);
        // Comes after the spans are forgotten, while the pointer is still valid; a surface created
        // later may be given the same address.
        cairo_surface_destroy(back);
        // The lambda holds `back` by reference and so sees the new surface. With the places
        // unchanged, the first front row now meets A all along where it met C up to 38, which a
        // plan from before would get wrong.
        back = surfaceOf(
            { repeat('D', 80), repeat('A', 80), repeat('.', 80), repeat('C', 20) + repeat('A', 60), repeat('B', 80) });
        checkFrames({ 6, 1, -2, 0 }, "another back");
        // Here the surface stays the same and only its pixels change, so neither its address nor
        // its size tells that the plan is out of date. Forgetting comes before the write.
        forgetFlatSpans(front);
        cairo_surface_flush(front);
        auto noise = rowOf(repeat('.', 70));
        // Only the first row is replaced: it goes from one colour to noise, and the other three
        // stay.
        std::memcpy(cairo_image_surface_get_data(front), noise.data(), 70 * 4);
        cairo_surface_mark_dirty(front);
        checkFrames({ 6, 1, -2, 0 }, "the front drawn again");
        cairo_surface_destroy(front);
        cairo_surface_destroy(back);
    }

    TEST(FadeBlendTest, ASurfacesFlatSpansAreFoundAgainOnceForgotten)
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 2);
        auto paint = [&](double red) {
            cairo_t* cr = cairo_create(surface);
            cairo_set_source_rgb(cr, red, 0.5, 0.25);
            cairo_paint(cr);
            cairo_destroy(cr);
            // Brings the drawing into the surface's memory, which firstPixel() reads directly.
            cairo_surface_flush(surface);
        };
        auto firstPixel = [&] {
            // Read back from the surface rather than worked out, so the test does not depend on
            // how cairo rounds 0.5 to a byte.
            std::uint32_t pixel;
            std::memcpy(&pixel, cairo_image_surface_get_data(surface), 4);
            return pixel;
        };
        paint(1);
        // The whole row is painted in one colour, so exactly one span is expected; the size is
        // asserted first because front() needs an element.
        ASSERT_EQ(flatSpansOf(surface).row(1).size(), 1u);
        EXPECT_EQ(flatSpansOf(surface).row(1).front().colour, firstPixel());
        // Without this the spans kept from the first painting could still answer with its colour
        // after the second.
        forgetFlatSpans(surface);
        paint(0);
        ASSERT_EQ(flatSpansOf(surface).row(1).size(), 1u);
        EXPECT_EQ(flatSpansOf(surface).row(1).front().colour, firstPixel());
        cairo_surface_destroy(surface);
    }

} // namespace
} // namespace ui::fadeBlend

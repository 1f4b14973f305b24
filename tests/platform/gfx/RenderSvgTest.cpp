/*
 * Renders small SVG documents held in strings and checks the size and pixels of the image, or the
 * error code when a document or argument is refused. Most tests build the text with `redDocument`,
 * pass a view of it from `bytesOf` to `renderSvg`, and look at a few telling pixels. The refusals
 * cover malformed input, entity declarations and references that multiply, each paired with
 * similar documents that must still draw. The last test compares drawings made on several threads
 * with the same ones made alone.
 */
#include "platform/gfx/RenderSvg.h"

#include <cairo.h>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/Image.h"
#include "tests/support/ChannelDifference.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempHome.h"

using namespace gfx;

namespace {

// Larger than the output of the cases that use it, so it never shrinks them. It has to be
// positive, since a limit of 0 is refused.
constexpr int64_t kNoLimit = 1'000'000'000;

// Gives a view, not a copy. A temporary string lives until the end of the full expression, so
// `renderSvg(bytesOf(redDocument(...)))` is fine, but a span kept from a temporary would dangle.
std::span<const uint8_t> bytesOf(const std::string& text)
{
    return { reinterpret_cast<const uint8_t*>(text.data()), text.size() };
}

std::string redDocument(
    const std::string& rootAttributes, const std::string& rect = R"(<rect width="100%" height="100%" fill="red"/>)")
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" " + rootAttributes
        + ">" + rect + "</svg>";
}

// The largest channel difference between two images of the same size.
int differenceOf(const Image& first, const Image& second)
{
    // The sizes must agree because the second image is read at the first one's coordinates.
    EXPECT_EQ(first.pixelSize(), second.pixelSize());
    return testing_support::largestChannelDifference(
        first.pixelWidth(), first.pixelHeight(), [&](int x, int y) { return first.pixelAt(x, y); },
        [&](int x, int y) { return second.pixelAt(x, y); });
}

} // namespace

TEST(RenderSvgTest, OutputSizeFollowsTheTargetTheDocumentAndTheLimits)
{
    struct Case {
        const char* name;
        std::string attributes;
        Size target;
        int64_t limit;
        IntSize expected;
    };
    // A target side of 0 is worked out from the document's aspect: 40 x 20 at width 100 gives
    // height 50. Over the pixel limit both sides shrink by the same factor: 1000 x 500 is 500000
    // pixels, and the root of 20000 / 500000 is 0.2, which gives 200 x 100. The side cap works
    // alike: 50000 x 10 shrinks by 0.4 to 20000 x 4.
    const Case cases[] = {
        { "natural size", R"(width="40" height="20")", {}, kNoLimit, { 40, 20 } },
        { "width given keeps the aspect", R"(width="40" height="20")", { 100, 0 }, kNoLimit, { 100, 50 } },
        { "height given keeps the aspect", R"(width="40" height="20")", { 0, 10 }, kNoLimit, { 20, 10 } },
        { "both given", R"(width="40" height="20")", { 30, 30 }, kNoLimit, { 30, 30 } },
        { "viewBox only", R"(viewBox="0 0 100 50")", {}, kNoLimit, { 100, 50 } },
        { "physical units", R"(width="1in" height="0.5in")", {}, kNoLimit, { 96, 48 } },
        { "partial pixels round up", R"(width="10.2" height="5")", {}, kNoLimit, { 11, 5 } },
        { "scaled down to the pixel limit", R"(width="1000" height="500")", {}, 20000, { 200, 100 } },
        { "target scaled down too", R"(width="10" height="10")", { 400, 400 }, 10000, { 100, 100 } },
        { "huge viewBox", R"(viewBox="0 0 1e9 1e9")", {}, 1'000'000, { 1000, 1000 } },
        { "side capped at the image limit", R"(width="10" height="10")", { 50000, 10 }, kNoLimit, { 20000, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = renderSvg(bytesOf(redDocument(c.attributes)), c.target, c.limit);
        ASSERT_TRUE(image.hasValue()) << image.error().toString();
        EXPECT_EQ(image.value()->pixelSize(), c.expected);
        EXPECT_EQ(image.value()->scale(), 1);
        EXPECT_LE(int64_t(image.value()->pixelWidth()) * image.value()->pixelHeight(), c.limit);
        IntSize size = image.value()->pixelSize();
        // The centre is tested because a drawing that keeps its aspect covers it even where the
        // sides of the target stay clear.
        EXPECT_EQ(image.value()->pixelAt(size.width / 2, size.height / 2), (Pixel { 255, 0, 0, 255 }));
    }
}

TEST(RenderSvgTest, DrawingKeepsItsAspectInsideAnOddTarget)
{
    std::string square = redDocument(R"(width="10" height="10")", R"(<rect width="10" height="10" fill="#00f"/>)");
    auto image = renderSvg(bytesOf(square), { 40, 20 }, kNoLimit);
    ASSERT_TRUE(image.hasValue());
    // The square is scaled by 2 to 20 x 20 and centred, so it covers x from 10 to 30.
    EXPECT_EQ(image.value()->pixelAt(20, 10), (Pixel { 0, 0, 255, 255 }));
    EXPECT_EQ(image.value()->pixelAt(2, 10).a, 0) << "centred, with the sides left clear";
    EXPECT_EQ(image.value()->pixelAt(37, 10).a, 0);
}

TEST(RenderSvgTest, NothingOutsideTheBytesIsLoaded)
{
    testing_support::TempHome home;
    auto png = home.path() / "green.png";
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 1, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The file has to exist, or the checks below would pass merely because there was nothing to
    // load.
    ASSERT_EQ(cairo_surface_write_to_png(surface, png.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);

    // Three ways to name the same file: as a URL, by its path and by its bare name. The document
    // gives each in both spellings of the attribute.
    for (std::string href : { "file://" + png.string(), png.string(), std::string("green.png") }) {
        SCOPED_TRACE(href);
        std::string document = redDocument(R"(width="10" height="10")",
            "<image x=\"0\" y=\"0\" width=\"10\" height=\"10\" xlink:href=\"" + href + "\" href=\"" + href + "\"/>");
        auto image = renderSvg(bytesOf(document), {}, kNoLimit);
        ASSERT_TRUE(image.hasValue()) << image.error().toString();
        // An image that is not loaded is no error: rendering succeeds and leaves its place clear.
        // A loaded one would show opaque green.
        EXPECT_EQ(image.value()->pixelAt(5, 5).a, 0) << "the file must not be read";
    }
}

TEST(RenderSvgTest, BrokenInputsAreRefused)
{
    struct Case {
        const char* name;
        std::string bytes;
        Size target;
        int64_t limit;
        base::ErrorCode code;
    };
    // Faults in the document give `Parse`, including a well-formed one from which no size can be
    // worked out. Faults in the caller's target or limit give `InvalidArgument`.
    const Case cases[] = {
        { "empty", "", {}, kNoLimit, base::ErrorCode::Parse },
        { "garbage", "\x01\x02\x03 not xml \xff\xfe", {}, kNoLimit, base::ErrorCode::Parse },
        { "cut short", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect", {}, kNoLimit,
            base::ErrorCode::Parse },
        { "not svg", "<html xmlns=\"http://www.w3.org/1999/xhtml\"/>", {}, kNoLimit, base::ErrorCode::Parse },
        { "no size and no target", redDocument(""), {}, kNoLimit, base::ErrorCode::Parse },
        { "one side but no aspect", redDocument(""), { 10, 0 }, kNoLimit, base::ErrorCode::Parse },
        { "zero limit", redDocument(R"(width="10" height="10")"), {}, 0, base::ErrorCode::InvalidArgument },
        { "target not finite", redDocument(R"(width="10" height="10")"), { std::nan(""), 10 }, kNoLimit,
            base::ErrorCode::InvalidArgument },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = renderSvg(bytesOf(c.bytes), c.target, c.limit);
        ASSERT_FALSE(image.hasValue());
        EXPECT_EQ(image.error().code, c.code) << image.error().toString();
    }

    // Without a size of its own, a document still draws into a target with both sides.
    auto sized = renderSvg(bytesOf(redDocument("")), { 8, 6 }, kNoLimit);
    // The same document fails above with no target or with one side, so it is the second side that
    // makes the difference.
    ASSERT_TRUE(sized.hasValue());
    EXPECT_EQ(sized.value()->pixelSize(), (IntSize { 8, 6 }));
}

namespace {

// The text as UTF-16LE with a byte-order mark, as some editors save SVG.
std::string utf16le(const std::string& ascii)
{
    std::string result = "\xFF\xFE";
    for (char c : ascii) {
        // Right for ASCII only, where the high byte is zero: `<` becomes 3C 00. The zero is
        // appended as a char, since a string literal would end at it.
        result += c;
        result += '\0';
    }
    return result;
}

// A document whose type declares entities; the renderer's XML parser leaks for each declaration.
std::string documentWithEntities(const std::string& prolog = "")
{
    // The prolog goes in front of everything because a byte-order mark or an XML declaration
    // counts only at the very start.
    return prolog
        + "<!DOCTYPE svg [\n  <!ENTITY fill \"red\">\n  <!ENTITY % parameter \"x\">\n]>\n"
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\" "
          "fill=\"&fill;\"/></svg>";
}

} // namespace

TEST(RenderSvgTest, DocumentsDeclaringEntitiesNeverReachTheRenderer)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // In the UTF-16 row a zero follows each letter, so a plain byte search for the declaration
    // would miss it. The UTF-7 row declares no entity at all: its encoding alone is enough for
    // refusal.
    const Case cases[] = {
        { "internal entity", documentWithEntities() },
        { "after an XML declaration", documentWithEntities("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") },
        { "after a UTF-8 byte-order mark", documentWithEntities("\xEF\xBB\xBF") },
        { "in UTF-16", utf16le(documentWithEntities("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")) },
        { "in UTF-7, where markup can hide",
            "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + redDocument(R"(width="4" height="4")") },
        { "in EBCDIC", std::string("\x4C\x6F\xA7\x94\x93\x40", 6) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = renderSvg(bytesOf(c.bytes), {}, kNoLimit);
        ASSERT_FALSE(image.hasValue());
        EXPECT_EQ(image.error().code, base::ErrorCode::Unsupported) << image.error().toString();
        // The prefix tells a deliberate refusal from an error that came out of parsing or drawing.
        EXPECT_TRUE(image.error().message.starts_with("SVG refused: ")) << image.error().message;
    }

    // A document type without declarations, and the words in a comment, are harmless.
    for (const std::string& sound : { "<!DOCTYPE svg>" + redDocument(R"(width="4" height="4")"),
             "<!-- <!ENTITY x \"y\"> -->" + redDocument(R"(width="4" height="4")"),
             "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>" + redDocument(R"(width="4" height="4")") }) {
        SCOPED_TRACE(sound);
        auto image = renderSvg(bytesOf(sound), {}, kNoLimit);
        ASSERT_TRUE(image.hasValue()) << image.error().toString();
        EXPECT_EQ(image.value()->pixelAt(2, 2), (Pixel { 255, 0, 0, 255 }));
    }
}

TEST(RenderSvgTest, ReferencesThatMultiplyAreRefusedBeforeDrawing)
{
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // replaced again.
    auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    // Patterns whose tiles are filled with two of the pattern before.
    std::string patterns
        = "<defs><pattern id=\"p0\" width=\"4\" height=\"4\"><rect width=\"4\" height=\"4\"/></pattern>";
    // Each level uses the one before twice, once through the `fill` attribute and once through
    // `style`, so both spellings have to be followed. Drawing p30 in full would take 2^30, over a
    // thousand million, tiles of p0.
    for (int level = 1; level <= 30; ++level) {
        std::string previous = "url(#p" + std::to_string(level - 1) + ")";
        patterns += "<pattern id=\"p" + std::to_string(level)
            + "\" width=\"4\" height=\"4\"><rect width=\"2\" height=\"4\" fill=\"" + previous
            + "\"/><rect x=\"2\" width=\"2\" height=\"4\" style=\"fill: " + previous + "\"/></pattern>";
    }
    patterns += "</defs><rect width=\"100%\" height=\"100%\" fill=\"url(#p30)\"/>";

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        { "<use> doubling 30 times", testing_support::svgUseBomb(30) },
        { "the same with plain href", replaced(testing_support::svgUseBomb(30), "xlink:href", "href") },
        { "the same under another prefix", replaced(testing_support::svgUseBomb(30), "xlink", "x") },
        { "patterns doubling 30 times", redDocument(R"(width="40" height="40")", patterns) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = renderSvg(bytesOf(c.bytes), {}, kNoLimit);
        ASSERT_FALSE(image.hasValue());
        EXPECT_EQ(image.error().code, base::ErrorCode::TooLarge) << image.error().toString();
        EXPECT_TRUE(image.error().message.starts_with("SVG refused: ")) << image.error().message;
    }

    // A few levels of the same, and a reference to an enclosing group (which draws nothing), still draw.
    for (const std::string& sound : { testing_support::svgUseBomb(8),
             redDocument(R"(width="4" height="4")",
                 R"(<g id="a"><rect width="4" height="4" fill="red"/><use xlink:href="#a"/></g>)") }) {
        // Eight doublings come to just 256, so the refusal has to depend on the amount of work and
        // not on nesting as such.
        auto image = renderSvg(bytesOf(sound), {}, kNoLimit);
        ASSERT_TRUE(image.hasValue()) << image.error().toString();
        EXPECT_EQ(image.value()->pixelAt(2, 2).a, 255);
    }
}

// The threads only draw and store; the comparisons run on the main thread after the joins. Drawing
// alone comes second, so that the threads are the first here to ask for each font size.
TEST(RenderSvgTest, TextDrawnOnSeveralThreadsAtOnceComesOutAsDrawnAlone)
{
    // Text in both spellings of the element, at sizes no thread drew before (each one a font the threads look
    // up at the same time), and a document without text drawn alongside.
    auto document = [](int kind, int size) {
        std::string pixels = std::to_string(size);
        switch (kind) {
        case 0:
            return R"(<svg xmlns="http://www.w3.org/2000/svg" width="160" height="40"><text x="4" y="30" )"
                   R"(font-family="sans-serif" font-size=")"
                + pixels + R"(">Hello 42</text></svg>)";
        case 1:
            return R"(<s:svg xmlns:s="http://www.w3.org/2000/svg" width="160" height="40"><s:text x="4" y="30" )"
                   R"(font-family="serif" font-weight="bold" font-size=")"
                + pixels + R"(">Wörld</s:text></s:svg>)";
        default:
            return redDocument(R"(width="20" height="20")");
        }
    };
    constexpr int kThreads = 6;
    constexpr int kSizes = 8;
    constexpr int kKinds = 3;
    // Gives each thread and round its own size: thread 0 takes 10 to 17, and thread 5 takes 50 to
    // 57.
    auto sizeOf = [](int thread, int round) { return 10 + thread * kSizes + round; };
    // Sized before the threads start, so the outer vector never moves and each thread appends to
    // its own element without a lock.
    std::vector<std::vector<Ref<Image>>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // `t` is captured by value because the loop goes on changing it. The rest is captured by
        // reference, so the threads must be joined before those locals go away.
        threads.emplace_back([&, t] {
            for (int round = 0; round < kSizes; ++round) {
                for (int kind = 0; kind < kKinds; ++kind) {
                    auto image = renderSvg(bytesOf(document(kind, sizeOf(t, round))), {}, kNoLimit);
                    // A failure is stored as null, which keeps the later indexes right and leaves
                    // the reporting to the main thread.
                    drawn[t].push_back(image.hasValue() ? image.value() : nullptr);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    // The text draws something: the comparisons below are not of blank pictures.
    auto blank = renderSvg(bytesOf(redDocument(R"(width="160" height="40")", "")), {}, kNoLimit);
    // Has the size of the two text documents, as `differenceOf` requires.
    ASSERT_TRUE(blank.hasValue());
    for (int t = 0; t < kThreads; ++t) {
        for (int round = 0; round < kSizes; ++round) {
            for (int kind = 0; kind < kKinds; ++kind) {
                SCOPED_TRACE("thread " + std::to_string(t) + ", size " + std::to_string(sizeOf(t, round))
                    + ", document " + std::to_string(kind));
                // Follows the order of the appends: round 2, document 1 is at 2 * 3 + 1 = 7.
                auto& image = drawn[t][round * kKinds + kind];
                ASSERT_TRUE(image);
                auto alone = renderSvg(bytesOf(document(kind, sizeOf(t, round))), {}, kNoLimit);
                ASSERT_TRUE(alone.hasValue());
                EXPECT_EQ(differenceOf(*image, *alone.value()), 0);
                // Document 2 has no text and is 20 x 20, so it cannot be compared with the blank
                // picture.
                if (kind < 2) {
                    EXPECT_GT(differenceOf(*image, *blank.value()), 0);
                }
            }
        }
    }
}

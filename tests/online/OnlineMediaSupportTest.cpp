// The online lists' own rules: which downloads count, how numbered files are named, the GIF placeholders.
#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "online/GifThumbnailCell.h"
#include "online/OnlineMediaSupport.h"
#include "shell/HexColor.h"

namespace {

// A row is accepted when status, body and leading bytes are all right for its kind, and most of
// the refused rows break just one of these. The 302 row shows that a redirect does not count even
// with a proper video body.
TEST(OnlineMediaSupportTest, DownloadsNeedGoodStatusBodyAndSignature)
{
    using onlinemedia::Payload;
    struct Case {
        Payload payload;
        int status;
        std::string body;
        bool accepted;
    };
    // A GIF has to start with either of its two version marks, so a PNG or an error page sent with
    // status 200 is refused. The video mark `ftyp` stands after four other bytes, not at the
    // start.
    const Case cases[] = {
        { Payload::Gif, 200, "GIF89a...", true },
        { Payload::Gif, 200, "GIF87a...", true },
        { Payload::Gif, 404, "GIF89a...", false },
        { Payload::Gif, 200, "", false },
        { Payload::Gif, 200, "\x89PNG\r\n", false },
        { Payload::Gif, 200, "<html>Not found</html>", false },
        { Payload::Video, 200, "....ftypisom", true },
        { Payload::Video, 302, "....ftypisom", false },
        { Payload::Video, 200, "", false },
        { Payload::Image, 500, "\x89PNG\r\n", false },
        { Payload::Image, 204, "", false },
    };
    for (auto& c : cases)
        EXPECT_EQ(onlinemedia::isAcceptableBody(c.payload, c.status, c.body), c.accepted) << c.status << c.body;
}

TEST(OnlineMediaSupportTest, NumberedNamesAndCounts)
{
    struct Case {
        std::string prefix;
        std::int64_t digits;
        std::int64_t number;
        std::string ext;
        std::string name;
    };
    // `digits` is a least width, filled with zeros: 7 in three digits gives 007, while 100 in two
    // digits keeps all three. Zero and negative widths add nothing, and a huge width is held to 32
    // characters, here 31 zeros and the 1.
    const Case cases[] = {
        { "stock_", 3, 7, "jpg", "stock_007.jpg" },
        { "stock_", 0, 7, "png", "stock_7.png" },
        { "", 2, 9, "jpg", "09.jpg" },
        { "", 2, 100, "jpg", "100.jpg" },
        { "p", -4, 12, "jpg", "p12.jpg" },
        { "p", 1'000'000, 1, "jpg", std::string("p") + std::string(31, '0') + "1.jpg" },
    };
    for (auto& c : cases)
        EXPECT_EQ(onlinemedia::numberedFileName(c.prefix, c.digits, c.number, c.ext), c.name);
    EXPECT_EQ(onlinemedia::clampedItemCount(-5), 0);
    EXPECT_EQ(onlinemedia::clampedItemCount(12), 12);
    // The largest 64-bit value comes back as the maximum itself, so an oversized count is cut down
    // and not refused; a negative one becomes 0.
    EXPECT_EQ(onlinemedia::clampedItemCount(INT64_MAX), onlinemedia::kMaximumItemCount);
}

TEST(GifThumbnailCellTest, PlaceholderColoursCycleByIndex)
{
    // The colours repeat after five: index 5 matches 0, 7 matches 2, and 9 lands on the place of
    // 4.
    const std::pair<size_t, const char*> cases[]
        = { { 0, "#FFF35C" }, { 2, "#9933FF" }, { 5, "#FFF35C" }, { 7, "#9933FF" }, { 9, "#FF6666" } };
    for (auto& [index, hex] : cases)
        EXPECT_EQ(GifThumbnailCell::placeholderColor(index), shell::colorFromHexString(hex)) << index;
}

} // namespace

/*
 * Checks a rendered picture against a stored PNG, or rewrites that PNG when the environment asks
 * for it. A check decodes the golden, compares sizes first and only then walks the pixels,
 * gathering those beyond the tolerance into one summary. The summary's count decides the result,
 * and its other fields go into the failure message. A mismatch also saves the rendered picture for
 * inspection.
 */
#include "tests/support/GoldenImage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/base/FileSystem.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "tests/support/TempHome.h"

namespace testing_support {

namespace {

    base::Expected<void> writePng(const gfx::Image& image, const std::filesystem::path& path)
    {
        auto png = gfx::encodePng(image);
        if (!png.hasValue())
            return png.error();
        std::error_code ignored;
        // An error here is dropped; the result comes from the write alone.
        std::filesystem::create_directories(path.parent_path(), ignored);
        return base::writeFileAtomically(path, std::string(png.value().begin(), png.value().end()));
    }

    // The largest gap of the four channels, not their sum: (10, 20, 30, 255) against (12, 20, 25,
    // 255) gives 5.
    int channelDifference(gfx::Pixel a, gfx::Pixel b)
    {
        return std::max({ std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a) });
    }

    // The pixels of a rendered picture that stray from the golden by more than the tolerance.
    struct Differences {
        long count { 0 };
        int largest { 0 };
        int largestX { 0 };
        int largestY { 0 };
        int minX { 0 };
        int minY { 0 };
        int maxX { 0 };
        int maxY { 0 };

        void add(int x, int y, int difference)
        {
            // The first pixel sets the box itself, since the zeros in the fields would otherwise
            // pin its corner to (0, 0). Adding (5, 7) and then (3, 9) gives the box (3, 7)-(5, 9).
            bool first = count++ == 0;
            minX = first ? x : std::min(minX, x);
            minY = first ? y : std::min(minY, y);
            maxX = first ? x : std::max(maxX, x);
            maxY = first ? y : std::max(maxY, y);
            // On a tie the earlier pixel stays, which in row order is the topmost, then the
            // leftmost.
            if (difference > largest) {
                largest = difference;
                largestX = x;
                largestY = y;
            }
        }
    };

    // Both pictures must have the same pixel size: the bounds come from `rendered` alone, and
    // `golden` is read at the same coordinates.
    Differences differences(const gfx::Image& rendered, const gfx::Image& golden, int tolerance)
    {
        Differences found;
        for (int y = 0; y < rendered.pixelHeight(); ++y) {
            for (int x = 0; x < rendered.pixelWidth(); ++x) {
                int difference = channelDifference(rendered.pixelAt(x, y), golden.pixelAt(x, y));
                if (difference > tolerance)
                    found.add(x, y, difference);
            }
        }
        return found;
    }

} // namespace

bool updatingGoldens()
{
    const char* update = std::getenv("VANTOR_UPDATE_GOLDENS");
    return update && std::string(update) == "1";
}

::testing::AssertionResult matchesGoldenImage(
    const gfx::Image& rendered, const std::string& goldenName, GoldenTolerance tolerance)
{
    auto goldenPath = fixturePath(goldenName);
    // Returns before the old golden is read, so a missing or different one cannot fail an updating
    // run.
    if (updatingGoldens()) {
        auto written = writePng(rendered, goldenPath);
        if (!written.hasValue())
            return ::testing::AssertionFailure() << "cannot write " << goldenPath << ": " << written.error().toString();
        return ::testing::AssertionSuccess();
    }
    auto golden = gfx::decodeImageFile(goldenPath);
    if (!golden.hasValue())
        return ::testing::AssertionFailure() << "no golden " << goldenPath << ": " << golden.error().toString();

    auto failure = ::testing::AssertionFailure() << goldenName << ": ";
    auto renderedSize = rendered.pixelSize();
    auto goldenSize = golden.value()->pixelSize();
    if (renderedSize != goldenSize) {
        failure << "the picture is " << renderedSize.width << "x" << renderedSize.height << " pixels, the golden "
                << goldenSize.width << "x" << goldenSize.height;
    } else {
        auto found = differences(rendered, *golden.value(), tolerance.channel);
        // The cast rounds down: a share of 0.001 over 150x30 pixels is 4.5, so 4 may differ. A
        // share of 0 allows none.
        auto allowed = static_cast<long>(tolerance.differingPixelShare * renderedSize.width * renderedSize.height);
        if (found.count <= allowed)
            return ::testing::AssertionSuccess();
        failure << found.count << " pixels differ by more than " << tolerance.channel << " (" << allowed
                << " may), the most (" << found.largest << ") at (" << found.largestX << ", " << found.largestY
                << "), all within (" << found.minX << ", " << found.minY << ")-(" << found.maxX << ", " << found.maxY
                << ")";
    }
    auto actualPath = std::filesystem::path(VANTOR_GOLDEN_FAILURES_DIR) / goldenName;
    // If this write fails, the mismatch is still reported, just without a path.
    if (writePng(rendered, actualPath).hasValue())
        failure << "; the rendered picture is at " << actualPath.string();
    return failure;
}

} // namespace testing_support

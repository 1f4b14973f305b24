/*
 * Checks that a value given to a setter after construction is the one the next pass encodes. Two
 * tables carry the bulk: rows for single filters name one buffer of one dispatch and its exact
 * bytes, while rows for groups also read the property back and check several member passes. In the
 * first table the constructor value differs from the value set later, so a setter without effect
 * fails. Separate tests cover settings that show in the output size, in the bound texture or in
 * whether a dispatch happens at all.
 */
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

#include "gpu/filters/LMGpuAlphaBlendFilter.h"
#include "gpu/filters/LMGpuBeautyFilter.h"
#include "gpu/filters/LMGpuBilateralBlurFilter.h"
#include "gpu/filters/LMGpuBulgeFilter.h"
#include "gpu/filters/LMGpuChromaKeyFilter.h"
#include "gpu/filters/LMGpuCropFilter.h"
#include "gpu/filters/LMGpuCrosshatchFilter.h"
#include "gpu/filters/LMGpuDilationFilter.h"
#include "gpu/filters/LMGpuDissolveBlendFilter.h"
#include "gpu/filters/LMGpuErosionFilter.h"
#include "gpu/filters/LMGpuFalseColorFilter.h"
#include "gpu/filters/LMGpuFlipFilter.h"
#include "gpu/filters/LMGpuGammaFilter.h"
#include "gpu/filters/LMGpuHalftoneFilter.h"
#include "gpu/filters/LMGpuHazeFilter.h"
#include "gpu/filters/LMGpuHighlightShadowTintFilter.h"
#include "gpu/filters/LMGpuKuwaharaFilter.h"
#include "gpu/filters/LMGpuLevelsFilter.h"
#include "gpu/filters/LMGpuLookupFilter.h"
#include "gpu/filters/LMGpuLuminanceThresholdFilter.h"
#include "gpu/filters/LMGpuMotionBlurFilter.h"
#include "gpu/filters/LMGpuPassThroughFilter.h"
#include "gpu/filters/LMGpuPinchFilter.h"
#include "gpu/filters/LMGpuPixellateFilter.h"
#include "gpu/filters/LMGpuPolarPixellateFilter.h"
#include "gpu/filters/LMGpuPolkaDotFilter.h"
#include "gpu/filters/LMGpuPosterizeFilter.h"
#include "gpu/filters/LMGpuRGBADilationFilter.h"
#include "gpu/filters/LMGpuRGBAErosionFilter.h"
#include "gpu/filters/LMGpuRotateFilter.h"
#include "gpu/filters/LMGpuSwirlFilter.h"
#include "gpu/filters/LMGpuThresholdSketchFilter.h"
#include "gpu/filters/LMGpuTiltShiftFilter.h"
#include "gpu/filters/LMGpuToonFilter.h"
#include "gpu/filters/LMGpuTransformFilter.h"
#include "gpu/filters/LMGpuUnsharpMaskFilter.h"
#include "gpu/filters/LMGpuVibranceFilter.h"
#include "gpu/filters/LMGpuVignetteFilter.h"
#include "gpu/filters/LMGpuZoomBlurFilter.h"
#include "tests/gpu/FilterRun.h"
#include "tests/gpu/support/GpuTestSupport.h"

using gpu::testing::makeTexture;
using gpu::testing::runOnce;

namespace filter_setters_test {

// Joins the raw bytes of its arguments in order, with nothing between them: bytesOf(0.25f, 0.5f)
// gives 8 bytes, bytesOf(true) gives one. The argument's type decides the length, so a parameter
// sent as a 64-bit integer must be written std::int64_t(5); a plain 5 would yield four bytes on
// the usual platforms and could not match.
template<typename... Values> std::vector<std::uint8_t> bytesOf(const Values&... values)
{
    std::vector<std::uint8_t> bytes;
    // The fold below uses the comma operator, which evaluates from left to right, so the bytes
    // keep the order of the arguments.
    auto append = [&bytes](const auto& value) {
        auto* first = reinterpret_cast<const std::uint8_t*>(&value);
        bytes.insert(bytes.end(), first, first + sizeof(value));
    };
    (append(values), ...);
    return bytes;
}

// Red against the grey that follows: the two differ in red, green and blue, so a buffer still
// holding the constructor's colour cannot pass for the one that was set.
inline constexpr LMGpuColor kSetColour { 1, 0, 0, 1 };
inline constexpr LMGpuColor kMadeColour { 0.5f, 0.5f, 0.5f, 1 };

// A filter made with one value, a parameter set afterwards, and what the next pass must send for it.
struct SetterCase {
    const char* name;
    // A factory instead of a finished filter, so a filter comes into being when the loop reaches
    // its row and no row shares state with another.
    std::function<Ref<LMGpuBaseFilter>()> makeAndSet;
    // Index of the buffer within the single dispatch that the filter must make.
    std::size_t buffer;
    // Compared as a whole vector, so a wrong length fails just as a wrong value does.
    std::vector<std::uint8_t> expected;
    // Number of textures to send. Blend filters need 2, because they wait until both inputs have
    // arrived and would record no dispatch with one.
    int inputs { 1 };
};

// A group made with some values, a property set afterwards (on the group or on one of its members), the value read
// back, and what each member pass of the next run must send: (pass, buffer, bytes), passes in the order they run.
struct GroupSetterCase {
    const char* name;
    std::function<Ref<LMGpuBaseFilter>()> makeAndSet;
    // Takes the base type because the loop knows no other; the rows cast back with as. Radii and
    // flags are converted to float so that one signature serves all rows.
    std::function<float(const LMGpuBaseFilter&)> readBack;
    // Compared exactly, which works because the same literal is set and read back without
    // arithmetic in between.
    float expectedReadBack;
    // The pass number is an index into the recorded dispatches. What is not listed is not checked,
    // so a row may name a few buffers of a longer run.
    std::vector<std::tuple<std::size_t, std::size_t, std::vector<std::uint8_t>>> sent;
};

// The cast is unchecked: a row must name the same class here that its makeAndSet creates. A
// mismatch would be undefined behaviour, not a failed expectation.
template<typename Group> const Group& as(const LMGpuBaseFilter& filter)
{
    return static_cast<const Group&>(filter);
}

// Each of the morphology groups with its radius set after it was made.
template<typename Group> GroupSetterCase radiusCase(const char* name)
{
    // Both member passes have to carry the new radius in buffer 0, as a 64-bit integer. A group
    // that updates just its first member passes the read-back but fails on pass 1. The group type
    // needs a constructor taking the radius, plus setPixelRadius and pixelRadius.
    return { name,
        [] {
            auto f = std::make_shared<Group>(3);
            f->setPixelRadius(5);
            return f;
        },
        [](const LMGpuBaseFilter& f) { return float(as<Group>(f).pixelRadius()); }, 5.0f,
        { { 0, 0, bytesOf(std::int64_t(5)) }, { 1, 0, bytesOf(std::int64_t(5)) } } };
}

} // namespace filter_setters_test

using filter_setters_test::as;
using filter_setters_test::bytesOf;
using filter_setters_test::GroupSetterCase;
using filter_setters_test::kMadeColour;
using filter_setters_test::kSetColour;
using filter_setters_test::radiusCase;
using filter_setters_test::SetterCase;

TEST(FilterSettersTest, ASetParameterReachesTheNextPass)
{
    // Rows for the same filter differ in their buffer index, which also shows that its setters do
    // not write into each other's place.
    const SetterCase cases[] = {
        { "alpha blend mix",
            [] {
                // A blend, hence the 2 at the end of this row and the next.
                auto f = std::make_shared<LMGpuAlphaBlendFilter>(1.0f);
                f->setMixturePercent(0.25f);
                return f;
            },
            0, bytesOf(0.25f), 2 },
        { "dissolve mix",
            [] {
                auto f = std::make_shared<LMGpuDissolveBlendFilter>(1.0f);
                f->setMixturePercent(0.75f);
                return f;
            },
            0, bytesOf(0.75f), 2 },
        { "crop rect",
            [] {
                auto f = std::make_shared<LMGpuCropFilter>(LMGpuRect { 0, 0, 1, 1 });
                // The rectangle goes out as four consecutive floats in a single buffer, not as
                // four separate arguments.
                f->setRect({ 0.25f, 0.5f, 0.5f, 0.25f });
                return f;
            },
            0, bytesOf(0.25f, 0.5f, 0.5f, 0.25f) },
        { "crosshatch spacing",
            [] {
                auto f = std::make_shared<LMGpuCrosshatchFilter>(0.03f, 0.003f);
                f->setCrosshatchSpacing(0.05f);
                return f;
            },
            0, bytesOf(0.05f) },
        { "false colour first",
            [] {
                // Both colours start out grey. If the setter changed the other colour, buffer 0
                // would still be grey and the row would fail; the next row checks the same for
                // buffer 1.
                auto f = std::make_shared<LMGpuFalseColorFilter>(kMadeColour, kMadeColour);
                f->setFirstColor(kSetColour);
                return f;
            },
            0, bytesOf(kSetColour) },
        { "false colour second",
            [] {
                auto f = std::make_shared<LMGpuFalseColorFilter>(kMadeColour, kMadeColour);
                f->setSecondColor(kSetColour);
                return f;
            },
            1, bytesOf(kSetColour) },
        { "flip vertical",
            [] {
                auto f = std::make_shared<LMGpuFlipFilter>(false, false);
                // The vertical flag has its own one-byte buffer after the horizontal one, which
                // sits at index 0.
                f->setVertical(true);
                return f;
            },
            1, bytesOf(true) },
        { "gamma",
            [] {
                auto f = std::make_shared<LMGpuGammaFilter>(1.0f);
                // 2.2 has no exact binary form. The bytes match because the same float literal is
                // sent without any arithmetic; a filter that sent 1 / 2.2 instead would fail.
                f->setGamma(2.2f);
                return f;
            },
            0, bytesOf(2.2f) },
        { "halftone width",
            [] {
                auto f = std::make_shared<LMGpuHalftoneFilter>(0.01f);
                f->setFractionalWidth(0.02f);
                return f;
            },
            0, bytesOf(0.02f) },
        { "haze distance",
            [] {
                auto f = std::make_shared<LMGpuHazeFilter>(0.0f, 0.0f);
                // Distance and slope both start at 0, so a value that lands in the wrong one of
                // the two buffers leaves a 0 where 0.2 or 0.1 is expected.
                f->setDistance(0.2f);
                return f;
            },
            0, bytesOf(0.2f) },
        { "haze slope",
            [] {
                auto f = std::make_shared<LMGpuHazeFilter>(0.0f, 0.0f);
                f->setSlope(0.1f);
                return f;
            },
            1, bytesOf(0.1f) },
        { "shadow tint colour",
            [] {
                // This row and the three after it cover buffers 0 to 3, which alternate between a
                // colour and its intensity: first the shadow pair, then the highlight pair.
                auto f = std::make_shared<LMGpuHighlightShadowTintFilter>(kMadeColour, 0.0f, kMadeColour, 0.0f);
                f->setShadowTintColor(kSetColour);
                return f;
            },
            0, bytesOf(kSetColour) },
        { "shadow tint intensity",
            [] {
                auto f = std::make_shared<LMGpuHighlightShadowTintFilter>(kMadeColour, 0.0f, kMadeColour, 0.0f);
                f->setShadowTintIntensity(0.5f);
                return f;
            },
            1, bytesOf(0.5f) },
        { "highlight tint colour",
            [] {
                auto f = std::make_shared<LMGpuHighlightShadowTintFilter>(kMadeColour, 0.0f, kMadeColour, 0.0f);
                f->setHighlightTintColor(kSetColour);
                return f;
            },
            2, bytesOf(kSetColour) },
        { "highlight tint intensity",
            [] {
                auto f = std::make_shared<LMGpuHighlightShadowTintFilter>(kMadeColour, 0.0f, kMadeColour, 0.0f);
                f->setHighlightTintIntensity(0.75f);
                return f;
            },
            3, bytesOf(0.75f) },
        { "kuwahara radius",
            [] {
                auto f = std::make_shared<LMGpuKuwaharaFilter>(3);
                // Sent as eight bytes, so the expectation spells out the 64-bit type although the
                // setter takes a plain 5.
                f->setRadius(5);
                return f;
            },
            0, bytesOf(std::int64_t(5)) },
        { "levels minimum",
            [] {
                // The five colours occupy buffers 0 to 4 in the order minimum, middle, maximum,
                // minimum output, maximum output. They all start with the same grey, so red in the
                // expected buffer proves that this setter reached it; the next four rows repeat
                // this for the other positions.
                auto f = std::make_shared<LMGpuLevelsFilter>(
                    kMadeColour, kMadeColour, kMadeColour, kMadeColour, kMadeColour);
                f->setMinimum(kSetColour);
                return f;
            },
            0, bytesOf(kSetColour) },
        { "levels middle",
            [] {
                auto f = std::make_shared<LMGpuLevelsFilter>(
                    kMadeColour, kMadeColour, kMadeColour, kMadeColour, kMadeColour);
                f->setMiddle(kSetColour);
                return f;
            },
            1, bytesOf(kSetColour) },
        { "levels maximum",
            [] {
                auto f = std::make_shared<LMGpuLevelsFilter>(
                    kMadeColour, kMadeColour, kMadeColour, kMadeColour, kMadeColour);
                f->setMaximum(kSetColour);
                return f;
            },
            2, bytesOf(kSetColour) },
        { "levels min output",
            [] {
                auto f = std::make_shared<LMGpuLevelsFilter>(
                    kMadeColour, kMadeColour, kMadeColour, kMadeColour, kMadeColour);
                f->setMinOutput(kSetColour);
                return f;
            },
            3, bytesOf(kSetColour) },
        { "levels max output",
            [] {
                auto f = std::make_shared<LMGpuLevelsFilter>(
                    kMadeColour, kMadeColour, kMadeColour, kMadeColour, kMadeColour);
                f->setMaxOutput(kSetColour);
                return f;
            },
            4, bytesOf(kSetColour) },
        { "luminance threshold",
            [] {
                auto f = std::make_shared<LMGpuLuminanceThresholdFilter>(0.5f);
                f->setThreshold(0.25f);
                return f;
            },
            0, bytesOf(0.25f) },
        { "motion blur size",
            [] {
                auto f = std::make_shared<LMGpuMotionBlurFilter>(1.0f, 0.0f);
                f->setBlurSize(2.5f);
                return f;
            },
            0, bytesOf(2.5f) },
        { "motion blur angle",
            [] {
                auto f = std::make_shared<LMGpuMotionBlurFilter>(1.0f, 0.0f);
                // The angle is sent as the 45 it was set to. The rotate filter differs here, as it
                // converts its degrees to radians before sending.
                f->setBlurAngle(45.0f);
                return f;
            },
            1, bytesOf(45.0f) },
        { "pixellate width",
            [] {
                auto f = std::make_shared<LMGpuPixellateFilter>(0.05f);
                f->setFractionalWidth(0.1f);
                return f;
            },
            0, bytesOf(0.1f) },
        { "polar pixel size",
            [] {
                auto f = std::make_shared<LMGpuPolarPixellateFilter>(LMGpuSize { 0.05f, 0.05f }, LMGpuPosition {});
                // The two sides differ so that a swapped pair would not go unnoticed. They share
                // one buffer of two floats.
                f->setPixelSize({ 0.1f, 0.2f });
                return f;
            },
            0, bytesOf(0.1f, 0.2f) },
        { "polka dot width",
            [] {
                auto f = std::make_shared<LMGpuPolkaDotFilter>(0.05f, 0.9f);
                f->setFractionalWidth(0.1f);
                return f;
            },
            0, bytesOf(0.1f) },
        { "polka dot scaling",
            [] {
                auto f = std::make_shared<LMGpuPolkaDotFilter>(0.05f, 0.9f);
                // The width from the row above occupies buffer 0 and the scaling buffer 1, each as
                // a single float.
                f->setDotScaling(0.5f);
                return f;
            },
            1, bytesOf(0.5f) },
        { "posterize levels",
            [] {
                auto f = std::make_shared<LMGpuPosterizeFilter>(10.0f);
                f->setColorLevels(4.0f);
                return f;
            },
            0, bytesOf(4.0f) },
        { "swirl radius",
            [] {
                auto f = std::make_shared<LMGpuSwirlFilter>(LMGpuPosition { 0.5f, 0.5f }, 0.5f, 1.0f);
                // The radius follows at index 1 here and in the bulge and pinch rows below, so
                // these three filters agree on its place.
                f->setRadius(0.25f);
                return f;
            },
            1, bytesOf(0.25f) },
        { "bulge radius",
            [] {
                auto f = std::make_shared<LMGpuBulgeFilter>(LMGpuPosition { 0.5f, 0.5f }, 0.25f, 0.5f);
                f->setRadius(0.4f);
                return f;
            },
            1, bytesOf(0.4f) },
        { "pinch radius",
            [] {
                auto f = std::make_shared<LMGpuPinchFilter>(LMGpuPosition { 0.5f, 0.5f }, 1.0f, 0.5f);
                f->setRadius(0.3f);
                return f;
            },
            1, bytesOf(0.3f) },
        { "threshold sketch threshold",
            [] {
                auto f = std::make_shared<LMGpuThresholdSketchFilter>(1.0f, 0.25f);
                // The threshold is the second buffer of this filter, whereas the toon filter in
                // the next row sends its threshold first.
                f->setThreshold(0.5f);
                return f;
            },
            1, bytesOf(0.5f) },
        { "toon threshold",
            [] {
                auto f = std::make_shared<LMGpuToonFilter>(0.2f, 10.0f);
                f->setThreshold(0.4f);
                return f;
            },
            0, bytesOf(0.4f) },
        { "vibrance",
            [] {
                auto f = std::make_shared<LMGpuVibranceFilter>(0.0f);
                f->setVibrance(0.6f);
                return f;
            },
            0, bytesOf(0.6f) },
        { "vignette start",
            [] {
                auto f = std::make_shared<LMGpuVignetteFilter>(
                    LMGpuPosition { 0.5f, 0.5f }, gpu::Float3 { 0, 0, 0 }, 0.3f, 0.75f);
                // The start comes after two vectors: the centre in buffer 0 and the colour in
                // buffer 1. That puts it at index 2.
                f->setStart(0.1f);
                return f;
            },
            2, bytesOf(0.1f) },
        { "zoom blur size",
            [] {
                auto f = std::make_shared<LMGpuZoomBlurFilter>(1.0f, LMGpuPosition { 0.5f, 0.5f });
                f->setBlurSize(3.0f);
                return f;
            },
            0, bytesOf(3.0f) },
        { "zoom blur centre",
            [] {
                auto f = std::make_shared<LMGpuZoomBlurFilter>(1.0f, LMGpuPosition { 0.5f, 0.5f });
                // A position is sent as two floats in one buffer; 0.25 and 0.75 would reveal
                // swapped coordinates.
                f->setBlurCenter({ 0.25f, 0.75f });
                return f;
            },
            1, bytesOf(0.25f, 0.75f) },
        { "chroma key sensitivity",
            [] {
                // Sensitivity, smoothing and the colour to replace are expected in buffers 0, 1
                // and 2, one row for each.
                auto f = std::make_shared<LMGpuChromaKeyFilter>(0.4f, 0.1f, kMadeColour);
                f->setThresholdSensitivity(0.2f);
                return f;
            },
            0, bytesOf(0.2f) },
        { "chroma key smoothing",
            [] {
                auto f = std::make_shared<LMGpuChromaKeyFilter>(0.4f, 0.1f, kMadeColour);
                f->setSmoothing(0.3f);
                return f;
            },
            1, bytesOf(0.3f) },
        { "chroma key colour",
            [] {
                auto f = std::make_shared<LMGpuChromaKeyFilter>(0.4f, 0.1f, kMadeColour);
                f->setColorToReplace(kSetColour);
                return f;
            },
            2, bytesOf(kSetColour) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = c.makeAndSet();
        std::vector<Ref<metal::Texture>> inputs;
        // The content of the textures does not matter, since only the encoded parameters are
        // compared; they merely have to exist for the pass to run.
        for (int i = 0; i < c.inputs; ++i)
            inputs.push_back(makeTexture(8, 8));
        auto run = runOnce(*filter, inputs);
        // Guards the access to records[0] and also states that a single filter makes exactly one
        // dispatch. A failed ASSERT leaves the whole test, so later rows are then not reached.
        ASSERT_EQ(run.records.size(), 1u);
        // Checked first because at throws for a missing index, which would hide which expectation
        // was broken.
        ASSERT_TRUE(run.records[0].buffers.contains(c.buffer));
        EXPECT_EQ(run.records[0].buffers.at(c.buffer), c.expected);
    }
}

TEST(FilterSettersTest, FitSizeSetLaterDecidesTheOutputSize)
{
    auto rotate = std::make_shared<LMGpuRotateFilter>(90.0f, false);
    // Without fitting, the output keeps the input's width of 8 although the picture is turned by
    // 90 degrees. With fitting it takes the bounds of the turned picture, so 8 x 4 becomes 4 x 8.
    runOnce(*rotate, { makeTexture(8, 4) });
    EXPECT_EQ(rotate->outputTexture()->width(), 8u);
    rotate->setFitSize(true);
    EXPECT_TRUE(rotate->fitSize());
    // The input has the same size as in the first run, yet the output must change. An output
    // texture kept from before may therefore not be reused on the strength of the input size
    // alone.
    runOnce(*rotate, { makeTexture(8, 4) });
    EXPECT_EQ(rotate->outputTexture()->width(), 4u);
    EXPECT_EQ(rotate->outputTexture()->height(), 8u);

    auto transform
        = std::make_shared<LMGpuTransformFilter>(gfx::AffineTransform::makeScale(2, 1), gfx::Point {}, false);
    // The same check for a scale of 2 along the width: 8 stays 8 without fitting and becomes 8 x 2
    // = 16 with it.
    runOnce(*transform, { makeTexture(8, 4) });
    EXPECT_EQ(transform->outputTexture()->width(), 8u);
    transform->setFitSize(true);
    runOnce(*transform, { makeTexture(8, 4) });
    EXPECT_EQ(transform->outputTexture()->width(), 16u);
}

TEST(FilterSettersTest, AReplacedLookupTableIsBoundAtTheNextPass)
{
    auto first = makeTexture(512, 512);
    // The two tables have the same size and content, so the pointer comparison at the end is what
    // tells them apart.
    auto second = makeTexture(512, 512);
    auto filter = std::make_shared<LMGpuLookupFilter>(first, 1.0f);
    filter->setLookupTable(second);
    EXPECT_EQ(filter->lookupTable(), second);
    auto run = runOnce(*filter, { makeTexture(2, 2) });
    ASSERT_EQ(run.records.size(), 1u);
    EXPECT_EQ(run.records[0].textures.at(2).texture, second.get());
}

TEST(FilterSettersTest, PassThroughStartsCopyingOnceTold)
{
    auto filter = std::make_shared<LMGpuPassThroughFilter>(false);
    // While it forwards, the filter encodes nothing, so the capture stays empty. The flag is
    // looked at again for each pass: the same filter dispatches its copy kernel as soon as the
    // flag is set.
    EXPECT_TRUE(runOnce(*filter, { makeTexture(2, 2) }).records.empty());
    filter->setCreateTexture(true);
    auto run = runOnce(*filter, { makeTexture(2, 2) });
    ASSERT_EQ(run.records.size(), 1u);
    EXPECT_EQ(run.records[0].functionName, "passThroughKernel");
}

TEST(FilterSettersTest, AGroupPropertyReachesItsMembersAtTheNextPass)
{
    const GroupSetterCase cases[] = {
        { "bilateral step offset",
            [] {
                auto f = std::make_shared<LMGpuBilateralBlurFilter>(8.0f, 4.0f);
                // The offset must be split between the two passes: the first sends (2, 0) in
                // buffers 1 and 2, the second (0, 2). Listing the zeros as well catches a group
                // that gives both members the same pair.
                f->setStepOffset(2);
                return f;
            },
            [](const LMGpuBaseFilter& f) { return as<LMGpuBilateralBlurFilter>(f).stepOffset(); }, 2.0f,
            { { 0, 1, bytesOf(2.0f) }, { 0, 2, bytesOf(0.0f) }, { 1, 1, bytesOf(0.0f) }, { 1, 2, bytesOf(2.0f) } } },
        radiusCase<LMGpuErosionFilter>("erosion radius"),
        radiusCase<LMGpuDilationFilter>("dilation radius"),
        radiusCase<LMGpuRGBAErosionFilter>("rgba erosion radius"),
        radiusCase<LMGpuRGBADilationFilter>("rgba dilation radius"),
        { "morphology pass direction",
            [] {
                auto f = std::make_shared<LMGpuErosionFilter>(3);
                // Sets the flags on the members, not on the group. The first pass belongs to
                // filter and the second to filter2, and running the group must not overwrite what
                // was set on them.
                f->filter()->setVertical(true);
                f->filter2()->setVertical(false);
                return f;
            },
            [](const LMGpuBaseFilter& f) { return float(as<LMGpuErosionFilter>(f).filter()->vertical()); }, 1.0f,
            { { 0, 1, bytesOf(true) }, { 1, 1, bytesOf(false) } } },
        { "unsharp intensity",
            [] {
                auto f = std::make_shared<LMGpuUnsharpMaskFilter>(2.0f, 1.5f);
                // Set on the group but read back from its mask filter, whose dispatch is the first
                // one recorded in this run.
                f->setIntensity(0.5f);
                return f;
            },
            [](const LMGpuBaseFilter& f) { return as<LMGpuUnsharpMaskFilter>(f).maskFilter()->intensity(); }, 0.5f,
            { { 0, 0, bytesOf(0.5f) } } },
        { "tilt shift top",
            [] {
                auto f = std::make_shared<LMGpuTiltShiftFilter>(3.0f);
                // Besides the new top level, this row expects 0.6 and 0.2 for the bottom level and
                // the fall-off rate. Neither was set nor passed to the constructor, so they are
                // defaults that a change of the top level must leave alone.
                f->setTopFocusLevel(0.1f);
                return f;
            },
            [](const LMGpuBaseFilter& f) { return as<LMGpuTiltShiftFilter>(f).tiltShiftFilter()->topFocusLevel(); },
            0.1f, { { 0, 0, bytesOf(0.1f) }, { 0, 1, bytesOf(0.6f) }, { 0, 2, bytesOf(0.2f) } } },
        { "tilt shift bottom",
            [] {
                auto f = std::make_shared<LMGpuTiltShiftFilter>(3.0f);
                // Buffer 1, where the row above expected the default 0.6, must now hold 0.9.
                f->setBottomFocusLevel(0.9f);
                return f;
            },
            [](const LMGpuBaseFilter& f) { return as<LMGpuTiltShiftFilter>(f).bottomFocusLevel(); }, 0.9f,
            { { 0, 1, bytesOf(0.9f) } } },
        { "tilt shift fall-off",
            [] {
                auto f = std::make_shared<LMGpuTiltShiftFilter>(3.0f);
                // Read back through the group this time, while the bytes must still show up in
                // buffer 2 of the member's dispatch.
                f->setFocusFallOffRate(0.3f);
                return f;
            },
            [](const LMGpuBaseFilter& f) { return as<LMGpuTiltShiftFilter>(f).focusFallOffRate(); }, 0.3f,
            { { 0, 2, bytesOf(0.3f) } } },
        { "beauty factor",
            [] {
                auto f = std::make_shared<LMGpuBeautyFilter>(4.0f, 4.0f, 1.0f, 0.5f);
                // The factor concerns both passes of the blur member, records 0 and 1, although it
                // is set once on the group and read back from blurFilter.
                f->setDistanceNormalizationFactor(6);
                return f;
            },
            [](const LMGpuBaseFilter& f) {
                return as<LMGpuBeautyFilter>(f).blurFilter()->distanceNormalizationFactor();
            },
            6.0f, { { 0, 0, bytesOf(6.0f) }, { 1, 0, bytesOf(6.0f) } } },
        { "beauty step offset",
            [] {
                auto f = std::make_shared<LMGpuBeautyFilter>(4.0f, 4.0f, 1.0f, 0.5f);
                // Reaches the blur as in the bilateral row: buffer 1 in the first pass and buffer
                // 2 in the second.
                f->setStepOffset(1);
                return f;
            },
            [](const LMGpuBaseFilter& f) { return as<LMGpuBeautyFilter>(f).stepOffset(); }, 1.0f,
            { { 0, 1, bytesOf(1.0f) }, { 1, 2, bytesOf(1.0f) } } },
        { "beauty edge strength",
            [] {
                auto f = std::make_shared<LMGpuBeautyFilter>(4.0f, 4.0f, 1.0f, 0.5f);
                // The edge detection comes after the two blur passes, which makes it record 2.
                f->setEdgeStrength(2);
                return f;
            },
            [](const LMGpuBaseFilter& f) { return as<LMGpuBeautyFilter>(f).edgeDetectionFilter()->edgeStrength(); },
            2.0f, { { 2, 0, bytesOf(2.0f) } } },
        { "beauty smooth degree",
            [] {
                auto f = std::make_shared<LMGpuBeautyFilter>(4.0f, 4.0f, 1.0f, 0.5f);
                // The combination runs last, as record 3, after the blur and the edge detection.
                // Reordering the members would shift the pass numbers in these beauty rows.
                f->setSmoothDegree(0.8f);
                return f;
            },
            [](const LMGpuBaseFilter& f) { return as<LMGpuBeautyFilter>(f).combinationFilter()->smoothDegree(); }, 0.8f,
            { { 3, 0, bytesOf(0.8f) } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto filter = c.makeAndSet();
        // Read before the run: where a row asks a member for the value, the setter must have
        // handed it on immediately and not left it for the next pass.
        EXPECT_EQ(c.readBack(*filter), c.expectedReadBack);
        auto run = runOnce(*filter, { makeTexture(8, 8) });
        for (const auto& [pass, buffer, bytes] : c.sent) {
            // Asks only that the listed pass exists, not for an exact number of dispatches,
            // because a row need not list the passes that its property does not touch.
            ASSERT_LT(pass, run.records.size());
            ASSERT_TRUE(run.records[pass].buffers.contains(buffer)) << "pass " << pass << " buffer " << buffer;
            EXPECT_EQ(run.records[pass].buffers.at(buffer), bytes) << "pass " << pass << " buffer " << buffer;
        }
    }
}

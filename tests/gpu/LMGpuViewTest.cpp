/*
 * Checks how LMGpuView places a texture and what it puts on the drawable. The geometry functions
 * halfExtents, vertexCoordinates and textureCoordinates are tested directly with numbers; the
 * remaining tests hand textures to a view through deliver and read pixels back. A delivery draws
 * before it returns, so presentedTextureForTesting can be read straight after. Settings and frame
 * changes wait for the next draw, and the two coordinate buffers are kept while their inputs stay
 * the same. The last test compares a texture presented directly with the same picture drawn.
 */
#include "gpu/LMGpuView.h"

#include <cstring>
#include <gtest/gtest.h>

#include "gpu/LMGpuDefaultTexture.h"
#include "gpu/LMGpuStaticImageSource.h"
#include "platform/metal/Buffer.h"
#include "platform/metal/Texture.h"
#include "tests/gpu/support/GpuTestSupport.h"

using gpu::testing::makeTexture;
using Rotation = LMGpuView::TextureRotation;
using ContentMode = LMGpuView::TextureContentMode;

namespace {

using Extents = std::array<float, 2>;

// A texture whose left half is red and right half blue.
Ref<metal::Texture> halvesTexture(std::size_t width, std::size_t height)
{
    // Starts all blue and paints columns below width / 2 red. With an odd width the middle column
    // stays blue.
    auto texture = makeTexture(width, height, { 0, 0, 255, 255 });
    for (std::size_t y = 0; y < height; ++y) {
        for (std::size_t x = 0; x < width / 2; ++x)
            texture->setTexel(x, y, { 255, 0, 0, 255 });
    }
    return texture;
}

// The colour a drawable shows at (x, y) as R, G, B, A whatever its byte order.
metal::Texture::Texel shownAt(const metal::Texture& drawable, std::size_t x, std::size_t y)
{
    return drawable.texel(x, y);
}

const metal::Texture::Texel kRed { 255, 0, 0, 255 };
const metal::Texture::Texel kBlue { 0, 0, 255, 255 };

// Copies the buffer's bytes out as floats, so 32 bytes give 8 values that can be compared with a
// vector.
std::vector<float> contents(const Ref<metal::Buffer>& buffer)
{
    std::vector<float> values(buffer->length() / sizeof(float));
    std::memcpy(values.data(), buffer->contents(), buffer->length());
    return values;
}

// Delivers one texture as a source would. The sender lives only for this call, and an omitted
// position means that no camera is named.
void deliver(LMGpuView& view, Ref<metal::Texture> texture, std::optional<gpu::CaptureDevicePosition> position = {})
{
    auto sender = LMGpuStaticImageSource::create(texture);
    view.newTextureAvailable(LMGpuDefaultTexture(texture, std::nullopt, position), *sender);
}

} // namespace

TEST(LMGpuViewTest, HalfExtentsFollowTheContentModeAndRotation)
{
    struct Case {
        const char* name;
        ContentMode mode;
        Rotation rotation;
        gfx::Size frame;
        std::int64_t width;
        std::int64_t height;
        // Empty when the view has no area and there is nothing to draw.
        std::optional<Extents> expected;
    };
    // Half-extents are measured in clip space, where 1 reaches the edge of the view. A 200 x 100
    // picture in a 100 x 100 view is scaled by 1 to fill, giving 200 x 100 and (2, 1), or by 0.5
    // to fit, giving 100 x 50 and (1, 0.5). A quarter turn makes it 100 x 200 first, so fit gives
    // 50 x 100 and (0.5, 1). A square picture in a 100 x 300 view fits at a third of the height,
    // or fills at three times the width.
    const Case cases[] = {
        { "fill cuts off the sides", ContentMode::aspectRatioFill, Rotation::rotate0Degrees, { 100, 100 }, 200, 100,
            Extents { 2, 1 } },
        { "fit leaves bands above and below", ContentMode::aspectRatioFit, Rotation::rotate0Degrees, { 100, 100 }, 200,
            100, Extents { 1, 0.5f } },
        { "stretch fills the view", ContentMode::stretch, Rotation::rotate0Degrees, { 100, 100 }, 200, 100,
            Extents { 1, 1 } },
        { "a quarter turn swaps the picture's sides", ContentMode::aspectRatioFit, Rotation::rotate90Degrees,
            { 100, 100 }, 200, 100, Extents { 0.5f, 1 } },
        { "three quarters too", ContentMode::aspectRatioFill, Rotation::rotate270Degrees, { 100, 100 }, 200, 100,
            Extents { 1, 2 } },
        { "a half turn keeps them", ContentMode::aspectRatioFill, Rotation::rotate180Degrees, { 100, 100 }, 200, 100,
            Extents { 2, 1 } },
        { "tall view, wide picture, fit", ContentMode::aspectRatioFit, Rotation::rotate0Degrees, { 100, 300 }, 100, 100,
            Extents { 1, 1.0f / 3 } },
        { "tall view, wide picture, fill", ContentMode::aspectRatioFill, Rotation::rotate0Degrees, { 100, 300 }, 100,
            100, Extents { 3, 1 } },
        { "matching aspect", ContentMode::aspectRatioFit, Rotation::rotate0Degrees, { 50, 25 }, 200, 100,
            Extents { 1, 1 } },
        { "an empty texture is stretched", ContentMode::aspectRatioFill, Rotation::rotate0Degrees, { 100, 100 }, 0, 100,
            Extents { 1, 1 } },
        { "a view without width shows nothing", ContentMode::aspectRatioFill, Rotation::rotate0Degrees, { 0, 100 }, 200,
            100, std::nullopt },
        { "a view without area shows nothing", ContentMode::stretch, Rotation::rotate0Degrees, { 0, 0 }, 200, 100,
            std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto extents = LMGpuView::halfExtents(c.mode, c.rotation, c.frame, c.width, c.height);
        // Fatal on a mismatch, since the lines below dereference both optionals once extents is
        // known to hold a value.
        ASSERT_EQ(extents.has_value(), c.expected.has_value());
        if (!extents)
            continue;
        // Compared with a float tolerance because values such as 1/3 are not exact.
        EXPECT_FLOAT_EQ((*extents)[0], (*c.expected)[0]);
        EXPECT_FLOAT_EQ((*extents)[1], (*c.expected)[1]);
    }
}

TEST(LMGpuViewTest, CoordinatesFollowMirroringAndRotation)
{
    // Four x, y pairs in the order bottom left, bottom right, top left, top right.
    EXPECT_EQ(LMGpuView::vertexCoordinates({ 2, 1 }, false), (std::array<float, 8> { -2, -1, 2, -1, -2, 1, 2, 1 }));
    // Mirroring swaps the sign of x only; the texture coordinates need no change for it.
    EXPECT_EQ(LMGpuView::vertexCoordinates({ 2, 1 }, true), (std::array<float, 8> { 2, -1, -2, -1, 2, 1, -2, 1 }));

    struct Case {
        Rotation rotation;
        std::array<float, 8> expected;
    };
    // Each pair belongs to the vertex at the same place in the vertex list. Unrotated, bottom left
    // takes (0, 1), since texture rows count downwards. At 90 degrees the top left vertex takes
    // (0, 1), the picture's bottom left corner, so the picture's left side ends up on top: a
    // clockwise turn.
    const Case cases[] = {
        { Rotation::rotate0Degrees, { 0, 1, 1, 1, 0, 0, 1, 0 } },
        { Rotation::rotate90Degrees, { 1, 1, 1, 0, 0, 1, 0, 0 } },
        { Rotation::rotate180Degrees, { 1, 0, 0, 0, 1, 1, 0, 1 } },
        { Rotation::rotate270Degrees, { 0, 0, 0, 1, 1, 0, 1, 1 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.rotation));
        EXPECT_EQ(LMGpuView::textureCoordinates(c.rotation), c.expected);
    }
}

TEST(LMGpuViewTest, DrawsEachTextureAtOnceWithItsSettings)
{
    struct Case {
        const char* name;
        bool mirroring;
        std::optional<gpu::CaptureDevicePosition> camera;
        Rotation rotation;
        metal::Texture::Texel left;
        metal::Texture::Texel right;
    };
    // A front camera flips the mirroring setting instead of forcing it on: false becomes mirrored,
    // and true becomes unmirrored. A back camera or none leaves it as set.
    const Case cases[] = {
        { "as is", false, std::nullopt, Rotation::rotate0Degrees, kRed, kBlue },
        { "mirrored", true, std::nullopt, Rotation::rotate0Degrees, kBlue, kRed },
        { "front camera is mirrored", false, gpu::CaptureDevicePosition::Front, Rotation::rotate0Degrees, kBlue, kRed },
        { "front camera with mirroring is not", true, gpu::CaptureDevicePosition::Front, Rotation::rotate0Degrees, kRed,
            kBlue },
        { "back camera is not", false, gpu::CaptureDevicePosition::Back, Rotation::rotate0Degrees, kRed, kBlue },
        { "half turn", false, std::nullopt, Rotation::rotate180Degrees, kBlue, kRed },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The view has the same size as the texture and stretches it, so the picture covers the
        // whole drawable and no band can be hit by the probes.
        LMGpuView view({ 0, 0, 8, 4 });
        view.setContentModeSetting(ContentMode::stretch);
        view.setMirroringSetting(c.mirroring);
        view.setRotationSetting(c.rotation);
        int presentations = 0;
        // Runs during the draw. The drawable must already be stored when the handler is called,
        // and a lock held across the call would block these queries if it could not be taken
        // twice.
        view.setPresentationHandler([&](const Ref<metal::Texture>& shown) {
            ++presentations;
            // The window may ask the view anything while it shows the drawable.
            EXPECT_EQ(view.frame().width(), 8);
            EXPECT_EQ(view.presentedTextureForTesting(), shown);
        });
        deliver(view, halvesTexture(8, 4), c.camera);
        // One delivery gives exactly one presentation, with no separate drawRect call.
        EXPECT_EQ(presentations, 1);
        auto drawable = view.presentedTextureForTesting();
        ASSERT_TRUE(drawable);
        EXPECT_EQ(drawable->width(), 8u);
        EXPECT_EQ(drawable->height(), 4u);
        EXPECT_EQ(drawable->pixelFormat(), view.colorPixelFormat());
        // Columns 0 to 3 are the left half and 4 to 7 the right, so columns 1 and 6 stay clear of
        // the border between the colours.
        EXPECT_EQ(shownAt(*drawable, 1, 1), c.left);
        EXPECT_EQ(shownAt(*drawable, 6, 2), c.right);
    }
}

TEST(LMGpuViewTest, FitLeavesTheClearColourAroundThePicture)
{
    LMGpuView view({ 0, 0, 100, 100 });
    view.setContentModeSetting(ContentMode::aspectRatioFit);
    // The view is 100 x 100, yet the drawable takes the texture's 20 x 10 size, so the coordinates
    // below are in texture pixels.
    deliver(view, halvesTexture(20, 10));
    auto drawable = view.presentedTextureForTesting();
    ASSERT_TRUE(drawable);
    // Half-extents (1, 0.5): rows 0..2 and 8..9 of the 20 x 10 drawable are bands.
    EXPECT_EQ(shownAt(*drawable, 2, 0), (metal::Texture::Texel { 0, 0, 0, 255 }));
    // Row 5 lies inside the picture, which spans the full width here, so columns 2 and 17 show its
    // red and blue halves.
    EXPECT_EQ(shownAt(*drawable, 2, 5), kRed);
    EXPECT_EQ(shownAt(*drawable, 17, 5), kBlue);
    EXPECT_EQ(shownAt(*drawable, 17, 9), (metal::Texture::Texel { 0, 0, 0, 255 }));
}

TEST(LMGpuViewTest, SettingsApplyAtTheNextTextureAndBuffersAreRebuiltOnlyOnChange)
{
    LMGpuView view({ 0, 0, 100, 100 });
    EXPECT_TRUE(view.isPaused());
    // Has no effect: the view stays paused, since drawing is driven by arriving textures.
    view.setPaused(false);
    EXPECT_TRUE(view.isPaused());
    // The buffers are made at the first draw, not with the view.
    EXPECT_FALSE(view.vertexCoordinateBufferForTesting());

    auto texture = halvesTexture(20, 10);
    deliver(view, texture);
    auto vertices = view.vertexCoordinateBufferForTesting();
    auto coordinates = view.textureCoordinateBufferForTesting();
    ASSERT_TRUE(vertices);
    // Four vertices of two floats each, 8 x 4 bytes.
    EXPECT_EQ(vertices->length(), 32u);
    EXPECT_EQ(coordinates->length(), 32u);
    // No content mode was set, so this also fixes the default: a 2:1 picture filling a square view
    // reaches to x = 2.
    EXPECT_EQ(contents(vertices), (std::vector<float> { -2, -1, 2, -1, -2, 1, 2, 1 }));

    // A different texture of the same size keeps both buffers, so it is the size that counts and
    // not which texture arrives.
    deliver(view, halvesTexture(20, 10));
    EXPECT_EQ(view.vertexCoordinateBufferForTesting(), vertices);
    EXPECT_EQ(view.textureCoordinateBufferForTesting(), coordinates);

    view.setRotationSetting(Rotation::rotate90Degrees);
    EXPECT_EQ(view.rotationSetting(), Rotation::rotate90Degrees);
    // The setter only records the rotation; the buffer is still the old one until a texture is
    // drawn.
    EXPECT_EQ(view.vertexCoordinateBufferForTesting(), vertices);
    deliver(view, texture);
    // The vertices change too, because a quarter turn swaps the picture's sides and the
    // half-extents go from (2, 1) to (1, 2).
    EXPECT_NE(view.vertexCoordinateBufferForTesting(), vertices);
    EXPECT_NE(view.textureCoordinateBufferForTesting(), coordinates);
    EXPECT_EQ(contents(view.textureCoordinateBufferForTesting()), (std::vector<float> { 1, 1, 1, 0, 0, 1, 0, 0 }));

    // Takes the rebuilt buffer as the new reference; comparing with the first one would pass
    // without another rebuild.
    vertices = view.vertexCoordinateBufferForTesting();
    // The turned picture is 10 x 20, the same aspect as 50 x 100, so the half-extents become (1,
    // 1) and the vertices must be rebuilt.
    view.setFrame({ 0, 0, 50, 100 });
    EXPECT_EQ(view.frame(), (gfx::Rect { 0, 0, 50, 100 }));
    deliver(view, texture);
    EXPECT_NE(view.vertexCoordinateBufferForTesting(), vertices);
}

TEST(LMGpuViewTest, ClearedOrEmptyViewsDrawNothing)
{
    LMGpuView view({ 0, 0, 10, 10 });
    int presentations = 0;
    view.setPresentationHandler([&](const Ref<metal::Texture>&) { ++presentations; });
    // No texture has arrived yet, so there is nothing to present.
    view.drawRect();
    EXPECT_EQ(presentations, 0);

    deliver(view, halvesTexture(4, 4));
    // Draws the texture kept from the delivery again: one presentation came from deliver and the
    // second from this call.
    view.drawRect();
    EXPECT_EQ(presentations, 2);

    // Drops the kept texture as well as changing the clear colour, which is why the drawRect below
    // presents nothing.
    view.clearDisplay();
    EXPECT_EQ(view.clearColor().alpha, 0);
    view.drawRect();
    EXPECT_EQ(presentations, 2);

    view.setFrame({ 0, 0, 0, 0 });
    // Not presented while the view has no area, but still kept: the drawRect after the frame grows
    // shows it and makes the count 3.
    deliver(view, halvesTexture(4, 4));
    EXPECT_EQ(presentations, 2);
    view.setFrame({ 0, 0, 10, 10 });
    view.drawRect();
    EXPECT_EQ(presentations, 3);
    // The clear colour of a cleared view is transparent.
    view.setContentModeSetting(ContentMode::aspectRatioFit);
    // With half-extents (1, 0.5) the picture spans 0.5 to 1.5 of the two rows. The centre of row 0
    // lies on that edge and counts as band, so it shows the clear colour.
    deliver(view, halvesTexture(4, 2));
    EXPECT_EQ(shownAt(*view.presentedTextureForTesting(), 0, 0), (metal::Texture::Texel { 0, 0, 0, 0 }));
}

// A picture shown as it is must look exactly as drawing it would: a read-only texture is presented itself, and the
// same texels in a texture that may be written to are drawn into a new drawable that holds the same values.
TEST(LMGpuViewTest, ReadOnlyTextureShownAsItIsEqualsItsDrawing)
{
    // Builds a 7 x 5 picture of varied texels. The seed restarts on each call, so two textures
    // that differ in usage hold equal values.
    auto texels = [](metal::TextureUsage usage) {
        auto texture
            = metal::Texture::create(metal::TextureDescriptor::texture2D(metal::PixelFormat::BGRA8Unorm, 7, 5, usage));
        std::uint32_t seed = 12345;
        for (std::size_t y = 0; y < 5; ++y) {
            for (std::size_t x = 0; x < 7; ++x) {
                // Unsigned arithmetic wraps at 32 bits by definition, which keeps the sequence the
                // same on each platform.
                seed = seed * 1664525 + 1013904223;
                // Taken from the top byte, as the low bits of such a generator repeat quickly. The
                // remainder by alpha + 1 below bounds each colour: with alpha 99, a byte of 250
                // becomes 50. That sum is an int, so 255 + 1 does not wrap to zero.
                auto alpha = std::uint8_t(seed >> 24);
                // Premultiplied: no colour above its alpha.
                auto part = [&](int shift) { return std::uint8_t(alpha ? ((seed >> shift) & 0xff) % (alpha + 1) : 0); };
                texture->setTexel(x, y, { part(0), part(8), part(16), alpha });
            }
        }
        return texture;
    };
    // The view is ten times the texture's size with the same aspect, so being shown as it is does
    // not depend on equal sizes. The returned reference keeps the picture after the view is gone.
    auto shown = [](const Ref<metal::Texture>& texture, bool mirrored) {
        LMGpuView view({ 0, 0, 70, 50 });
        view.setContentModeSetting(ContentMode::stretch);
        view.setMirroringSetting(mirrored);
        deliver(view, texture);
        return view.presentedTextureForTesting();
    };
    auto readOnly = texels(metal::TextureUsage::ShaderRead);
    auto writable = texels(metal::TextureUsage::ShaderRead | metal::TextureUsage::ShaderWrite);
    auto asItIs = shown(readOnly, false);
    auto drawn = shown(writable, false);
    // Compares pointers: the view presents the very texture it was given, without a copy.
    EXPECT_EQ(asItIs, readOnly);
    ASSERT_TRUE(drawn);
    EXPECT_NE(drawn, writable);
    // Exact equality is required, so the drawing may not blend, filter or round a texel
    // differently from the direct path.
    for (std::size_t y = 0; y < 5; ++y) {
        for (std::size_t x = 0; x < 7; ++x)
            EXPECT_EQ(asItIs->texel(x, y), drawn->texel(x, y)) << x << ", " << y;
    }
    // Mirrored, the read-only texture is drawn.
    auto mirrored = shown(readOnly, true);
    ASSERT_TRUE(mirrored);
    EXPECT_NE(mirrored, readOnly);
    // Of seven columns, 0 to 6, the first shows what the last one held.
    EXPECT_EQ(mirrored->texel(0, 0), readOnly->texel(6, 0));
}

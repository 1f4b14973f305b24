/*
 * Checks how a UI source draws a view into a texture, when it draws again and what it sends. The
 * test view offers two ways to be drawn, its hierarchy and its layer, and records the calls, so
 * the tests can tell a new drawing from a resent texture. Each send takes the view's bounds and
 * scale, or a fixed texture size, then draws if needed and hands the texture to the consumers with
 * the given time.
 */
#include "gpu/LMGpuUISource.h"

#include <gtest/gtest.h>

#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/metal/Texture.h"
#include "tests/gpu/support/GpuTestSupport.h"

using gpu::testing::RecordingConsumer;

namespace {

// A view that fills its top half red and its bottom half blue, or fails to draw its hierarchy so that its
// layer (all green) is rendered instead.
class TestView final : public LMGpuUISource::View {
public:
    gfx::Rect bounds() const override { return m_bounds; }
    double contentScaleFactor() const override { return scale; }
    bool drawHierarchy(gfx::GraphicsContext& context, gfx::Rect rect) override
    {
        // Counted and recorded before the refusal below, so failed attempts show in the counter
        // too.
        ++hierarchyDraws;
        lastRect = rect;
        if (!canDrawHierarchy)
            return false;
        context.setFillColor(colour);
        context.fillRect({ rect.origin.x, rect.origin.y, rect.width(), rect.height() / 2 });
        context.setFillColor(gfx::Color(0, 0, 1, 1));
        context.fillRect({ rect.origin.x, rect.height() / 2, rect.width(), rect.height() / 2 });
        return true;
    }
    void renderLayer(gfx::GraphicsContext& context) override
    {
        context.setFillColor(gfx::Color(0, 1, 0, 1));
        // Fills in the view's own coordinates, 100 by 50 points, and leaves it to the source to
        // scale the context to the texture.
        context.fillRect(m_bounds);
    }

    gfx::Rect m_bounds { 0, 0, 100, 50 };
    // Together with the bounds this makes a texture of 200 by 100 texels.
    double scale { 2 };
    bool canDrawHierarchy { true };
    gfx::Color colour { 1, 0, 0, 1 };
    int hierarchyDraws { 0 };
    gfx::Rect lastRect;
};

const metal::Texture::Texel kRed { 255, 0, 0, 255 };
const metal::Texture::Texel kBlue { 0, 0, 255, 255 };
const metal::Texture::Texel kGreen { 0, 255, 0, 255 };

} // namespace

// Row 10 lies in the red top half and row 90 in the blue bottom half, so a picture drawn upside
// down would swap the two.
TEST(LMGpuUISourceTest, DrawsTheViewAtItsPixelSizeTopRowFirst)
{
    auto view = std::make_shared<TestView>();
    auto source = LMGpuUISource::create(view);
    auto a = std::make_shared<RecordingConsumer>();
    auto b = std::make_shared<RecordingConsumer>();
    source->addConsumer(a);
    source->addConsumer(b);

    source->transmitTexture(gpu::MediaTime::make(3, 30));
    auto texture = source->texture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 200u);
    EXPECT_EQ(texture->height(), 100u);
    EXPECT_EQ(texture->texel(10, 10), kRed);
    EXPECT_EQ(texture->texel(10, 90), kBlue);
    ASSERT_EQ(a->deliveries.size(), 1u);
    EXPECT_EQ(a->last().metalTexture(), texture);
    EXPECT_EQ(b->last().metalTexture(), texture);
    EXPECT_EQ(a->last().sampleTime(), gpu::MediaTime::make(3, 30));
    EXPECT_FALSE(a->last().cameraPosition());

    view->colour = gfx::Color(0, 1, 0, 1);
    source->transmitTexture(gpu::MediaTime::make(4, 30));
    // The size is unchanged, so the second drawing goes into the same texture. Whoever kept it
    // from the first send sees the new pixels.
    EXPECT_EQ(source->texture(), texture);
    EXPECT_EQ(texture->texel(10, 10), kGreen);
}

// A fixed size counts when both sides are usable; it then also sets the rectangle the view is
// drawn into.
TEST(LMGpuUISourceTest, TextureSizeOverridesTheViewWhenBothSidesAreSet)
{
    auto view = std::make_shared<TestView>();
    auto source = LMGpuUISource::create(view);
    source->textureSize = { 64, 64 };
    source->transmitTexture(gpu::MediaTime::make(0, 30));
    EXPECT_EQ(source->texture()->width(), 64u);
    EXPECT_EQ(view->lastRect, (gfx::Rect { 0, 0, 64, 64 }));

    // A width of 0.5 is less than a texel, so the whole setting is passed over, its height of 100
    // included, and the view's 200 by 100 applies again.
    source->textureSize = { 0.5, 100 };
    source->transmitTexture(gpu::MediaTime::make(1, 30));
    EXPECT_EQ(source->texture()->width(), 200u);
}

TEST(LMGpuUISourceTest, UnchangedTexturesAreResentWithoutDrawingWhenAsked)
{
    auto view = std::make_shared<TestView>();
    auto source = LMGpuUISource::create(view);
    auto consumer = std::make_shared<RecordingConsumer>();
    source->addConsumer(consumer);
    source->shouldUpdateTexture = false;
    // The first send draws in spite of the flag, as there is no texture yet to send again.
    source->transmitTexture(gpu::MediaTime::make(0, 30));
    view->colour = gfx::Color(0, 1, 0, 1);
    source->transmitTexture(gpu::MediaTime::make(1, 30));
    EXPECT_EQ(view->hierarchyDraws, 1);
    // Still red although the view has turned green: the second send did not draw.
    EXPECT_EQ(source->texture()->texel(0, 0), kRed);
    EXPECT_EQ(consumer->deliveries.size(), 2u);

    // New bounds need a texture of another size, 10 * 2 = 20 texels wide. This forces a drawing
    // even with updates switched off, and the green set earlier now shows.
    view->m_bounds = { 0, 0, 10, 10 };
    source->transmitTexture(gpu::MediaTime::make(2, 30));
    EXPECT_EQ(view->hierarchyDraws, 2);
    EXPECT_EQ(source->texture()->width(), 20u);
    EXPECT_EQ(source->texture()->texel(0, 0), kGreen);
}

TEST(LMGpuUISourceTest, FallsBackToTheLayerScaledToTheTexture)
{
    auto view = std::make_shared<TestView>();
    view->canDrawHierarchy = false;
    auto source = LMGpuUISource::create(view);
    source->transmitTexture(gpu::MediaTime::make(0, 30));
    // Looks at the last texel: without scaling, the layer would end at column 99 and row 49 and
    // leave this one empty.
    EXPECT_EQ(source->texture()->texel(199, 99), kGreen);
}

// The bounds are checked before anything is drawn, so the view is not asked even once.
TEST(LMGpuUISourceTest, ViewsWithoutAreaSendNothing)
{
    auto view = std::make_shared<TestView>();
    view->m_bounds = { 0, 0, 0, 50 };
    auto source = LMGpuUISource::create(view);
    auto consumer = std::make_shared<RecordingConsumer>();
    source->addConsumer(consumer);
    source->transmitTexture(gpu::MediaTime::make(0, 30));
    // Even a fixed texture size cannot show a view without area.
    source->textureSize = { 32, 32 };
    source->transmitTexture(gpu::MediaTime::make(1, 30));
    EXPECT_TRUE(consumer->deliveries.empty());
    EXPECT_FALSE(source->texture());
    EXPECT_EQ(view->hierarchyDraws, 0);
}

#include "platform/host/HeadlessHost.h"

#include <gtest/gtest.h>

#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/View.h"
#include "tests/platform/host/HostTestSupport.h"

namespace host::testing {
namespace {

    class HeadlessHostSnapshotTest : public HostTest {
    protected:
        HeadlessHostSnapshotTest()
        {
            auto shown = base::makeRef<ui::Window>(ui::Screen::main().bounds());
            shown->setBackgroundColor(gfx::Color::white());
            shown->makeKeyAndVisible();
            start(shown);
        }
    };

    TEST_F(HeadlessHostSnapshotTest, DrawsOnlyTheFramesStillOwed)
    {
        host->snapshot();
        auto drawn = host->compositor().frameCount();
        ASSERT_GT(drawn, 0u);

        // Nothing changed: the last frame is the picture.
        host->snapshot();
        EXPECT_EQ(host->compositor().frameCount(), drawn);

        // A change draws exactly one new frame, and the picture shows it.
        window->setBackgroundColor(gfx::Color::black());
        auto image = host->snapshot();
        EXPECT_EQ(host->compositor().frameCount(), drawn + 1);
        EXPECT_EQ(image->pixelAt(10, 10).r, 0);
    }

} // namespace
} // namespace host::testing

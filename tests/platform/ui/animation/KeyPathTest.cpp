#include <cmath>
#include <gtest/gtest.h>
#include <variant>

#include "platform/ui/LayerState.h"
#include "platform/ui/animation/KeyPath.h"

namespace ui {
namespace {

    // A turn about x or y written through its key path reads back the same, and is the turn about that axis.
    TEST(KeyPathTest, TurnsAboutXAndYWriteAndReadBackTheirAxis)
    {
        struct Case {
            const char* name;
            double x;
            double y;
        };
        const Case cases[] = { { "transform.rotation.x", 1, 0 }, { "transform.rotation.y", 0, 1 } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto path = KeyPath::find(c.name);
            ASSERT_TRUE(path);
            LayerState state;
            path->set(state, AnimationValue(0.5));
            EXPECT_NEAR(std::get<double>(path->get(state)), 0.5, 1e-9);
            const gfx::Transform3D& t = state.transform;
            const gfx::Transform3D e = gfx::Transform3D::makeRotation(0.5, c.x, c.y, 0);
            const double got[] = { t.m11, t.m12, t.m13, t.m21, t.m22, t.m23, t.m31, t.m32, t.m33 };
            const double want[] = { e.m11, e.m12, e.m13, e.m21, e.m22, e.m23, e.m31, e.m32, e.m33 };
            for (size_t i = 0; i < 9; ++i)
                EXPECT_NEAR(got[i], want[i], 1e-9) << "entry " << i;
        }
    }

} // namespace
} // namespace ui

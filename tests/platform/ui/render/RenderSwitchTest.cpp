/*
 * Checks that a switch is on exactly while at least one registration of it lives, first on a local
 * switch and then on the renderer's two static ones. Registrations are scoped objects, so a reset,
 * a move or the end of a block decides who still holds the switch.
 */
#include <gtest/gtest.h>

#include "platform/ui/render/LayerRenderer.h"
#include "platform/ui/render/RenderSwitch.h"

namespace ui::render {
namespace {

    TEST(RenderSwitchTest, IsOnOnlyWhileARegistrationOfItLives)
    {
        RenderSwitch only;
        EXPECT_FALSE(only.isOn());
        {
            auto first = only.turnOn();
            auto second = only.turnOn();
            EXPECT_TRUE(only.isOn());
            first.reset();
            EXPECT_TRUE(only.isOn()) << "the other registration still holds it on";
            // Both `moved` and the emptied `second` are destroyed at the end of this block, and
            // between them they may let go only once.
            auto moved = std::move(second);
            EXPECT_TRUE(only.isOn()) << "a moved registration holds it as the one it came from did";
        }
        EXPECT_FALSE(only.isOn());

        // A check that gives up early (a failed ASSERT returns) lets go of its registration all the same.
        auto giveUpEarly = [&](bool early) {
            auto on = only.turnOn();
            if (early)
                return;
            on.reset();
        };
        giveUpEarly(true);
        EXPECT_FALSE(only.isOn());
    }

    TEST(RenderSwitchTest, TheRenderersSwitchesAreOffOnceTheirRegistrationsGo)
    {
        EXPECT_FALSE(LayerRenderer::drawsEverything());
        EXPECT_FALSE(LayerRenderer::blursEveryShadow());
        {
            // Both registrations need names: a discarded temporary would be destroyed at once, and
            // its switch would be off before the checks below.
            auto plainly = LayerRenderer::drawEverythingForTesting();
            auto afresh = LayerRenderer::blurEveryShadowForTesting();
            EXPECT_TRUE(LayerRenderer::drawsEverything());
            EXPECT_TRUE(LayerRenderer::blursEveryShadow());
        }
        EXPECT_FALSE(LayerRenderer::drawsEverything());
        EXPECT_FALSE(LayerRenderer::blursEveryShadow());
    }

} // namespace
} // namespace ui::render

/*
 * Checks colours against literal expected values: conversion to and from hue, saturation and
 * brightness, hue wrap-around, equality across colour spaces, and component lists. The conversion
 * test walks a table and turns the row's own HSB back to RGB, not the value just computed, so an
 * error in one direction can't cancel an error in the other. The tests share no state and can run
 * in any order.
 */
#include "platform/gfx/Color.h"

#include <gtest/gtest.h>

#include "tests/platform/gfx/GfxTestSupport.h"

using namespace gfx;
using gfx::testing::near;

TEST(ColorTest, HueSaturationBrightnessRoundTrips)
{
    struct Case {
        const char* name;
        Color rgb;
        HSBA hsb;
    };
    // The odd hues follow from the channel spread. Pale blue has maximum 1 and minimum 0.5, so its
    // saturation is 0.5 and its hue is (4 + (0.5 - 0.75) / 0.5) / 6 = 3.5 / 6 = 7/12. Colours
    // without spread have no hue to compute and are expected to report 0.
    const Case cases[] = {
        { "red", { 1, 0, 0, 1 }, { 0, 1, 1, 1 } },
        { "yellow", { 1, 1, 0, 1 }, { 1.0 / 6, 1, 1, 1 } },
        { "green", { 0, 1, 0, 1 }, { 2.0 / 6, 1, 1, 1 } },
        { "cyan", { 0, 1, 1, 0.5 }, { 3.0 / 6, 1, 1, 0.5 } },
        { "blue", { 0, 0, 1, 1 }, { 4.0 / 6, 1, 1, 1 } },
        { "magenta", { 1, 0, 1, 1 }, { 5.0 / 6, 1, 1, 1 } },
        { "dim orange", { 0.6, 0.3, 0, 1 }, { 1.0 / 12, 1, 0.6, 1 } },
        { "pale blue", { 0.5, 0.75, 1, 0.25 }, { 7.0 / 12, 0.5, 1, 0.25 } },
        { "grey has no hue", { 0.4, 0.4, 0.4, 1 }, { 0, 0, 0.4, 1 } },
        { "black", { 0, 0, 0, 1 }, { 0, 0, 0, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HSBA hsb = c.rgb.hsb();
        EXPECT_TRUE(near(hsb.hue, c.hsb.hue, 1e-12)) << hsb.hue;
        EXPECT_TRUE(near(hsb.saturation, c.hsb.saturation, 1e-12)) << hsb.saturation;
        EXPECT_TRUE(near(hsb.brightness, c.hsb.brightness, 1e-12)) << hsb.brightness;
        EXPECT_EQ(hsb.alpha, c.hsb.alpha);
        Color back = Color::fromHSB(c.hsb.hue, c.hsb.saturation, c.hsb.brightness, c.hsb.alpha);
        EXPECT_TRUE(near(back.red, c.rgb.red, 1e-12) && near(back.green, c.rgb.green, 1e-12)
            && near(back.blue, c.rgb.blue, 1e-12))
            << back.toString();
        EXPECT_EQ(back.alpha, c.rgb.alpha);
    }
}

TEST(ColorTest, HueWrapsAroundTheCircle)
{
    EXPECT_EQ(Color::fromHSB(1, 1, 1), Color(1, 0, 0));
    // A negative hue counts backwards from a full turn: -1/3 + 1 = 2/3, which is blue.
    EXPECT_EQ(Color::fromHSB(-1.0 / 3, 1, 1), Color::fromHSB(2.0 / 3, 1, 1));
}

TEST(ColorTest, EqualityNeedsTheSameColourSpace)
{
    EXPECT_EQ(Color::fromWhite(1), Color::white());
    // white() is a grey colour, so it differs from an RGB colour with the same channels.
    EXPECT_NE(Color::white(), Color(1, 1, 1, 1));
    EXPECT_NE(Color(1, 0, 0, 1), Color(1, 0, 0, 0.5));
    EXPECT_EQ(Color(1, 0, 0).withAlpha(0.5), Color(1, 0, 0, 0.5));
    // withAlpha must keep the grey space, or this comparison would fail although the channels
    // agree.
    EXPECT_EQ(Color::fromWhite(0.5, 0.2).withAlpha(1), Color::fromWhite(0.5));
}

TEST(ColorTest, GreyColoursHaveTwoComponents)
{
    EXPECT_EQ(Color::fromWhite(0.5, 0.25).components(), (std::vector<double> { 0.5, 0.25 }));
    EXPECT_EQ(Color(0.1, 0.2, 0.3, 0.4).components(), (std::vector<double> { 0.1, 0.2, 0.3, 0.4 }));
    Color grey = Color::fromWhite(0.5);
    EXPECT_EQ(grey.red, 0.5);
    EXPECT_EQ(grey.green, 0.5);
    EXPECT_EQ(grey.blue, 0.5);
    EXPECT_EQ(Color::clear().alpha, 0);
    // 8-bit channels are divided by 255: 51 / 255 = 0.2.
    EXPECT_EQ(Color::fromRGBA8(255, 0, 51, 255), Color(1, 0, 0.2, 1));
}

/*
 * Checks how the app's window gets its scale and its place from plain values, with no display
 * opened. Tables of named cases feed host::windowScale and host::windowOrigin, and the expected
 * numbers pin the order in which settings win, the limits they are held to and the fit to the
 * usable area. A log capture checks what is reported about a setting that was changed. The cases
 * share no state except in the logging test, where a second call must add no line.
 */
#include "platform/host/WindowScale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"

namespace {

TEST(WindowScaleTest, TheDesktopsSettingGivesTheScaleAndTheWindowStillFits)
{
    // A phone-sized window on a 4K screen unless a case says otherwise.
    const gfx::Size phone { 390, 844 };
    // At 0.95 of the 2112 usable pixels the phone window may grow to about 2.38, so cases that
    // expect 3 or 4 pass a larger area of their own.
    const gfx::Size screen4k { 3840, 2160 - 48 };
    struct Case {
        const char* name;
        host::WindowScaleInputs inputs;
        double scale;
    };
    // Builds inputs in order of precedence: forced, toolkit, Xft, monitor. Leaving out the usable
    // area means the 4K screen, so this helper cannot express an unknown display.
    auto with
        = [&](std::optional<std::string> forced, std::optional<std::string> toolkit, std::optional<std::string> xft,
              std::optional<double> monitor, std::optional<gfx::Size> usable = std::nullopt) {
              return host::WindowScaleInputs { std::move(forced), std::move(toolkit), std::move(xft), monitor, phone,
                  usable.value_or(screen4k) };
          };
    // A DPI is divided by 96 and rounded to the nearest quarter: 130 / 96 is 1.35, which gives
    // 1.25. The fit to the screen comes after that rounding, so its result, about 1.216 on the
    // 1080-pixel screen, stays off the quarter steps. The floor of 0.25 wins even over fitting: 50
    // * 0.95 / 844 would be 0.06.
    const Case cases[] = {
        { "nothing known", with({}, {}, {}, {}), 1 },
        { "a 100 % desktop", with({}, {}, "96", 96), 1 },
        { "Xft.dpi of a 200 % desktop", with({}, {}, "192", 96), 2 },
        { "Xft.dpi of a 150 % desktop", with({}, {}, "144", 96), 1.5 },
        { "Xft.dpi between steps takes the nearest quarter", with({}, {}, "130", {}), 1.25 },
        { "Xft.dpi below 96 keeps 100 %", with({}, {}, "72", {}), 1 },
        { "Xft.dpi wins over the monitor's size", with({}, {}, "96", 280), 1 },
        { "GDK_SCALE wins over Xft.dpi", with({}, "2", "96", {}), 2 },
        { "GDK_SCALE of 3", with({}, "3", {}, {}, gfx::Size(8000, 8000)), 3 },
        { "a fractional GDK_SCALE is no toolkit scale", with({}, "1.5", "192", {}), 2 },
        { "VANTOR_WINDOW_SCALE wins over everything", with("1.5", "2", "192", 280), 1.5 },
        { "VANTOR_WINDOW_SCALE may shrink", with("0.5", {}, "192", {}), 0.5 },
        { "without desktop settings the monitor's DPI", with({}, {}, {}, 192), 2 },
        { "a monitor below 96 DPI keeps 100 %", with({}, {}, {}, 80), 1 },
        { "settings that are no positive number are passed over", with("abc", "-2", "0", 144), 1.5 },
        { "not a finite number is passed over", with("nan", "inf", {}, {}), 1 },
        { "a number with trailing text is no setting", with("2x", {}, "192dpi", {}), 1 },
        { "too large a setting is held to four", with("100", {}, {}, {}, gfx::Size(1e6, 1e6)), 4 },
        { "too small a setting is held to a half", with("1e-9", {}, {}, {}), 0.5 },
        { "GDK_SCALE beyond four is held to it", with({}, "7", {}, {}, gfx::Size(1e6, 1e6)), 4 },
        { "Xft.dpi beyond 384 is held to four times", with({}, {}, "2000", {}, gfx::Size(1e6, 1e6)), 4 },
        { "a monitor beyond 384 DPI is held to four times", with({}, {}, {}, 1000, gfx::Size(1e6, 1e6)), 4 },
        // 1080 pixels high: 844 points fit at 1080 * 0.95 / 844.
        { "lowered to fit a small screen", with({}, {}, "192", {}, gfx::Size(1920, 1080)), 1080 * 0.95 / 844 },
        { "never below a quarter", with({}, {}, {}, {}, gfx::Size(50, 50)), 0.25 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.scale, host::windowScale(c.inputs));
    }
    // Without the display's size, nothing is lowered.
    auto unknownScreen = with({}, {}, "288", {});
    // 288 DPI asks for 3, which the 4K default would lower to about 2.38. The size has to be
    // cleared by hand because the helper fills it in.
    unknownScreen.usable.reset();
    EXPECT_DOUBLE_EQ(3, host::windowScale(unknownScreen));
}

TEST(WindowScaleTest, ASettingPassedOverOrHeldIsSaidOnce)
{
    std::vector<std::string> lines;
    base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
    // The toolkit's "-3" is unusable too, but the forced value decides first, so the expected log
    // has no line about it.
    host::WindowScaleInputs inputs { "0.000123", "-3", {}, {}, { 390, 844 }, {} };
    // Both calls must return the held value while the log grows by one line, so what was already
    // said has to outlast a single call.
    for (int window = 0; window < 2; ++window)
        EXPECT_DOUBLE_EQ(0.5, host::windowScale(inputs));
    EXPECT_EQ(lines, (std::vector<std::string> { "VANTOR_WINDOW_SCALE=0.000123 is less than 0.5; using 0.5." }));
}

// The sticker browser opens beside where the app's window opens, so the app its "+" starts does not cover it.
TEST(WindowScaleTest, TheStickerBrowserOpensBesideWhereTheAppOpens)
{
    struct Case {
        const char* name;
        host::WindowPlace place;
        gfx::IntRect usable;
        gfx::IntSize window;
        gfx::IntPoint origin;
    };
    // Centred is (1920 - 390) / 2 = 765 across and (1080 - 844) / 2 = 118 down. Beside is one
    // window width and a gap of 24 further left: 765 - 390 - 24 = 351. In the area starting at 100
    // the centre is 805, giving 391. In the 800-wide area 205 - 414 is negative, so x stops at the
    // area's left edge.
    const Case cases[] = {
        { "the app, centred", host::WindowPlace::Centred, { 0, 0, 1920, 1080 }, { 390, 844 }, { 765, 118 } },
        { "the browser, beside it", host::WindowPlace::BesideTheApp, { 0, 0, 1920, 1080 }, { 390, 844 }, { 351, 118 } },
        { "an area that does not start at 0", host::WindowPlace::BesideTheApp, { 100, 30, 1800, 1000 }, { 390, 844 },
            { 391, 108 } },
        { "no room beside: against the left edge", host::WindowPlace::BesideTheApp, { 0, 0, 800, 900 }, { 390, 844 },
            { 0, 28 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto origin = host::windowOrigin(c.place, c.usable, c.window);
        EXPECT_EQ(origin.x, c.origin.x);
        EXPECT_EQ(origin.y, c.origin.y);
    }
    // With room, the two do not overlap.
    gfx::IntRect usable { 0, 0, 1920, 1080 };
    auto app = host::windowOrigin(host::WindowPlace::Centred, usable, { 390, 844 });
    auto browser = host::windowOrigin(host::WindowPlace::BesideTheApp, usable, { 390, 844 });
    // The browser ends at 351 + 390 = 741, short of the app's left edge at 765.
    EXPECT_TRUE(gfx::IntRect({ app.x, app.y, 390, 844 }).intersection({ browser.x, browser.y, 390, 844 }).isEmpty());
}

} // namespace

#include "platform/host/WindowScale.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowScaleTest, TheDesktopsSettingGivesTheScaleAndTheWindowStillFits)
{
    // A phone-sized window on a 4K screen unless a case says otherwise.
    const gfx::Size phone { 390, 844 };
    const gfx::Size screen4k { 3840, 2160 - 48 };
    struct Case {
        const char* name;
        host::WindowScaleInputs inputs;
        double scale;
    };
    auto with
        = [&](std::optional<std::string> forced, std::optional<std::string> toolkit, std::optional<std::string> xft,
              std::optional<double> monitor, std::optional<gfx::Size> usable = std::nullopt) {
              return host::WindowScaleInputs { std::move(forced), std::move(toolkit), std::move(xft), monitor, phone,
                  usable.value_or(screen4k) };
          };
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
        { "a number with trailing text is no setting", with("2x", {}, "192dpi", {}), 1 },
        { "too large a setting is held to eight", with("100", {}, {}, {}, gfx::Size(1e6, 1e6)), 8 },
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
    unknownScreen.usable.reset();
    EXPECT_DOUBLE_EQ(3, host::windowScale(unknownScreen));
}

} // namespace

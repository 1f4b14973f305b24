// The program on a light or a dark desktop, with the appearance the user chose: the home's ground, as the window
// shows it, is dark exactly when the chosen appearance (or, on automatic, the desktop's) is dark.
#include <fstream>
#include <gtest/gtest.h>

#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

namespace {

TEST(ProgramAppearanceTest, TheHomeGroundFollowsTheChosenAppearance)
{
    struct Case {
        const char* name;
        const char* desktop;
        // "AppInterfaceStyle" as a former run stored it: 0 automatic, 1 light, 2 dark.
        int stored;
        // Script lines after the home is shown.
        const char* then;
        bool dark;
    };
    const Case cases[] = {
        { "dark desktop, automatic", "dark", 0, "", true },
        { "dark desktop, light chosen", "dark", 1, "", false },
        { "light desktop, dark chosen", "light", 2, "", true },
        { "dark desktop, light then dark chosen", "dark", 1,
            "tap #btnMenu\nwait 0.5\ntap #appearanceDark\nwait 0.5\ntap 350 400\nwait 1\n", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome home;
        testing_support::ScopedEnvironment desktop("VANTOR_INTERFACE_STYLE", c.desktop);
        std::ofstream(home.path() / "defaults.json") << "{\"AppInterfaceStyle\": " << c.stored << "}";
        auto script = home.path() / "look.vui";
        std::ofstream(script) << "wait 1.5\n" << c.then << "screenshot home\n";
        auto run = testing_support::runProgram(testing_support::programBesideTests("vantor"),
            { "--headless", "--script", script.string(), "--screenshots", home.path().string() }, home.path());
        ASSERT_EQ(run.exitCode, 0) << run.standardError;
        auto shot = gfx::decodeImageFile(home.path() / "home.png");
        ASSERT_TRUE(shot.hasValue()) << shot.error().toString();
        // The ground at the left edge between the tool strip and the first row, in window points at 3x.
        auto ground = shot.value()->pixelAt(3 * 4, 3 * 170);
        EXPECT_EQ(c.dark, ground.r + ground.g + ground.b < 3 * 128)
            << int(ground.r) << " " << int(ground.g) << " " << int(ground.b);
    }
}

} // namespace

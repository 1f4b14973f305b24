#include "platform/base/Paths.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

namespace {

using testing_support::ScopedEnvironment;

TEST(PathsTest, FoldersLiveUnderTheHomeAndAreCreated)
{
    testing_support::TempHome home;
    struct Case {
        std::filesystem::path path;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        { base::Paths::home(), home.path() },
        { base::Paths::documents(), home.path() / "Documents" },
        { base::Paths::groupContainer(), home.path() / "group" },
        { base::Paths::caches(), home.path() / "Library" / "Caches" },
        { base::Paths::tmp(), home.path() / "tmp" },
        { base::Paths::photos(), home.photos() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.string());
        EXPECT_EQ(c.path, c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(c.path));
    }
}

TEST(PathsTest, EnvironmentIsReadOnEveryCall)
{
    testing_support::TempHome first;
    EXPECT_EQ(base::Paths::documents(), first.path() / "Documents");
    {
        testing_support::TempHome second;
        EXPECT_EQ(base::Paths::documents(), second.path() / "Documents");
    }
    EXPECT_EQ(base::Paths::documents(), first.path() / "Documents");
}

TEST(PathsTest, FallsBackToXdgFolders)
{
    testing_support::TempHome home;
    ScopedEnvironment noHome("VANTOR_HOME", nullptr);
    ScopedEnvironment noPhotos("VANTOR_PHOTOS", nullptr);
    ScopedEnvironment userHome("HOME", home.path().c_str());
    {
        ScopedEnvironment data("XDG_DATA_HOME", (home.path() / "data").c_str());
        ScopedEnvironment pictures("XDG_PICTURES_DIR", (home.path() / "pictures").c_str());
        EXPECT_EQ(base::Paths::home(), home.path() / "data" / "vantor");
        EXPECT_EQ(base::Paths::photos(), home.path() / "pictures" / "Vantor");
    }
    // Relative values are not trusted: data would land in whatever the working folder is.
    ScopedEnvironment data("XDG_DATA_HOME", "relative");
    ScopedEnvironment pictures("XDG_PICTURES_DIR", nullptr);
    EXPECT_EQ(base::Paths::home(), home.path() / ".local" / "share" / "vantor");
    EXPECT_EQ(base::Paths::photos(), home.path() / "Pictures" / "Vantor");
}

TEST(PathsTest, ResolveInsideRefusesEscapes)
{
    testing_support::TempHome home;
    auto root = home.path() / "bundle";
    std::filesystem::create_directories(root / "images");
    std::filesystem::create_directories(home.path() / "secret");
    std::filesystem::create_symlink(home.path() / "secret", root / "outside");
    std::filesystem::create_symlink(root / "images", root / "alias");
    struct Case {
        const char* relative;
        bool allowed;
    };
    const Case cases[] = {
        { "images/a.png", true },
        { "missing/deeper/file", true },
        { "images/../a.png", true },
        { "alias/a.png", true },
        { "../secret/a.png", false },
        { "images/../../secret", false },
        { "/etc/passwd", false },
        { "outside/a.png", false },
        { "outside", false },
        { "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        auto resolved = base::Paths::resolveInside(root, c.relative);
        EXPECT_EQ(resolved.has_value(), c.allowed);
        if (resolved) {
            EXPECT_EQ(resolved->string().rfind(root.string(), 0), 0u);
        }
    }
    // Roots that do not exist yet, written with a trailing separator, still contain their children.
    EXPECT_TRUE(base::Paths::resolveInside(home.path() / "missing" / "", "a.png"));
    EXPECT_FALSE(base::Paths::resolveInside(home.path() / "missing" / "", "../a.png"));
}

} // namespace

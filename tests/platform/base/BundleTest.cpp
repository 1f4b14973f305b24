/*
 * Checks resource lookup and Info.json values against a small bundle built on disk for each test.
 * Lookups join a subdirectory, name and extension under the bundle root and come back empty when
 * nothing suitable is there; info values are read from the JSON file at the root. The last test
 * leaves the fixture aside and reads the application's own bundle.
 */
#include "platform/base/Bundle.h"

#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "tests/support/TempHome.h"

namespace {

class BundleTest : public testing::Test {
protected:
    void SetUp() override
    {
        root = home.path() / "bundle";
        std::filesystem::create_directories(root / "bubbles");
        ASSERT_TRUE(base::writeFile(root / "blank_1080p.mp4", "video").hasValue());
        ASSERT_TRUE(base::writeFile(root / "bubbles" / "bubble_1.svg", "<svg/>").hasValue());
        ASSERT_TRUE(base::writeFile(root / "bubbles" / "bubble_2.svg", "<svg/>").hasValue());
        ASSERT_TRUE(base::writeFile(root / "bubbles" / "notes.txt", "").hasValue());
        // Sits beside the bundle root, not in it, so a lookup that climbs out through ".." would
        // find a real file and fail the test.
        ASSERT_TRUE(base::writeFile(home.path() / "secret.txt", "").hasValue());
        // Numeric is a JSON number while the others are strings, which shows that infoValue keeps
        // the JSON type.
        ASSERT_TRUE(base::writeFile(root / "Info.json",
            R"({"CFBundleShortVersionString": "1.2", "CFBundleVersion": "7", "CFBundleName": "Vantor",
               "CFBundleIdentifier": "com.orvane.vantor", "Numeric": 3})")
                        .hasValue());
    }

    testing_support::TempHome home;
    std::filesystem::path root;
};

TEST_F(BundleTest, FindsResourcesByNameAndExtension)
{
    base::Bundle bundle(root);
    EXPECT_EQ(bundle.pathForResource("blank_1080p", "mp4"), root / "blank_1080p.mp4");
    EXPECT_EQ(bundle.pathForResource("bubble_2", "svg", "bubbles"), root / "bubbles" / "bubble_2.svg");
    auto url = bundle.urlForResource("blank_1080p", "mp4");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->isFileUrl());
    EXPECT_EQ(url->path(), (root / "blank_1080p.mp4").string());

    struct Miss {
        const char* name;
        const char* extension;
        const char* subdirectory;
    };
    // In order: extension in the wrong case, no such file, a folder instead of a file, escape
    // through the name, escape through the subdirectory, and an empty name.
    for (Miss m : { Miss { "blank_1080p", "MP4", "" }, Miss { "missing", "mp4", "" }, Miss { "bubbles", "", "" },
             Miss { "../secret", "txt", "" }, Miss { "secret", "txt", ".." }, Miss { "", "mp4", "" } }) {
        SCOPED_TRACE(std::string(m.subdirectory) + "/" + m.name + "." + m.extension);
        EXPECT_FALSE(bundle.pathForResource(m.name, m.extension, m.subdirectory));
    }
}

TEST_F(BundleTest, ListsResourcesSortedByName)
{
    base::Bundle bundle(root);
    EXPECT_EQ(bundle.pathsForResources("svg", "bubbles"),
        (std::vector<std::filesystem::path> { root / "bubbles" / "bubble_1.svg", root / "bubbles" / "bubble_2.svg" }));
    // An empty extension matches every file in the folder: the two SVGs and notes.txt.
    EXPECT_EQ(bundle.pathsForResources("", "bubbles").size(), 3u);
    EXPECT_TRUE(bundle.pathsForResources("svg", "..").empty());
    EXPECT_TRUE(bundle.pathsForResources("svg", "missing").empty());
}

TEST_F(BundleTest, InfoValues)
{
    base::Bundle bundle(root);
    EXPECT_EQ(bundle.shortVersion(), "1.2");
    EXPECT_EQ(bundle.buildVersion(), "7");
    EXPECT_EQ(bundle.bundleIdentifier(), "com.orvane.vantor");
    EXPECT_EQ(bundle.displayName(), "Vantor");
    EXPECT_EQ(bundle.infoValue("Numeric"), base::Json(3));
    EXPECT_FALSE(bundle.infoValue("Missing"));

    ASSERT_TRUE(base::writeFile(root / "Info.json", "{broken").hasValue());
    // Installed before the bundle is created, so that messages about the malformed JSON stay out
    // of the test output.
    base::ScopedLogCapture quiet([](std::string_view) {});
    base::Bundle broken(root);
    EXPECT_FALSE(broken.shortVersion());
    // Unreadable info costs only the info values; resources are still found.
    EXPECT_TRUE(broken.pathForResource("blank_1080p", "mp4"));
}

TEST(MainBundleTest, ShipsTheAppInfo)
{
    // CTest points $VANTOR_BUNDLE at the build's resources; run by hand, the copy next to the binary is used.
    base::Bundle bundle = base::Bundle::main();
    EXPECT_EQ(bundle.shortVersion(), "1.0.0");
    EXPECT_TRUE(bundle.buildVersion());
    EXPECT_EQ(bundle.bundleIdentifier(), "com.orvane.vantor");
}

} // namespace

#include "platform/base/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/TempHome.h"

namespace {

TEST(FileSystemTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporaries)
{
    testing_support::TempHome home;
    auto path = home.path() / "state.json";
    ASSERT_TRUE(base::writeFileAtomically(path, "first version, longer").hasValue());
    ASSERT_TRUE(base::writeFileAtomically(path, "second").hasValue());
    EXPECT_EQ(base::readFile(path).value(), "second");
    EXPECT_EQ(base::listDirectory(home.path()).value(), (std::vector<std::string> { "photos", "state.json" }));
    struct stat info { };
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(FileSystemTest, FailuresCarryTheReason)
{
    testing_support::TempHome home;
    auto missingFolder = home.path() / "no" / "such" / "file";
    EXPECT_EQ(base::readFile(missingFolder).error().code, base::ErrorCode::NotFound);
    EXPECT_EQ(base::writeFileAtomically(missingFolder, "x").error().code, base::ErrorCode::Io);
    EXPECT_EQ(base::writeFile(missingFolder, "x").error().code, base::ErrorCode::Io);
    EXPECT_EQ(base::listDirectory(missingFolder).error().code, base::ErrorCode::NotFound);
    EXPECT_EQ(base::readFile(home.path()).error().code, base::ErrorCode::Io);

    ASSERT_TRUE(base::writeFile(home.path() / "big", std::string(100, 'x')).hasValue());
    EXPECT_EQ(base::readFile(home.path() / "big", 99).error().code, base::ErrorCode::TooLarge);
    EXPECT_EQ(base::readFile(home.path() / "big", 100).value().size(), 100u);
}

TEST(FileSystemTest, ListingIncludesHiddenNamesOneLevelSorted)
{
    testing_support::TempHome home;
    auto folder = home.path() / "projects";
    std::filesystem::create_directories(folder / "b" / "nested");
    ASSERT_TRUE(base::writeFile(folder / ".hidden", "").hasValue());
    ASSERT_TRUE(base::writeFile(folder / "a.png", "").hasValue());
    EXPECT_EQ(base::listDirectory(folder).value(), (std::vector<std::string> { ".hidden", "a.png", "b" }));
}

} // namespace

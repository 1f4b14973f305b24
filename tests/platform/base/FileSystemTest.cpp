/*
 * Checks file reading, writing and listing on real files in a temporary home. Failures come back
 * as error codes that tell a missing path, an I/O failure, an oversized file and an unsuitable
 * kind of file apart, and the tests fix which case gives which code.
 */
#include "platform/base/FileSystem.h"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

#include "tests/support/TempHome.h"

namespace {

TEST(FileSystemTest, AtomicWriteReplacesWholeFileAndLeavesNoTemporaries)
{
    testing_support::TempHome home;
    auto path = home.path() / "state.json";
    ASSERT_TRUE(base::writeFileAtomically(path, "first version, longer").hasValue());
    // Shorter than the first text, so any bytes left over from it would show up in the read below.
    ASSERT_TRUE(base::writeFileAtomically(path, "second").hasValue());
    EXPECT_EQ(base::readFile(path).value(), "second");
    // The photos folder comes with the temporary home; a leftover temporary file would appear as
    // an extra name.
    EXPECT_EQ(base::listDirectory(home.path()).value(), (std::vector<std::string> { "photos", "state.json" }));
    struct stat info { };
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Temporary files are often created with mode 0600, so the finished file's mode is checked as
    // well.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(FileSystemTest, FailuresCarryTheReason)
{
    testing_support::TempHome home;
    // The parent folders are missing too: reading and listing report NotFound, while writing
    // reports Io.
    auto missingFolder = home.path() / "no" / "such" / "file";
    EXPECT_EQ(base::readFile(missingFolder).error().code, base::ErrorCode::NotFound);
    EXPECT_EQ(base::writeFileAtomically(missingFolder, "x").error().code, base::ErrorCode::Io);
    EXPECT_EQ(base::writeFile(missingFolder, "x").error().code, base::ErrorCode::Io);
    EXPECT_EQ(base::listDirectory(missingFolder).error().code, base::ErrorCode::NotFound);
    EXPECT_EQ(base::readFile(home.path()).error().code, base::ErrorCode::Io);

    ASSERT_TRUE(base::writeFile(home.path() / "big", std::string(100, 'x')).hasValue());
    // The size limit is inclusive: 100 bytes fail a limit of 99 and pass a limit of 100.
    EXPECT_EQ(base::readFile(home.path() / "big", 99).error().code, base::ErrorCode::TooLarge);
    EXPECT_EQ(base::readFile(home.path() / "big", 100).value().size(), 100u);
}

// A name that must be a file of its own is read only when it is one: what a folder anyone can write to may hold
// in its place is neither followed, nor read, nor waited on.
TEST(FileSystemTest, ARegularFileIsReadOnlyWhenTheNameIsOne)
{
    testing_support::TempHome home;
    auto file = home.path() / "file";
    ASSERT_TRUE(base::writeFile(file, "bytes").hasValue());
    std::filesystem::create_symlink(file, home.path() / "link");
    std::filesystem::create_directory(home.path() / "folder");
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test.
    ASSERT_EQ(::mkfifo((home.path() / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        // Empty means that the read must succeed.
        std::optional<base::ErrorCode> refusal;
    };
    const Case cases[] = {
        { "file", std::nullopt },
        { "link", base::ErrorCode::InvalidArgument },
        { "folder", base::ErrorCode::InvalidArgument },
        { "pipe", base::ErrorCode::InvalidArgument },
        { "missing", base::ErrorCode::NotFound },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = base::readRegularFile(home.path() / c.name);
        if (!c.refusal) {
            EXPECT_EQ(read.value(), "bytes");
            continue;
        }
        ASSERT_FALSE(read.hasValue());
        EXPECT_EQ(read.error().code, *c.refusal) << read.error().toString();
    }
    EXPECT_EQ(base::readRegularFile(file, 4).error().code, base::ErrorCode::TooLarge);
}

TEST(FileSystemTest, ListingIncludesHiddenNamesOneLevelSorted)
{
    testing_support::TempHome home;
    auto folder = home.path() / "projects";
    std::filesystem::create_directories(folder / "b" / "nested");
    ASSERT_TRUE(base::writeFile(folder / ".hidden", "").hasValue());
    ASSERT_TRUE(base::writeFile(folder / "a.png", "").hasValue());
    // Entries of b are not descended into, and the dot sorts ahead of the letters.
    EXPECT_EQ(base::listDirectory(folder).value(), (std::vector<std::string> { ".hidden", "a.png", "b" }));
}

} // namespace

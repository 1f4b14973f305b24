/*
 * Exercises a key-value settings store backed by JSON files, each test in its own temporary home
 * folder so that stored values do not leak between tests. Values are set through the store and
 * then checked twice: through the typed getters, which answer from memory, and by reading the file
 * directly. The later cases cover when a write happens at all, what becomes of a file that cannot
 * be parsed, and how held or failed writes catch up.
 */
#include "platform/base/UserDefaults.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/base/Date.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "tests/support/TempHome.h"

namespace {

TEST(UserDefaultsTest, TypedReadsFollowThePlatformConventions)
{
    testing_support::TempHome home;
    auto defaults = base::UserDefaults::standard();
    defaults->set("flag", true);
    defaults->set("count", 3);
    defaults->set("ratio", 2.75);
    defaults->set("token", "abc");
    defaults->set("fonts", base::Json::array({ "Impact", "Arial" }));
    defaults->set("info", base::Json { { "date", 1.5 } });
    defaults->set("zero", 0);

    struct Case {
        const char* key;
        std::optional<std::string> string;
        bool boolValue;
        std::optional<bool> optionalBool;
        std::int64_t integer;
        double real;
    };
    // Numbers convert to each other and to bool: 2.75 reads as integer 2 and as true, and zero as
    // false. optionalBool answers only for a stored boolean, so it can tell false from absent.
    // Arrays, objects and missing keys fall back to false and 0.
    const Case cases[] = {
        { "flag", std::nullopt, true, true, 1, 1 },
        { "count", std::nullopt, true, std::nullopt, 3, 3 },
        { "ratio", std::nullopt, true, std::nullopt, 2, 2.75 },
        { "zero", std::nullopt, false, std::nullopt, 0, 0 },
        // Text is not converted: "not text counts as none" holds the other way round too.
        { "token", "abc", false, std::nullopt, 0, 0 },
        { "fonts", std::nullopt, false, std::nullopt, 0, 0 },
        { "info", std::nullopt, false, std::nullopt, 0, 0 },
        { "absent", std::nullopt, false, std::nullopt, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(defaults->string(c.key), c.string);
        EXPECT_EQ(defaults->boolValue(c.key), c.boolValue);
        EXPECT_EQ(defaults->optionalBool(c.key), c.optionalBool);
        EXPECT_EQ(defaults->integer(c.key), c.integer);
        EXPECT_DOUBLE_EQ(defaults->doubleValue(c.key), c.real);
    }
    EXPECT_EQ(defaults->array("fonts"), base::Json::array({ "Impact", "Arial" }));
    // The container getters do not convert: an object asked for as an array gives nothing.
    EXPECT_FALSE(defaults->array("info"));
    EXPECT_EQ(defaults->dictionary("info"), (base::Json { { "date", 1.5 } }));
    EXPECT_FALSE(defaults->object("absent"));
}

TEST(UserDefaultsTest, WritesPersistAndSurviveANewInstance)
{
    testing_support::TempHome home;
    auto defaults = base::UserDefaults::standard();
    defaults->set("AppIsShowedAutoSavedPopup", true);
    defaults->set("userAccessToken", "t");
    // A key set and removed again must leave no trace in the file, not even a null.
    defaults->removeObject("userAccessToken");
    ASSERT_TRUE(defaults->synchronize().hasValue());
    EXPECT_EQ(defaults->filePath(), home.path() / "defaults.json");

    auto stored = base::readJsonFile(defaults->filePath());
    ASSERT_TRUE(stored.hasValue());
    EXPECT_EQ(stored.value(), (base::Json { { "AppIsShowedAutoSavedPopup", true } }));

    // Null removes, like setting nil.
    defaults->set("AppIsShowedAutoSavedPopup", nullptr);
    EXPECT_FALSE(defaults->object("AppIsShowedAutoSavedPopup"));
}

TEST(UserDefaultsTest, OnlyChangesAreWritten)
{
    testing_support::TempHome home;
    auto defaults = base::UserDefaults::standard();
    defaults->setValues({ { "count", 1 }, { "done", false }, { "name", "a" } });
    // setValues merges into what is there: "count" and "done" stay, null removes "name", and
    // "version" is added.
    defaults->setValues({ { "name", nullptr }, { "version", "1.0" } });
    auto stored = base::readJsonFile(defaults->filePath());
    ASSERT_TRUE(stored.hasValue());
    EXPECT_EQ(stored.value(), (base::Json { { "count", 1 }, { "done", false }, { "version", "1.0" } }));

    // A file edited behind the store's back shows whether it was written again.
    auto marked = stored.value();
    // The store knows nothing of this key and writes out its own values, so a write makes the mark
    // vanish.
    marked["mark"] = true;
    ASSERT_TRUE(base::writeJsonFileAtomically(defaults->filePath(), marked).hasValue());
    struct Case {
        const char* name;
        std::function<void()> set;
        bool written;
    };
    // A set counts as a change when the value or its JSON type differs. 0 in place of false is
    // therefore written, although boolValue reads both as false; optionalBool would not.
    const Case cases[] = {
        { "the same value", [&] { defaults->set("count", 1); }, false },
        { "the same values at once",
            [&] {
                defaults->setValues({ { "done", false }, { "version", "1.0" } });
            },
            false },
        { "removing what is not there", [&] { defaults->removeObject("name"); }, false },
        { "a number for a boolean of the same worth", [&] { defaults->set("done", 0); }, true },
        { "a new value", [&] { defaults->set("count", 2); }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.set();
        auto now = base::readJsonFile(defaults->filePath());
        ASSERT_TRUE(now.hasValue());
        EXPECT_EQ(now.value().contains("mark"), !c.written);
        if (c.written) {
            // Puts the mark back for the next case, since the write has just removed it.
            ASSERT_TRUE(base::writeJsonFileAtomically(defaults->filePath(), marked).hasValue());
        }
    }
}

TEST(UserDefaultsTest, RegisteredDefaultsAnswerOnlyUntilAValueIsStored)
{
    testing_support::TempHome home;
    auto defaults = base::UserDefaults::standard();
    defaults->registerDefaults({ { "AppIsAlignmentHints", true }, { "limit", 5 } });
    // Registering again merges too: "limit" moves from 5 to 6 while the other key stays
    // registered.
    defaults->registerDefaults({ { "limit", 6 } });
    EXPECT_TRUE(defaults->boolValue("AppIsAlignmentHints"));
    EXPECT_EQ(defaults->integer("limit"), 6);
    // A stored false has to win over a registered true, so the lookup must go by presence and not
    // by truth.
    defaults->set("AppIsAlignmentHints", false);
    EXPECT_FALSE(defaults->boolValue("AppIsAlignmentHints"));
    // Registered values are never written to the file.
    EXPECT_EQ(base::readJsonFile(defaults->filePath()).value(), (base::Json { { "AppIsAlignmentHints", false } }));
}

TEST(UserDefaultsTest, SuitesHaveTheirOwnFiles)
{
    testing_support::TempHome home;
    // The group suite gets a folder of its own, while other names become "<name>-defaults.json"
    // directly in the home folder.
    auto group = base::UserDefaults::suite("group.com.orvane.vantor");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->filePath(), home.path() / "group" / "group-defaults.json");
    auto named = base::UserDefaults::suite("rater");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->filePath(), home.path() / "rater-defaults.json");
    named->set("keyLMRaterSignificantEventCount", 2);
    // Opening the suite again by name must show the value just set, and the standard settings must
    // not.
    EXPECT_EQ(base::UserDefaults::suite("rater")->integer("keyLMRaterSignificantEventCount"), 2);
    EXPECT_EQ(base::UserDefaults::standard()->integer("keyLMRaterSignificantEventCount"), 0);
    // An opened suite that holds nothing leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(group->filePath()));
    // The name becomes part of a file name, so an empty one, one with a slash or one with a
    // leading dot is refused with a null pointer.
    for (const char* bad : { "", "../escape", "a/b", ".hidden" }) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(base::UserDefaults::suite(bad), nullptr);
    }
}

TEST(UserDefaultsTest, ASwitchedHomeStartsWithFreshValues)
{
    {
        testing_support::TempHome first;
        base::UserDefaults::standard()->set("AppLastBuildVersion", "1.0.0(1)");
        EXPECT_EQ(base::UserDefaults::standard()->string("AppLastBuildVersion"), "1.0.0(1)");
    }
    // Created after the first home has ended. standard() must notice the new folder instead of
    // answering from values it loaded for the old one.
    testing_support::TempHome second;
    EXPECT_FALSE(base::UserDefaults::standard()->string("AppLastBuildVersion"));
}

TEST(UserDefaultsTest, ADamagedFileReadsAsEmptyAndIsKeptAsideBeforeTheFirstWrite)
{
    struct Case {
        const char* name;
        std::string content;
        const char* suite; // nullptr for the standard settings
        const char* file; // below the home folder
    };
    // Damage includes valid JSON that is not an object, such as the array and the string. In the
    // NUL case the explicit length of 13 keeps the 5 bytes after the NUL; the 7 before it are a
    // complete object, which must not be accepted, hence the later check that "b" is absent.
    const Case cases[] = {
        { "cut short", "{\"a\": tru", nullptr, "defaults.json" },
        { "array", "[1, 2]", nullptr, "defaults.json" },
        { "string", "\"text\"", nullptr, "defaults.json" },
        { "empty", "", nullptr, "defaults.json" },
        { "NUL then more", std::string("{\"b\":1}\0{\"c\":", 13), nullptr, "defaults.json" },
        { "group settings cut short", "{\"AppGroupKey\": [", "group.com.orvane.vantor", "group/group-defaults.json" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome home;
        std::filesystem::path file = home.path() / c.file;
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(base::writeFile(file, c.content).hasValue());
        // Declared before capture, whose callback refers to it, so it is destroyed after the
        // capture has ended.
        std::vector<std::string> logged;
        base::ScopedLogCapture capture([&](std::string_view line) { logged.emplace_back(line); });

        auto defaults = c.suite ? base::UserDefaults::suite(c.suite) : base::UserDefaults::standard();
        ASSERT_EQ(defaults->filePath(), file);
        EXPECT_FALSE(defaults->object("a"));
        EXPECT_FALSE(defaults->object("b"));
        // Reading alone changes nothing on disk.
        EXPECT_EQ(base::readFile(file).value(), c.content);

        defaults->set("a", 1);
        // The second set finds a healthy file, so it must neither make another copy nor log again;
        // the counts of 1 below depend on this.
        defaults->set("d", 2);
        EXPECT_EQ(base::readJsonFile(file).value(), (base::Json { { "a", 1 }, { "d", 2 } }));
        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            if (entry.path().filename().string().starts_with(file.filename().string() + ".damaged-"))
                kept.push_back(entry.path());
        }
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(base::readFile(kept.front()).value(), c.content);
        ASSERT_EQ(logged.size(), 1u);
        // The one log line has to name the copy, so that the old settings can be found.
        EXPECT_NE(logged.front().find(kept.front().filename().string()), std::string::npos) << logged.front();
    }
}

TEST(UserDefaultsTest, AnEarlierDamagedCopyIsNeverOverwritten)
{
    testing_support::TempHome home;
    // The copy's name ends in the current time in seconds. Fixing the clock makes it clash with
    // the file prepared here, which forces the "-2" suffix.
    base::ScopedFixedNow now(base::Date(1'800'000'000));
    std::filesystem::path earlier = home.path() / "defaults.json.damaged-1800000000";
    ASSERT_TRUE(base::writeFile(earlier, "first").hasValue());
    ASSERT_TRUE(base::writeFile(home.path() / "defaults.json", "second").hasValue());
    base::ScopedLogCapture quiet([](std::string_view) {});
    base::UserDefaults::standard()->set("a", 1);
    EXPECT_EQ(base::readFile(earlier).value(), "first");
    EXPECT_EQ(base::readFile(home.path() / "defaults.json.damaged-1800000000-2").value(), "second");
}

// While a WriteHold exists, changes stay in memory, and holds nest: only the end of the outermost
// one writes.
TEST(UserDefaultsTest, HeldWritesReachTheFileOnceWhenTheLastHoldEnds)
{
    testing_support::TempHome home;
    auto defaults = base::UserDefaults::standard();
    // Reads the file anew on each call, so it shows what is on disk and not what the store
    // remembers.
    auto stored = [&] { return base::readJsonFile(defaults->filePath()); };
    {
        base::UserDefaults::WriteHold outer(defaults);
        defaults->setValues({ { "count", 1 }, { "done", false } });
        {
            base::UserDefaults::WriteHold inner(defaults);
            defaults->set("shown", true);
            // Reports success although nothing has been written yet; under a hold, that result
            // does not mean the data is on disk.
            EXPECT_TRUE(defaults->synchronize().hasValue());
        }
        defaults->removeObject("done");
        // Read back at once, written not yet: not by a set, a synchronize nor an inner hold's end.
        EXPECT_EQ(defaults->integer("count"), 1);
        EXPECT_TRUE(defaults->boolValue("shown"));
        EXPECT_FALSE(std::filesystem::exists(defaults->filePath()));
    }
    ASSERT_TRUE(stored().hasValue());
    EXPECT_EQ(stored().value(), (base::Json { { "count", 1 }, { "shown", true } }));

    // A hold whose values were all there already leaves the file as it is.
    auto marked = stored().value();
    marked["mark"] = true;
    ASSERT_TRUE(base::writeJsonFileAtomically(defaults->filePath(), marked).hasValue());
    {
        base::UserDefaults::WriteHold hold(defaults);
        // The value is equal to the stored one, so the hold ends with nothing to write and the
        // mark survives.
        defaults->set("count", 1);
    }
    EXPECT_EQ(stored().value(), marked);
}

TEST(UserDefaultsTest, AFailedWriteIsReportedBySynchronize)
{
    testing_support::TempHome home;
    auto defaults = base::UserDefaults::standard();
    // A folder where the file should be makes every write fail.
    std::filesystem::create_directories(defaults->filePath() / "blocker");
    base::ScopedLogCapture quiet([](std::string_view) {});
    // The write fails here but set() reports nothing; the value still counts in memory, and
    // synchronize() is where the failure shows.
    defaults->set("key", 1);
    EXPECT_EQ(defaults->integer("key"), 1);
    EXPECT_FALSE(defaults->synchronize().hasValue());
    std::filesystem::remove_all(defaults->filePath());
    // With the folder gone, synchronize() tries the outstanding write again, without another
    // set().
    EXPECT_TRUE(defaults->synchronize().hasValue());
    EXPECT_EQ(base::readJsonFile(defaults->filePath()).value(), (base::Json { { "key", 1 } }));
}

} // namespace

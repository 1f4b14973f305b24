#include "platform/base/UserDefaults.h"

#include <gtest/gtest.h>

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

TEST(UserDefaultsTest, RegisteredDefaultsAnswerOnlyUntilAValueIsStored)
{
    testing_support::TempHome home;
    auto defaults = base::UserDefaults::standard();
    defaults->registerDefaults({ { "AppIsAlignmentHints", true }, { "limit", 5 } });
    defaults->registerDefaults({ { "limit", 6 } });
    EXPECT_TRUE(defaults->boolValue("AppIsAlignmentHints"));
    EXPECT_EQ(defaults->integer("limit"), 6);
    defaults->set("AppIsAlignmentHints", false);
    EXPECT_FALSE(defaults->boolValue("AppIsAlignmentHints"));
    // Registered values are never written to the file.
    EXPECT_EQ(base::readJsonFile(defaults->filePath()).value(), (base::Json { { "AppIsAlignmentHints", false } }));
}

TEST(UserDefaultsTest, SuitesHaveTheirOwnFiles)
{
    testing_support::TempHome home;
    auto group = base::UserDefaults::suite("group.com.orvane.vantor");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->filePath(), home.path() / "group" / "group-defaults.json");
    auto named = base::UserDefaults::suite("rater");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->filePath(), home.path() / "rater-defaults.json");
    named->set("keyLMRaterSignificantEventCount", 2);
    EXPECT_EQ(base::UserDefaults::suite("rater")->integer("keyLMRaterSignificantEventCount"), 2);
    EXPECT_EQ(base::UserDefaults::standard()->integer("keyLMRaterSignificantEventCount"), 0);
    // An opened suite that holds nothing leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(group->filePath()));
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
    testing_support::TempHome second;
    EXPECT_FALSE(base::UserDefaults::standard()->string("AppLastBuildVersion"));
}

TEST(UserDefaultsTest, ACorruptFileReadsAsEmptyAndIsReplacedOnWrite)
{
    testing_support::TempHome home;
    for (const char* content : { "{\"a\": tru", "[1, 2]", "\"text\"" }) {
        SCOPED_TRACE(content);
        testing_support::TempHome fresh;
        ASSERT_TRUE(base::writeFile(fresh.path() / "defaults.json", content).hasValue());
        base::ScopedLogCapture quiet([](std::string_view) {});
        auto defaults = base::UserDefaults::standard();
        EXPECT_FALSE(defaults->object("a"));
        EXPECT_EQ(base::readFile(defaults->filePath()).value(), content);
        defaults->set("a", 1);
        EXPECT_EQ(base::readJsonFile(defaults->filePath()).value(), (base::Json { { "a", 1 } }));
    }
}

TEST(UserDefaultsTest, AFailedWriteIsReportedBySynchronize)
{
    testing_support::TempHome home;
    auto defaults = base::UserDefaults::standard();
    // A folder where the file should be makes every write fail.
    std::filesystem::create_directories(defaults->filePath() / "blocker");
    base::ScopedLogCapture quiet([](std::string_view) {});
    defaults->set("key", 1);
    EXPECT_EQ(defaults->integer("key"), 1);
    EXPECT_FALSE(defaults->synchronize().hasValue());
    std::filesystem::remove_all(defaults->filePath());
    EXPECT_TRUE(defaults->synchronize().hasValue());
    EXPECT_EQ(base::readJsonFile(defaults->filePath()).value(), (base::Json { { "key", 1 } }));
}

} // namespace

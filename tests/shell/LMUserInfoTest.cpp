/*
 * Turns JSON text into user records and checks what is accepted. Input goes through parse into
 * LMUserInfo::init, which gives no record unless it finds an object, either the value itself or
 * the first entry of an array. Inside a record the types are strict: a field of the wrong type is
 * left at zero, false or an empty optional, while the record itself is still made.
 */
#include "shell/LMUserInfo.h"

#include <gtest/gtest.h>

namespace {

using shell::LMUserInfo;

std::optional<LMUserInfo> parse(const char* text)
{
    return LMUserInfo::init(base::parseJson(text));
}

TEST(LMUserInfoTest, ShapesThatGiveNoRecord)
{
    for (auto* text : { "[]", "\"ann\"", "42", "null", "[1, 2]" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse(text));
    }
    // No value at all, as opposed to a JSON null, which the loop above covers.
    EXPECT_FALSE(LMUserInfo::init(std::nullopt));
}

TEST(LMUserInfoTest, ArrayOfObjectsReadsTheFirst)
{
    auto info = parse(R"([{"Name": "first"}, {"Name": "second"}])");
    ASSERT_TRUE(info);
    EXPECT_EQ("first", info->strName);
    // The record keeps the object it was read from, not the array around it.
    ASSERT_TRUE(info->jsonValue);
    EXPECT_EQ("first", (*info->jsonValue)["Name"]);
}

TEST(LMUserInfoTest, TypesAreStrict)
{
    auto info = parse(R"({"Likes": "7", "FollowerCount": 12, "Name": 5, "hasPassword": 1, "Created": 1.5,
        "UserName": "ann", "coinz": 9007199254740993})");
    ASSERT_TRUE(info);
    EXPECT_EQ(0, info->nLikes);
    EXPECT_EQ(12, info->followerCount);
    EXPECT_FALSE(info->strName);
    EXPECT_FALSE(info->hasPassword);
    EXPECT_EQ(0, info->createdTimeStamp);
    // This is 2^53 + 1, which a double cannot hold; it would come back as 9007199254740992. The
    // number has to stay an integer all the way.
    EXPECT_EQ(9007199254740993, info->coinz);
    EXPECT_FALSE(info->strId);
}

TEST(LMUserInfoTest, Token)
{
    struct Case {
        const char* name;
        const char* json;
        std::optional<std::string> token;
    };
    // The mere presence of token decides: when it holds 5, the fragment is not used, even though
    // its access_token is text.
    const Case cases[] = {
        { "token text", R"({"token": "t1", "fragment": {"access_token": "f"}})", "t1" },
        { "fragment when no token", R"({"fragment": {"access_token": "f1"}})", "f1" },
        { "token of another type hides the fragment", R"({"token": 5, "fragment": {"access_token": "f"}})",
            std::nullopt },
        { "fragment that is no object", R"({"fragment": "access_token"})", std::nullopt },
        { "fragment token of another type", R"({"fragment": {"access_token": 3}})", std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = parse(c.json);
        ASSERT_TRUE(info);
        EXPECT_EQ(c.token, info->strToken);
    }
}

TEST(LMUserInfoTest, Account)
{
    struct Case {
        const char* name;
        const char* json;
        const char* accountID;
        const char* accountType;
    };
    // An empty UserName still makes a password account, whereas an empty FBUserId is passed over
    // for the next id, here t1 of Twitter. A password without any UserName does not count, so
    // FBUserId 42 is taken.
    const Case cases[] = {
        { "password account wins", R"({"hasPassword": true, "UserName": "ann", "FBUserId": "42"})", "ann",
            "Username/Password" },
        { "password account with empty name", R"({"hasPassword": true, "UserName": ""})", "", "Username/Password" },
        { "password without a name falls through", R"({"hasPassword": true, "FBUserId": "42"})", "42", "Facebook ID" },
        { "empty id is skipped", R"({"FBUserId": "", "TwitterUserId": "t1"})", "t1", "Twitter ID" },
        { "google", R"({"GooglePlusUserId": "g"})", "g", "Google ID" },
        { "apple", R"({"AppleUserId": "a"})", "a", "Apple ID" },
        { "none", R"({"Name": "x"})", "", "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto info = parse(c.json);
        ASSERT_TRUE(info);
        EXPECT_EQ(c.accountID, info->accountID);
        EXPECT_EQ(c.accountType, info->accountType);
    }
}

TEST(LMUserInfoTest, Achievements)
{
    auto info = parse(R"({"Achievements": [{"AchievementID": "a1", "Completed": 5, "Progress": true},
        {"UserName": "bob", "Started": "3"}]})");
    ASSERT_TRUE(info);
    ASSERT_EQ(2u, info->arrayAchievement.size());
    EXPECT_EQ("a1", info->arrayAchievement[0].strAchievementID);
    EXPECT_EQ(5, info->arrayAchievement[0].completedTimeStamp);
    EXPECT_TRUE(info->arrayAchievement[0].isProgress);
    EXPECT_EQ("bob", info->arrayAchievement[1].strUserName);
    EXPECT_EQ(0, info->arrayAchievement[1].startedTimeStamp);

    // Numbers in place of objects yield no entries, but they do not cost the rest of the record.
    auto mistyped = parse(R"({"Achievements": [1, 2]})");
    ASSERT_TRUE(mistyped);
    EXPECT_TRUE(mistyped->arrayAchievement.empty());
}

} // namespace

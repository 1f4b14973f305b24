/*
 * Reads the user's record from JSON and works out which account the user signs in with. The input
 * is first narrowed to one object, then each field is read on its own, so a missing or mistyped
 * field falls back without failing the record. The account is derived last, because it depends on
 * the password flag and the ids read before it.
 */
#include "shell/LMUserInfo.h"

namespace shell {

namespace {

    std::optional<std::string> optionalString(const base::Json& object, std::string_view key)
    {
        auto* value = base::member(object, key);
        if (!value || !value->is_string())
            return std::nullopt;
        return value->get<std::string>();
    }

    // Signed 64-bit integers only: texts, Booleans and fractions read as 0, as a strict cast would.
    std::int64_t integer(const base::Json& object, std::string_view key)
    {
        auto* value = base::member(object, key);
        if (!value)
            return 0;
        // Unsigned numbers also answer true to is_number_integer(), so they are kept out here and
        // get a range check below.
        if (value->is_number_integer() && !value->is_number_unsigned())
            return value->get<std::int64_t>();
        if (value->is_number_unsigned()) {
            auto unsignedValue = value->get<std::uint64_t>();
            // Values above INT64_MAX would turn negative in the cast: 9223372036854775807 is kept,
            // while 9223372036854775808 reads as 0.
            if (unsignedValue <= static_cast<std::uint64_t>(INT64_MAX))
                return static_cast<std::int64_t>(unsignedValue);
        }
        return 0;
    }

    LMAchievementInfo achievementFrom(const base::Json& object)
    {
        LMAchievementInfo achievement;
        achievement.strAchievementID = optionalString(object, "AchievementID");
        achievement.strUserName = optionalString(object, "UserName");
        achievement.completedTimeStamp = integer(object, "Completed");
        achievement.startedTimeStamp = integer(object, "Started");
        achievement.isProgress = base::boolOr(object, "Progress");
        return achievement;
    }

} // namespace

std::optional<LMUserInfo> LMUserInfo::init(const std::optional<base::Json>& value)
{
    if (!value)
        return std::nullopt;
    const base::Json* object = &*value;
    if (base::isArrayOfObjects(*object)) {
        if (object->empty())
            return std::nullopt;
        object = &object->front();
    }
    if (!object->is_object())
        return std::nullopt;

    const base::Json& json = *object;
    LMUserInfo info;
    // The object itself is kept next to the parsed fields; for an array this is its first element,
    // not the whole array.
    info.jsonValue = json;
    info.strCountryCode = optionalString(json, "CountryCode");
    info.createdTimeStamp = integer(json, "Created");
    info.strFBUserId = optionalString(json, "FBUserId");
    info.followerCount = integer(json, "FollowerCount");
    info.followingCount = integer(json, "FollowingCount");
    info.strGalleryStyle = optionalString(json, "GalleryStyle");
    info.strGender = optionalString(json, "Gender");
    info.strGooglePlusUserId = optionalString(json, "GooglePlusUserId");
    info.lastLoginTimeStamp = integer(json, "LastLogin");
    info.nLikes = integer(json, "Likes");
    info.strName = optionalString(json, "Name");
    info.numberPhotos = integer(json, "NumberPhotos");
    info.pointCount = integer(json, "PointCount");
    info.strProfileImageURL = optionalString(json, "ProfileImage");
    info.strTagline = optionalString(json, "Tagline");
    info.strTwitterUserId = optionalString(json, "TwitterUserId");
    info.strUserName = optionalString(json, "UserName");
    info.hasPassword = base::boolOr(json, "hasPassword");

    // The presence of "token" decides, not its type: if it is there but not a string, the token is
    // none and the fragment's "access_token" is not tried.
    if (base::member(json, "token")) {
        info.strToken = optionalString(json, "token");
    } else if (auto* fragment = base::member(json, "fragment"); fragment && fragment->is_object()) {
        info.strToken = optionalString(*fragment, "access_token");
    }

    info.strTumblrId = optionalString(json, "tumblrId");
    info.coinz = integer(json, "coinz");
    info.totalCoinz = integer(json, "totalCoinz");
    if (auto* achievements = base::member(json, "Achievements")) {
        // One element that is not an object makes the whole list of achievements stay empty,
        // rather than only that entry being skipped.
        if (base::isArrayOfObjects(*achievements)) {
            for (auto& element : *achievements)
                info.arrayAchievement.push_back(achievementFrom(element));
        }
    }
    info.strAppleUserId = optionalString(json, "AppleUserId");
    info.deriveAccount();
    return info;
}

// Picks one account in a fixed order: a user name with a password first, then the first outside id
// that is not empty. Someone with a Twitter and an Apple id but no password gets the Twitter one.
// If nothing fits, both texts stay empty.
void LMUserInfo::deriveAccount()
{
    // Cleared first so that a run without a match leaves no earlier account behind.
    accountID.clear();
    accountType.clear();
    if (hasPassword && strUserName) {
        accountID = *strUserName;
        accountType = "Username/Password";
        return;
    }
    // The candidates refer to the members instead of copying them, so the table must not outlive
    // this call. Its order is the order of preference.
    struct Candidate {
        const std::optional<std::string>& id;
        const char* type;
    };
    const Candidate candidates[] = {
        { strFBUserId, "Facebook ID" },
        { strTwitterUserId, "Twitter ID" },
        { strGooglePlusUserId, "Google ID" },
        { strAppleUserId, "Apple ID" },
    };
    for (auto& candidate : candidates) {
        if (candidate.id && !candidate.id->empty()) {
            accountID = *candidate.id;
            accountType = candidate.type;
            return;
        }
    }
}

} // namespace shell

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "shell/LMAchievementInfo.h"

namespace shell {

// The signed-in user's record as the web service once described it, read from the "AppUserInfo" setting.
// Made only from JSON; types are strict (a number where text is expected gives none, text where a number
// is expected gives 0). A value type; main thread.
class LMUserInfo {
public:
    // An array of objects is read from its first element; anything that is not an object gives none.
    static std::optional<LMUserInfo> init(const std::optional<base::Json>&);

    std::optional<std::string> strCountryCode;
    std::int64_t createdTimeStamp { 0 };
    std::optional<std::string> strFBUserId;
    std::int64_t followerCount { 0 };
    std::int64_t followingCount { 0 };
    std::optional<std::string> strGalleryStyle;
    std::optional<std::string> strGender;
    std::optional<std::string> strGooglePlusUserId;
    std::int64_t lastLoginTimeStamp { 0 };
    std::int64_t nLikes { 0 };
    std::optional<std::string> strName;
    std::int64_t numberPhotos { 0 };
    std::int64_t pointCount { 0 };
    std::optional<std::string> strProfileImageURL;
    std::optional<std::string> strTagline;
    std::optional<std::string> strTwitterUserId;
    std::optional<std::string> strUserName;
    bool hasPassword { false };
    std::optional<std::string> strId;
    std::optional<std::string> strToken;
    std::optional<std::string> strTumblrId;
    std::int64_t coinz { 0 };
    std::int64_t totalCoinz { 0 };
    std::vector<LMAchievementInfo> arrayAchievement;
    std::optional<std::string> strAppleUserId;
    std::string accountID;
    std::string accountType;
    std::optional<base::Json> jsonValue;

private:
    LMUserInfo() = default;
    void deriveAccount();
};

} // namespace shell

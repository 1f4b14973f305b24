#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace shell {

// One achievement of the stored user record; filled by LMUserInfo's parser. A value type.
class LMAchievementInfo {
public:
    LMAchievementInfo() = default;

    std::optional<std::string> strAchievementID;
    std::optional<std::string> strUserName;
    std::int64_t completedTimeStamp { 0 };
    std::int64_t startedTimeStamp { 0 };
    bool isProgress { false };
};

} // namespace shell

#pragma once

namespace shell {

// Names of the two tokens in the credentials store.
inline constexpr const char* kAccessTokenKey = "userNewAccessToken";
inline constexpr const char* kLegacyAccessTokenKey = "userAccessToken";

} // namespace shell

#pragma once

#include <string>
#include <vector>

namespace shell {

// The edition's process-wide values. They start as below; the launch routine's first step
// (MiniAppDelegate::setupAppConstants) lets the edition replace the replaceable ones. Main thread.
inline std::string mAppStoreID;
inline std::string mAppName;
inline std::string mAppGroupID;
inline std::vector<std::string> mAppURLSchemes;
inline std::string mFeedbackFormURL = "https://orvane.com/feedback";

// Fixed for every edition.
inline const std::vector<std::string> mDynamicLinkHosts = { "orvane.com", "www.orvane.com" };
inline const std::string mSearchHost = "search";
inline const std::string mEditHost = "edit";
inline const std::string mDynamicLinkPath = "/";

// The maker's and the meme edition's web sites, which their editions share as the app link.
inline const std::string kMakerWebSiteURL = "https://orvane.com";
inline const std::string kMemeEditionWebSiteURL = "https://orvane.com/meme";

// This edition's values, which AppDelegate::setupAppConstants stores.
struct VantorEdition {
    static constexpr const char* appStoreID = "6449031562";
    static constexpr const char* appName = "Vantor";
    static constexpr const char* appGroupID = "group.com.orvane.vantor";
    static constexpr const char* bundleURLScheme = "com.orvane.vantor";
    static constexpr const char* urlScheme = "vantorphotoeditor";
    static constexpr const char* feedbackFormURL = "https://orvane.com/feedback/vantor";
};

} // namespace shell

#pragma once

#include <functional>
#include <string>
#include <variant>

#include "platform/base/Hook.h"
#include "shell/LMAssetList.h"

namespace controls {

// The web API client's asset search as the fill picker calls it: a caller-built search URL, the HTTP method
// ("GET"), whether to send the bearer token, and a completion on the main queue with success and either the
// asset list or the failure's message. The client is installed at launch; while none is a search fails at
// once with "LMAPIHelper: unavailable".
struct LMAPIHelperSeam {
    using Value = std::variant<shell::LMAssetList, std::string>;
    using Completion = std::function<void(bool success, Value)>;
    using SearchAssetList
        = base::Hook<void(const std::string& url, const std::string& method, bool withToken, Completion)>;

    static SearchAssetList& searchAssetList();
    static void search(const std::string& url, const std::string& method, bool withToken, Completion);
    // The maker web service's base URL ("scheme://host[:port]") that the search URLs start with; installed at
    // launch (empty while none is).
    using WebServiceBaseUrl = base::Installed<std::string>;
    static WebServiceBaseUrl& webServiceBaseUrl();
};

} // namespace controls

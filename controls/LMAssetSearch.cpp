/*
 * Holds one process-wide slot each for the search client and the base URL, and passes a search on
 * only when a client is installed.
 */
#include "controls/LMAssetSearch.h"

namespace controls {

LMAPIHelperSeam::SearchAssetList& LMAPIHelperSeam::searchAssetList()
{
    // Built on first use, so it can be installed at any stage of start-up.
    static SearchAssetList slot;
    return slot;
}

void LMAPIHelperSeam::search(const std::string& url, const std::string& method, bool withToken, Completion completion)
{
    auto& client = searchAssetList();
    if (!client) {
        completion(false, std::string("LMAPIHelper: unavailable"));
        return;
    }
    client(url, method, withToken, std::move(completion));
}

LMAPIHelperSeam::WebServiceBaseUrl& LMAPIHelperSeam::webServiceBaseUrl()
{
    static WebServiceBaseUrl slot;
    return slot;
}

} // namespace controls

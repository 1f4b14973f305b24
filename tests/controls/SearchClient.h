#pragma once

#include "controls/LMAssetSearch.h"
#include "platform/base/Json.h"
#include "platform/net/Session.h"

namespace controls::testing {

// Installs a small asset-search client while the registration lives: a real HTTP request (to the fake web
// service in the tests), a JSON array answer read as the asset list, anything else a failure with its text.
inline LMAPIHelperSeam::SearchAssetList::Registration installSearchClient()
{
    return LMAPIHelperSeam::searchAssetList().install(
        [](const std::string& url, const std::string& method, bool withToken, LMAPIHelperSeam::Completion completion) {
            net::Request request;
            request.url = url;
            request.method = method;
            request.timeoutSeconds = 5;
            if (withToken)
                request.headers.set("Authorization", "Bearer test-token");
            net::Session::shared().send(request, [completion](base::Expected<net::Response> answer) {
                if (!answer.hasValue()) {
                    completion(false, answer.error().message);
                    return;
                }
                auto& response = answer.value();
                auto json = base::parseJson(response.body);
                if (!response.isSuccess()) {
                    std::string message = "HTTP " + std::to_string(response.statusCode);
                    if (json && json->is_object() && json->contains("message") && (*json)["message"].is_string())
                        message = (*json)["message"].get<std::string>();
                    completion(false, message);
                    return;
                }
                if (!json || !json->is_array()) {
                    completion(false, std::string("LMAPIHelper: invalid answer"));
                    return;
                }
                auto list = shell::LMAssetList::initWithJSON(&*json);
                if (!list) {
                    completion(false, std::string("LMAPIHelper: invalid answer"));
                    return;
                }
                completion(true, *list);
            });
        });
}

} // namespace controls::testing

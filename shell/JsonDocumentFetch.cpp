#include "shell/JsonDocumentFetch.h"

#include <utility>

#include "platform/base/DispatchQueue.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Session.h"

namespace shell {

namespace {

    base::Expected<FetchedJsonDocument> read(const base::Expected<net::Response>& answer)
    {
        if (!answer.hasValue())
            return answer.error();
        const auto& response = answer.value();
        return FetchedJsonDocument { response.statusCode, base::parseJsonWithError(response.body),
            response.body.empty() };
    }

} // namespace

void fetchJsonDocument(const std::string& url, std::function<void(base::Expected<FetchedJsonDocument>)> done)
{
    auto request = net::Request::get(url);
    request.maximumResponseBytes = kMaximumJsonDocumentBytes;
    request.resourceTimeoutSeconds = kJsonDocumentTimeoutSeconds;
    // Parsed where the answer arrives; the completion goes to the main queue with the document rather than
    // staying behind in a copy, so that what it holds is released there.
    net::Session::shared().send(
        std::move(request),
        [done = std::move(done)](base::Expected<net::Response> answer) mutable {
            base::DispatchQueue::main().async([done = std::move(done), document = read(answer)]() mutable {
                if (done)
                    done(std::move(document));
            });
        },
        &base::DispatchQueue::global());
}

} // namespace shell

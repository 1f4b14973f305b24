/*
 * Shows the object's loading indicator, sends a size-limited GET and hands the answer to the
 * caller on the main queue, holding the object only weakly while the transfer runs.
 */
#include "editor/ObjectContentFetch.h"

#include "editor/LMObjectView.h"
#include "editor/LMObjectViewDelegate.h"
#include "platform/base/Url.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Session.h"
#include "shell/AppUtils.h"

void fetchObjectContent(LMObjectView& object, const std::string& address, std::size_t maxBytes,
    std::function<void(LMObjectView&, bool success, std::optional<std::string> data)> arrived)
{
    if (auto target = object.delegate().lock())
        target->objectViewShouldShowLoadingIndicator(object);
    auto url = base::Url::parse(address);
    if (!url) {
        if (auto target = object.delegate().lock())
            target->objectViewShouldHideLoadingIndicator(object);
        return;
    }
    WeakRef<ui::View> weak = object.weak_from_this();
    auto request = net::Request::get(url->absoluteString());
    request.maximumResponseBytes = maxBytes;
    net::Session::shared().send(request, [weak, arrived = std::move(arrived)](base::Expected<net::Response> answer) {
        // The weak reference is locked inside the main-queue step, so an object that goes away
        // before that step runs gets no call. The cast back holds because weak was made from an
        // LMObjectView.
        shell::AppUtils::completeOnMain(answer, [weak, arrived](bool success, std::optional<std::string> data) {
            if (auto view = weak.lock())
                arrived(static_cast<LMObjectView&>(*view), success, std::move(data));
        });
    });
}

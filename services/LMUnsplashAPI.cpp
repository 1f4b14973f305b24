/*
 * Searches stock photos, turns the answers into LMUnsplashObject records, builds the credited
 * links and reports downloads. A search runs from searchPhotos through sendServiceRequest to
 * handleSearchResponse, which receives the page number again because the last-page flag depends on
 * it. The client id travels in the Authorization header, not in the query. A record keeps the
 * photographer's link and the download address from its answer, and attributionURL and
 * trackDownload use them later.
 */
#include "services/LMUnsplashAPI.h"

#include "platform/base/Strings.h"
#include "platform/net/Request.h"
#include "platform/net/Session.h"
#include "services/ServiceRequest.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"

namespace services {

Ref<LMUnsplashObject> LMUnsplashObject::initWithJSON(const base::Json& photo)
{
    auto* urls = objectMember(&photo, "urls");
    if (!urls)
        return nullptr;
    auto object = base::makeRef<LMUnsplashObject>();
    if (auto* user = objectMember(&photo, "user")) {
        // The link is read only when a name is present, so a photo without a name has no
        // attribution link either.
        if (auto* name = textMember(user, "name")) {
            object->creatorName = *name;
            if (auto* html = textMember(objectMember(user, "links"), "html"))
                object->creatorLink = *html;
        }
    }
    object->thumbURL = urlOf(textMember(urls, "thumb"));
    object->url = urlOf(textMember(urls, "raw"));
    if (auto* location = textMember(objectMember(&photo, "links"), "download_location"))
        object->download_location = *location;
    object->width = cgFloatValue(base::member(photo, "width"));
    object->height = cgFloatValue(base::member(photo, "height"));
    return object;
}

std::optional<std::string> LMUnsplashObject::attributionURL(const std::string& source) const
{
    if (!creatorLink || creatorLink->empty())
        return std::nullopt;
    return stockPhotoAttributionLink(*creatorLink, source);
}

std::string stockPhotoAttributionLink(const std::string& link, const std::string& source)
{
    // A link that already has a query is continued with "&": one ending in "?a=1" goes on as
    // "?a=1&utm_source=...", one without a query gets "?utm_source=...".
    auto separator = link.find('?') == std::string::npos ? "?" : "&";
    return link + separator + "utm_source=" + encodeUrlPart(source) + "&utm_medium=referral&utm_campaign=api-credit";
}

std::string stockPhotoHomeAttributionLink()
{
    return stockPhotoAttributionLink(
        "https://unsplash.com/", std::string(shell::rawValue(shell::AppData::shared().appTarget)));
}

void LMUnsplashObject::trackDownload() const
{
    if (!download_location)
        return;
    auto& environment = WebServiceEnvironment::current();
    auto clientId = environment.configString(config::kUnsplashClientId);
    auto host = environment.configuredHost(config::kUnsplashApiHost);
    if (clientId.empty() || !host)
        return;
    // The address comes from an answer: the key goes only to the service's own API host.
    auto location = base::Url::parse(*download_location);
    auto apiHost = base::Url::parse(*host);
    // Scheme, host and port must all equal the configured host's, or the client id in the header
    // would go to whatever server the answer named. Both addresses must parse before they are
    // compared.
    if (!location || !apiHost || !isAcceptableServiceUrl(*download_location) || location->scheme() != apiHost->scheme()
        || location->host() != apiHost->host() || location->port() != apiHost->port())
        return;
    // With a null completion the answer is dropped unread, so a failed report goes unnoticed by
    // the caller.
    sendServiceRequest(*download_location, {}, { { "Authorization", "Client-ID " + clientId } }, nullptr);
}

void LMUnsplashAPI::searchPhotos(
    const std::string& text, std::int64_t page, std::int64_t perPage, Completion completion)
{
    auto trimmed = base::trimmingWhitespaceAndNewlines(text);
    auto& environment = WebServiceEnvironment::current();
    auto clientId = environment.configString(config::kUnsplashClientId);
    auto host = environment.configuredHost(config::kUnsplashApiHost);
    // Blank text and a missing configuration look the same to the caller: no records, no message,
    // and a last-page flag of false.
    if (clientId.empty() || trimmed.empty() || !host) {
        if (completion)
            completion(std::nullopt, false, std::nullopt);
        return;
    }
    sendServiceRequest(*host + "/search/photos",
        { { "query", trimmed }, { "page", std::to_string(page) }, { "per_page", std::to_string(perPage) },
            { "content_filter", "high" } },
        { { "Authorization", "Client-ID " + clientId } },
        [page, completion](base::Expected<base::Json> answer) { handleSearchResponse(answer, page, completion); });
}

void LMUnsplashAPI::handleSearchResponse(
    const base::Expected<base::Json>& answer, std::int64_t page, const Completion& completion)
{
    if (!completion)
        return;
    if (!answer.hasValue()) {
        completion(std::nullopt, false, answer.error().message);
        return;
    }
    const auto& value = answer.value();
    // An error answer that is valid JSON but has no "results" also arrives here, since the HTTP
    // status is not looked at; it ends as "Empty Response".
    auto* results = value.is_object() && !value.empty() ? base::member(value, "results") : nullptr;
    if (!results || !base::isArrayOfObjects(*results)) {
        completion(std::nullopt, false, std::string("Empty Response"));
        return;
    }
    // A missing or non-integer total stays 0, which makes any page from 0 up the last one, so
    // paging stops instead of running on without a known end.
    std::int64_t totalPages = 0;
    if (auto* total = base::member(value, "total_pages"); total && total->is_number_integer())
        totalPages = total->get<std::int64_t>();
    std::vector<Ref<LMUnsplashObject>> records;
    for (const auto& element : *results) {
        if (auto record = LMUnsplashObject::initWithJSON(element))
            records.push_back(std::move(record));
    }
    // Paging ends at the last page or when a page brings nothing.
    bool isLastPage = page >= totalPages || results->empty();
    completion(std::move(records), isLastPage, std::nullopt);
}

} // namespace services

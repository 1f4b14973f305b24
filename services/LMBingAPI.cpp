/*
 * Searches the web for images and turns the answer into records, using a local cache for the first
 * page. A search at offset 0 is answered from the cache when a usable row exists; otherwise a
 * request goes out and handleSearchResponse parses the answer, calls the completion and offers the
 * raw array to the cache. Both directions use the trimmed text as the key, and the cached text has
 * the same shape as the "value" array of a live answer, so one parser serves both.
 */
#include "services/LMBingAPI.h"

#include "platform/base/Strings.h"
#include "services/LMBingDB.h"
#include "services/ServiceRequest.h"
#include "services/WebServiceEnvironment.h"

namespace services {

namespace {

    // The value must already be known to be a text. An empty one gives no URL.
    std::optional<base::Url> urlOf(const base::Json& text)
    {
        if (text.get_ref<const std::string&>().empty())
            return std::nullopt;
        return base::Url::parse(text.get_ref<const std::string&>());
    }

    // Skips elements that lack either URL text, so the result can be shorter than the array: three
    // elements with one lacking "contentUrl" give two records.
    std::vector<Ref<LMBingObject>> recordsOf(const base::Json& array)
    {
        std::vector<Ref<LMBingObject>> records;
        for (const auto& element : array) {
            if (auto record = LMBingObject::initWithJSON(element))
                records.push_back(std::move(record));
        }
        return records;
    }

} // namespace

Ref<LMBingObject> LMBingObject::initWithJSON(const base::Json& element)
{
    auto* thumbnail = base::member(element, "thumbnailUrl");
    auto* content = base::member(element, "contentUrl");
    if (!thumbnail || !content || !thumbnail->is_string() || !content->is_string())
        return nullptr;
    auto object = base::makeRef<LMBingObject>();
    // Only the type was checked above, so a record can exist with one or both URLs unset.
    object->thumbURL = urlOf(*thumbnail);
    object->url = urlOf(*content);
    object->width = cgFloatValue(base::member(element, "width"));
    object->height = cgFloatValue(base::member(element, "height"));
    return object;
}

void LMBingAPI::searchImages(
    const std::string& text, bool transparentOnly, std::int64_t offset, std::int64_t count, Completion completion)
{
    auto trimmed = base::trimmingWhitespaceAndNewlines(text);
    auto& environment = WebServiceEnvironment::current();
    auto key = environment.configString(config::kBingSearchApiKey);
    auto endpoint = environment.configuredHost(config::kBingSearchEndpoint);
    // Nothing can be searched, so the completion gets no records and the end flag, but no message.
    // It runs before this function returns.
    if (key.empty() || trimmed.empty() || !endpoint) {
        if (completion)
            completion(std::nullopt, 0, true, std::nullopt);
        return;
    }
    // The row is the search text alone: transparent and ordinary searches share their first page.
    if (offset == 0) {
        auto cached = LMBingDB::shared().getResponse(trimmed);
        // An unreadable row is no failure: the search falls through to the network.
        if (cached && !cached->empty()) {
            auto parsed = base::parseJson(*cached);
            if (parsed && base::isArrayOfObjects(*parsed)) {
                auto records = recordsOf(*parsed);
                // The record count serves as the next offset. With 35 cached records the caller
                // continues at 35, which bypasses this cache branch and asks the service.
                auto size = static_cast<std::int64_t>(records.size());
                if (completion)
                    completion(std::move(records), size, false, std::nullopt);
                return;
            }
        }
    }
    QueryParameters query { { "q", trimmed }, { "offset", std::to_string(offset) }, { "count", std::to_string(count) },
        { "safeSearch", "Strict" } };
    if (transparentOnly)
        query.emplace_back("imageType", "Transparent");
    sendServiceRequest(*endpoint + "/v7.0/images/search", query, { { "Ocp-Apim-Subscription-Key", key } },
        [trimmed, completion](
            base::Expected<base::Json> answer) { handleSearchResponse(answer, trimmed, completion); });
}

// Transport failures pass on their own message, and an answer without a usable "value" array
// reports "Empty Response". Neither reaches the cache.
void LMBingAPI::handleSearchResponse(
    const base::Expected<base::Json>& answer, const std::string& trimmedText, const Completion& completion)
{
    if (!answer.hasValue()) {
        if (completion)
            completion(std::nullopt, 0, true, answer.error().message);
        return;
    }
    const auto& value = answer.value();
    auto* images = value.is_object() && !value.empty() ? base::member(value, "value") : nullptr;
    if (!images || !base::isArrayOfObjects(*images)) {
        if (completion)
            completion(std::nullopt, 0, true, std::string("Empty Response"));
        return;
    }
    auto records = recordsOf(*images);
    auto* next = base::member(value, "nextOffset");
    if (completion) {
        // A whole-number "nextOffset" means more pages may follow; without one this page is
        // reported as the last, with offset 0.
        if (next && next->is_number_integer())
            completion(std::move(records), next->get<std::int64_t>(), false, std::nullopt);
        else
            completion(std::move(records), 0, true, std::nullopt);
    }
    // Every answer is offered; the cache keeps the first one of each text.
    LMBingDB::shared().saveResponse(trimmedText, base::dumpPretty(*images));
}

} // namespace services

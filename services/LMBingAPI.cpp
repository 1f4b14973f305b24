#include "services/LMBingAPI.h"

#include "platform/base/Strings.h"
#include "services/LMBingDB.h"
#include "services/ServiceRequest.h"
#include "services/WebServiceEnvironment.h"

namespace services {

namespace {

    std::optional<base::Url> urlOf(const base::Json& text)
    {
        if (text.get_ref<const std::string&>().empty())
            return std::nullopt;
        return base::Url::parse(text.get_ref<const std::string&>());
    }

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
    object->thumbURL = urlOf(*thumbnail);
    object->url = urlOf(*content);
    object->width = cgFloatValue(base::member(element, "width"));
    object->height = cgFloatValue(base::member(element, "height"));
    return object;
}

std::string LMBingAPI::cacheKey(const std::string& trimmedText, bool transparentOnly)
{
    // A separator no search text starts with keeps the two kinds of rows apart.
    return transparentOnly ? "\x1ftransparent\x1f" + trimmedText : trimmedText;
}

void LMBingAPI::searchImages(
    const std::string& text, bool transparentOnly, std::int64_t offset, std::int64_t count, Completion completion)
{
    auto trimmed = base::trimmingWhitespaceAndNewlines(text);
    auto& environment = WebServiceEnvironment::current();
    auto key = environment.configString(config::kBingSearchApiKey);
    auto endpoint = environment.configuredHost(config::kBingSearchEndpoint);
    if (key.empty() || trimmed.empty() || !endpoint) {
        if (completion)
            completion(std::nullopt, 0, true, std::nullopt);
        return;
    }
    auto rowKey = cacheKey(trimmed, transparentOnly);
    if (offset == 0) {
        auto cached = LMBingDB::shared().getResponse(rowKey);
        if (cached && !cached->empty()) {
            auto parsed = base::parseJson(*cached);
            // An empty cached page says nothing about the search: ask the service.
            if (parsed && base::isArrayOfObjects(*parsed) && !parsed->empty()) {
                auto records = recordsOf(*parsed);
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
        [rowKey, cacheable = offset == 0, completion](
            base::Expected<base::Json> answer) { handleSearchResponse(answer, rowKey, cacheable, completion); });
}

void LMBingAPI::handleSearchResponse(
    const base::Expected<base::Json>& answer, const std::string& rowKey, bool cacheable, const Completion& completion)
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
        if (next && next->is_number_integer())
            completion(std::move(records), next->get<std::int64_t>(), false, std::nullopt);
        else
            completion(std::move(records), 0, true, std::nullopt);
    }
    // Only first pages are looked up, so only they are worth keeping.
    if (cacheable)
        LMBingDB::shared().saveResponse(rowKey, base::dumpPretty(*images));
}

} // namespace services

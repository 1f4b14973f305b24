/*
 * Fetches pages of GIFs and stickers and turns the answers into objects. Both search and
 * getTrending go through request, whose answer passes parseResponse, which hands readMediaPage the
 * "data" key and a rule for finding the next offset. Search keeps nothing, so its caller holds the
 * offset between pages. The trending lists are kept per kind, and for them the order is fixed: try
 * the cache, join a page already on its way, and only then send a request.
 */
#include "services/LMGiphyEngine.h"

#include "services/MediaServiceAnswer.h"
#include "services/WebServiceEnvironment.h"

namespace services {

// The "original" rendition supplies the address, size and MP4, and "fixed_height" the thumbnail.
// An unknown or absent type stays gif. An object can come back without an address when neither
// rendition has a "url" text.
Ref<LMGiphyObject> LMGiphyObject::initWithJSON(const base::Json& element)
{
    auto* images = objectMember(&element, "images");
    if (!images)
        return nullptr;
    auto object = base::makeRef<LMGiphyObject>();
    if (auto* type = textMember(&element, "type")) {
        if (*type == "sticker")
            object->type = LM_GIPHY_CONTENT_TYPE::sticker;
        else if (*type == "video")
            object->type = LM_GIPHY_CONTENT_TYPE::video;
    }
    if (auto* original = objectMember(images, "original"); original && textMember(original, "url")) {
        object->url = urlOf(textMember(original, "url"));
        if (auto* mp4 = textMember(original, "mp4"))
            object->mp4Url = urlOf(mp4);
        object->width = cgFloatValue(base::member(*original, "width"));
        object->height = cgFloatValue(base::member(*original, "height"));
    }
    if (auto* fixed = objectMember(images, "fixed_height"); fixed && textMember(fixed, "url")) {
        object->thumbURL = urlOf(textMember(fixed, "url"));
        // Without a usable original address the thumbnail stands in, and the size is taken from
        // the same rendition so that it fits the picture shown.
        if (!object->url) {
            object->url = object->thumbURL;
            object->width = cgFloatValue(base::member(*fixed, "width"));
            object->height = cgFloatValue(base::member(*fixed, "height"));
        }
    }
    return object;
}

LMGiphyEngine& LMGiphyEngine::shared()
{
    static LMGiphyEngine* engine = new LMGiphyEngine();
    return *engine;
}

std::string LMGiphyEngine::GIPHY_API_BASE_URL() const
{
    return WebServiceEnvironment::current().configuredHost(config::kGiphyApiHost).value_or("");
}

std::string LMGiphyEngine::GIPHY_API_UPLOAD_URL() const
{
    auto host = WebServiceEnvironment::current().configuredHost(config::kGiphyUploadUrl);
    return host ? *host + "/v1/gifs" : std::string();
}

std::string LMGiphyEngine::apiKey() const
{
    return WebServiceEnvironment::current().configString(config::kGiphyApiKey);
}

void LMGiphyEngine::request(const std::string& path, const base::Json& parameters, Completion completion)
{
    auto host = GIPHY_API_BASE_URL();
    // An empty host stays empty; joined with the path it would become "/v1/gifs/search", which no
    // longer looks like a missing host.
    requestMediaPage<LMGiphyObject, std::int64_t>(
        host.empty() ? host : host + path, "api_key", apiKey(), parameters, &parseResponse, std::move(completion));
}

void LMGiphyEngine::parseResponse(const base::Expected<base::Json>& answer, const Completion& completion)
{
    // A page without pagination, or one that holds nothing, is the end of the list.
    auto nextOffset = [](const base::Json& value) -> std::optional<std::int64_t> {
        auto* pagination = objectMember(&value, "pagination");
        auto* offset = pagination ? base::member(*pagination, "offset") : nullptr;
        auto* count = pagination ? base::member(*pagination, "count") : nullptr;
        // The next offset is the sum of both numbers: offset 40 with count 20 gives 60. A count of
        // 0 gives none, so paging cannot keep asking for the same offset.
        if (offset && count && offset->is_number_integer() && count->is_number_integer()
            && count->get<std::int64_t>() > 0)
            return offset->get<std::int64_t>() + count->get<std::int64_t>();
        return std::nullopt;
    };
    readMediaPage<LMGiphyObject, std::int64_t>(answer, "data", nextOffset, completion);
}

void LMGiphyEngine::search(
    Kind kind, const std::string& text, std::optional<std::int64_t> offset, Completion completion)
{
    auto trimmed = mediaSearchText(text, completion);
    if (!trimmed)
        return;
    base::Json parameters { { "q", *trimmed }, { "limit", pageLimit }, { "rating", "g" } };
    if (offset)
        parameters["offset"] = *offset;
    request(kind == Kind::gifs ? GIPHY_API_GIF_SEARCH : GIPHY_API_STICKER_SEARCH, parameters, std::move(completion));
}

void LMGiphyEngine::getTrendingGIFs(bool loadMore, ListCompletion completion)
{
    getTrending(Kind::gifs, loadMore, std::move(completion));
}

void LMGiphyEngine::getTrendingStickers(bool loadMore, ListCompletion completion)
{
    getTrending(Kind::stickers, loadMore, std::move(completion));
}

TrendingPages<LMGiphyObject, std::int64_t>& LMGiphyEngine::trendingOf(Kind kind)
{
    return kind == Kind::gifs ? trendingGIFs : trendingStickers;
}

void LMGiphyEngine::getTrending(Kind kind, bool loadMore, ListCompletion completion)
{
    auto& trending = trendingOf(kind);
    if (trending.answersFromCache(loadMore)) {
        if (completion)
            completion(trending.list);
        return;
    }
    // The completion is moved into the trending pages here, so it must not be used past this
    // point; the answer gets it back through takeWaiting.
    if (trending.joinPageOnItsWay(std::move(completion)))
        return;
    base::Json parameters { { "limit", pageLimit }, { "rating", "g" } };
    if (trending.next)
        parameters["offset"] = *trending.next;
    request(kind == Kind::gifs ? GIPHY_API_GIF_TRENDING : GIPHY_API_STICKER_TRENDING, parameters,
        [this, kind](Records records, std::optional<std::int64_t> nextOffset, std::optional<LMServiceError>) {
            // The error is dropped: list callers hear the list as it then stands. The captured
            // this needs the engine to outlive the request, which shared() ensures by never
            // deleting its engine.
            storeTrendingPage(std::move(records), nextOffset, trendingOf(kind).takeWaiting(), kind);
        });
}

void LMGiphyEngine::storeTrendingPage(
    Records records, std::optional<std::int64_t> nextOffset, const ListCompletion& completion, Kind kind)
{
    auto& trending = trendingOf(kind);
    trending.store(std::move(records), nextOffset);
    if (completion)
        completion(trending.list);
}

} // namespace services

#include "services/LMGiphyEngine.h"

#include "platform/base/Strings.h"
#include "services/MediaServiceAnswer.h"
#include "services/ServiceRequest.h"
#include "services/WebServiceEnvironment.h"

namespace services {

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
    return WebServiceEnvironment::current().configuredHost(config::kGiphyUploadUrl).value_or("");
}

std::string LMGiphyEngine::apiKey() const
{
    return WebServiceEnvironment::current().configString(config::kGiphyApiKey);
}

void LMGiphyEngine::request(const std::string& path, const base::Json& parameters, Completion completion)
{
    auto host = GIPHY_API_BASE_URL();
    auto key = apiKey();
    if (host.empty() || key.empty()) {
        if (completion)
            completion(std::nullopt, std::nullopt, notConfiguredError());
        return;
    }
    sendServiceRequest(host + path, mediaServiceQuery("api_key", key, parameters), {},
        [completion](base::Expected<base::Json> answer) { parseResponse(answer, completion); });
}

void LMGiphyEngine::parseResponse(const base::Expected<base::Json>& answer, const Completion& completion)
{
    if (!completion)
        return;
    if (auto error = mediaServiceAnswerError(answer)) {
        completion(std::nullopt, std::nullopt, std::move(error));
        return;
    }
    const auto& value = answer.value();
    // A page without pagination, or one that holds nothing, is the end of the list.
    std::optional<std::int64_t> next;
    if (auto* pagination = objectMember(&value, "pagination")) {
        auto* offset = base::member(*pagination, "offset");
        auto* count = base::member(*pagination, "count");
        if (offset && count && offset->is_number_integer() && count->is_number_integer()
            && count->get<std::int64_t>() > 0)
            next = offset->get<std::int64_t>() + count->get<std::int64_t>();
    }
    completion(mediaServiceRecords<LMGiphyObject>(value, "data"), next, std::nullopt);
}

void LMGiphyEngine::search(
    Kind kind, const std::string& text, std::optional<std::int64_t> offset, Completion completion)
{
    auto trimmed = base::trimmingWhitespaceAndNewlines(text);
    if (trimmed.empty()) {
        if (completion)
            completion(std::nullopt, std::nullopt, std::nullopt);
        return;
    }
    base::Json parameters { { "q", trimmed }, { "limit", pageLimit }, { "rating", "g" } };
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

void LMGiphyEngine::getTrending(Kind kind, bool loadMore, ListCompletion completion)
{
    auto& list = kind == Kind::gifs ? trendingGIFList : trendingStickerList;
    auto& next = kind == Kind::gifs ? nextGIFOffset : nextStickerOffset;
    auto finishWithList = [&] {
        if (completion)
            completion(list);
    };
    if (!loadMore) {
        if (!list.empty())
            return finishWithList();
        next.reset();
    } else if (!next && !list.empty()) {
        return finishWithList();
    }
    base::Json parameters { { "limit", pageLimit }, { "rating", "g" } };
    if (next)
        parameters["offset"] = *next;
    request(kind == Kind::gifs ? GIPHY_API_GIF_TRENDING : GIPHY_API_STICKER_TRENDING, parameters,
        [this, kind, completion](Records records, std::optional<std::int64_t> nextOffset,
            std::optional<LMServiceError>) { storeTrendingPage(std::move(records), nextOffset, completion, kind); });
}

void LMGiphyEngine::storeTrendingPage(
    Records records, std::optional<std::int64_t> nextOffset, const ListCompletion& completion, Kind kind)
{
    auto& list = kind == Kind::gifs ? trendingGIFList : trendingStickerList;
    auto& next = kind == Kind::gifs ? nextGIFOffset : nextStickerOffset;
    if (records) {
        next = nextOffset;
        list.insert(list.end(), records->begin(), records->end());
    }
    if (completion)
        completion(list);
}

} // namespace services

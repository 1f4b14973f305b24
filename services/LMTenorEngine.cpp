/*
 * Turns GIF searches and trending asks into GET requests, and their JSON answers into
 * LMTenorObject records. Both paths go out through request, which adds the key, and come back
 * through parseResponse, which reads "results" and the "next" position. A search hands its page
 * straight to the caller. A trending ask consults the shared TrendingPages first: it is answered
 * from the kept list, joins a page already asked for, or sends a request whose records are stored
 * before the waiting callers hear the whole list.
 */
#include "services/LMTenorEngine.h"

#include "services/MediaServiceAnswer.h"
#include "services/WebServiceEnvironment.h"

namespace services {

namespace {

    std::optional<base::Url> urlMember(const base::Json* format)
    {
        return urlOf(textMember(format, "url"));
    }

} // namespace

Ref<LMTenorObject> LMTenorObject::initWithJSON(const base::Json& result)
{
    // Accepts both shapes of "media": an object is used as it is, and of an array only the first
    // element counts.
    auto* media = base::member(result, "media");
    const base::Json* mediaObject = nullptr;
    if (media && media->is_object())
        mediaObject = media;
    else if (media && media->is_array() && !media->empty() && (*media)[0].is_object())
        mediaObject = &(*media)[0];
    if (!mediaObject)
        return nullptr;
    auto* tinygif = objectMember(mediaObject, "tinygif");
    auto* mp4 = objectMember(mediaObject, "mp4");
    if (!tinygif || !mp4)
        return nullptr;
    auto object = base::makeRef<LMTenorObject>();
    // A missing "mediumgif" does not reject the record; gifUrl then stays empty, so readers must
    // check it.
    object->gifUrl = urlMember(objectMember(mediaObject, "mediumgif"));
    object->thumbGIFUrl = urlMember(tinygif);
    object->mp4Url = urlMember(mp4);
    // The size is that of the thumbnail, not of the medium GIF: dims [220, 164] gives 220 by 164,
    // while a missing or shorter array leaves 0 by 0.
    if (auto* dims = base::member(*tinygif, "dims"); dims && dims->is_array() && dims->size() >= 2) {
        object->width = cgFloatValue(&(*dims)[0]);
        object->height = cgFloatValue(&(*dims)[1]);
    }
    return object;
}

LMTenorEngine& LMTenorEngine::shared()
{
    // Never deleted, so the this captured by a trending request stays valid however late the
    // answer comes.
    static LMTenorEngine* engine = new LMTenorEngine();
    return *engine;
}

std::string LMTenorEngine::endpoint(std::string_view path) const
{
    auto host = WebServiceEnvironment::current().configuredHost(config::kTenorApiHost);
    return host ? *host + std::string(path) : std::string();
}

std::string LMTenorEngine::TENOR_API_Anonymous_ID_URL() const
{
    return endpoint("/v1/anonid");
}

std::string LMTenorEngine::TENOR_API_SEARCH_URL() const
{
    return endpoint("/v1/search");
}

std::string LMTenorEngine::TENOR_API_TRENDING_URL() const
{
    return endpoint("/v1/trending");
}

std::string LMTenorEngine::apiKey() const
{
    return WebServiceEnvironment::current().configString(config::kTenorApiKey);
}

void LMTenorEngine::request(const std::string& url, const base::Json& parameters, Completion completion)
{
    requestMediaPage<LMTenorObject, std::string>(
        url, "key", apiKey(), parameters, &parseResponse, std::move(completion));
}

void LMTenorEngine::parseResponse(const base::Expected<base::Json>& answer, const Completion& completion)
{
    // No "next", or an empty one, ends the list.
    auto nextPosition = [](const base::Json& value) -> std::optional<std::string> {
        if (auto* text = textMember(&value, "next"); text && !text->empty())
            return *text;
        return std::nullopt;
    };
    readMediaPage<LMTenorObject, std::string>(answer, "results", nextPosition, completion);
}

void LMTenorEngine::searchGIFs(
    const std::string& text, const std::optional<std::string>& position, Completion completion)
{
    auto trimmed = mediaSearchText(text, completion);
    if (!trimmed)
        return;
    base::Json parameters { { "q", *trimmed }, { "limit", pageLimit }, { "contentfilter", "medium" } };
    if (position)
        parameters["pos"] = *position;
    request(TENOR_API_SEARCH_URL(), parameters, std::move(completion));
}

void LMTenorEngine::getTrendingGIFs(bool loadMore, ListCompletion completion)
{
    if (trending.answersFromCache(loadMore)) {
        if (completion)
            completion(trending.list);
        return;
    }
    // The completion is moved into the waiting list even when this call goes on to send the page,
    // so from here on it is reached only through takeWaiting.
    if (trending.joinPageOnItsWay(std::move(completion)))
        return;
    base::Json parameters { { "contentfilter", "medium" }, { "limit", pageLimit } };
    if (trending.next)
        parameters["pos"] = *trending.next;
    request(TENOR_API_TRENDING_URL(), parameters,
        [this](Records records, std::optional<std::string> next, std::optional<LMServiceError>) {
            // The error is dropped here: without records store changes nothing, so the callers
            // hear the list as it was and a later ask repeats the same position.
            storeTrendingPage(std::move(records), std::move(next), trending.takeWaiting());
        });
}

void LMTenorEngine::storeTrendingPage(
    Records records, std::optional<std::string> next, const ListCompletion& completion)
{
    trending.store(std::move(records), std::move(next));
    if (completion)
        completion(trending.list);
}

} // namespace services

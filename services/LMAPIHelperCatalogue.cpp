/*
 * Asks the web API for catalogue content (featured categories, suggestions, styles, tag queries,
 * asset searches) and for generated pictures, and turns the answers into lists or images. Many
 * operations first check that the service can be reached and show the offline alert if not; then
 * they build an address from apiURL and an encoded part and go through requestJSON or request. The
 * callbacks given to requestJSON ignore its success flag and judge the value itself. Featured
 * asset categories and text templates reach the caller through AppData, AI suggestions and styles
 * through LMOpenAIEngine, which are handed the completion together with the result.
 */
#include "services/LMAPIHelper.h"

#include "platform/base/DispatchQueue.h"
#include "platform/base/Strings.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Session.h"
#include "services/WaitedRequest.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AppData.h"

namespace services {

namespace {

    // False, once the user has been told, when there is no network.
    bool onlineOrAlert()
    {
        auto& environment = WebServiceEnvironment::current();
        if (environment.reachesService(config::kApiBaseUrl))
            return true;
        environment.presentOfflineAlert();
        return false;
    }

    // Downloaded AI pictures are decoded only up to this size.
    constexpr std::size_t kMaximumImageBytes = 64 * 1024 * 1024;

    // An empty address stays empty, so that requestJSON refuses it; with "?app=" appended it would
    // no longer be recognised as missing. An empty app adds no query.
    std::string withApp(std::string_view path, const std::string& app)
    {
        auto url = LMAPIHelper::apiURL(path);
        if (!url.empty() && !app.empty())
            url += "?app=" + encodeUrlPart(app);
        return url;
    }

    // Success and failure both end in storeCategoryList, which gets the completion along with the
    // result, so nothing here calls the completion directly.
    void featuredCategories(std::string_view path, const std::string& app, shell::AppData::CategoryListField field,
        LMAPIHelper::CategoryListCompletion completion)
    {
        auto& environment = WebServiceEnvironment::current();
        auto& appData = environment.app();
        if (!environment.reachesService(config::kApiBaseUrl)) {
            environment.presentOfflineAlert();
            appData.storeCategoryList(false, std::nullopt, field, completion);
            return;
        }
        // Capturing the reference by value would copy the whole AppData, so the callback holds a
        // plain pointer; the AppData has to outlive the request.
        auto* app_ = &appData;
        LMAPIHelper::requestJSON(withApp(path, app), "GET", std::nullopt, true, LMParameterEncoding::URL,
            [app_, field, completion](bool, const base::Json& value) {
                // Only a value that is no array counts as failure: an empty array is stored as a
                // successful, empty list.
                auto list = LMAPIHelper::parseCategoryList<shell::LMAssetCategory>(value);
                app_->storeCategoryList(list.has_value(), list, field, completion);
            });
    }

    // The word goes into the path without encoding, so it has to be fit for an address already;
    // the callers here pass fixed words. There is no reachability check and no offline alert on
    // this path.
    void captions(std::string_view word, LMAPIHelper::CaptionsCompletion completion)
    {
        LMAPIHelper::requestJSON(LMAPIHelper::apiURL(std::string("/apiv2/lumettoTemplate/search/") + std::string(word)),
            "GET", std::nullopt, false, LMParameterEncoding::URL, [completion](bool, const base::Json& value) {
                auto list = shell::LMTemplateList::initWithJSON(&value);
                if (!completion)
                    return;
                if (list)
                    completion(list->captions());
                else
                    completion(std::nullopt);
            });
    }

    void projectTag(const std::string& key, const char* tagOnly, LMAPIHelper::JSONCompletion completion)
    {
        // "??" on purpose: the service reads a query string that itself begins with "?".
        auto url = LMAPIHelper::apiURL("/apiv2/projectTag/query/");
        if (!url.empty())
            url += encodeUrlPart(key) + "??tagOnly=" + tagOnly;
        LMAPIHelper::requestJSON(url, "GET", std::nullopt, false, LMParameterEncoding::URL, std::move(completion));
    }

    // An answer that is no object, is empty or has no "projects" member gives nothing, so a
    // failure's text ends up here as a missing list.
    std::optional<shell::LMTemplateList> projectsOf(const base::Json& value)
    {
        if (!value.is_object() || value.empty())
            return std::nullopt;
        auto* projects = base::member(value, "projects");
        if (!projects)
            return std::nullopt;
        return shell::LMTemplateList::initWithJSON(projects);
    }

} // namespace

void LMAPIHelper::getFeaturedBackgrounds(const std::string& app, CategoryListCompletion completion)
{
    featuredCategories("/apiv2/lumettoAsset/featuredBackground", app, shell::AppData::CategoryListField::Background,
        std::move(completion));
}

void LMAPIHelper::getFeaturedAssets(const std::string& app, CategoryListCompletion completion)
{
    featuredCategories(
        "/apiv2/lumettoAsset/featured", app, shell::AppData::CategoryListField::Graphic, std::move(completion));
}

void LMAPIHelper::getFeaturedTemplates(const std::string& app,
    std::function<void(bool, const std::vector<shell::LMTemplateCategory>&, const base::Json&)> completion)
{
    // Offline, the completion runs inside the call, before this method returns, with "Error" as
    // the failure value.
    if (!onlineOrAlert()) {
        if (completion)
            completion(false, {}, base::Json("Error"));
        return;
    }
    requestJSON(withApp("/apiv2/lumettoTemplate/featured", app), "GET", std::nullopt, true, LMParameterEncoding::URL,
        [completion](bool, const base::Json& value) {
            auto list = parseCategoryList<shell::LMTemplateCategory>(value);
            if (!completion)
                return;
            // On failure the caller gets the value that arrived in place of an array, which may be
            // the frame's own error text.
            if (list)
                completion(true, *list, base::Json());
            else
                completion(false, {}, value);
        });
}

void LMAPIHelper::getImageSuggestions(CaptionsCompletion completion)
{
    captions("imagesuggestion", std::move(completion));
}

void LMAPIHelper::getStickerSuggestions(CaptionsCompletion completion)
{
    captions("stickersuggestion", std::move(completion));
}

void LMAPIHelper::getAISuggestions(LMAICreateMode mode, std::function<void(const std::vector<std::string>&)> completion)
{
    // Every mode other than emoji and app_icon shares the general word.
    const char* word = mode == LMAICreateMode::emoji ? "aiemojisuggestion"
        : mode == LMAICreateMode::app_icon           ? "aiappiconsuggestion"
                                                     : "aisuggestion";
    // The list may be missing while the caller's completion takes a plain vector, so
    // cacheSuggestions receives both and stands between them.
    captions(word, [completion](std::optional<std::vector<std::string>> list) {
        LMOpenAIEngine::cacheSuggestions(list, completion);
    });
}

// The tag is encoded but not passed through searchKey, so its case and blanks are kept, both in
// the request and in what cacheStyles is given.
void LMAPIHelper::getAIStyles(const std::string& styleTag, TemplateListCompletion completion)
{
    requestJSON(apiURL("/apiv2/lumettoTemplate/search/") + encodeUrlPart(styleTag), "GET", std::nullopt, false,
        LMParameterEncoding::URL, [styleTag, completion](bool, const base::Json& value) {
            LMOpenAIEngine::cacheStyles(shell::LMTemplateList::initWithJSON(&value), styleTag, completion);
        });
}

// Runs two requests under one wait: the first answer names the picture, the second fetches it.
// Each way out of the callbacks goes through finish, which ends the wait before the completion
// sees the image or null.
void LMAPIHelper::requestImage(const std::string& url, const std::string& method,
    const std::optional<base::Json>& parameters, bool withToken, ImageAnswerLimits limits,
    std::function<void(Ref<gfx::Image>)> completion)
{
    auto wait = WaitedRequest::start(limits.deadlineSeconds);
    auto finish = [completion, wait](Ref<gfx::Image> image) {
        wait->finish();
        if (completion)
            completion(std::move(image));
    };
    auto ask = requestJSON(url, method, parameters, withToken, LMParameterEncoding::JSON,
        [finish, wait, maximumPixels = limits.maximumPixels](bool, const base::Json& value) {
            auto* src = value.is_object() && !value.empty() ? base::member(value, "src") : nullptr;
            // The wait may have been cancelled while the first answer was on its way, in which
            // case the download is not started. The other tests demand a non-empty string that is
            // an acceptable address.
            if (wait->isCancelled() || !src || !src->is_string() || src->get_ref<const std::string&>().empty()
                || !isAcceptableServiceUrl(src->get_ref<const std::string&>())) {
                finish(nullptr);
                return;
            }
            // The address comes out of the answer, not from the configured base, and this request
            // is given no bearer token here, whatever withToken says.
            auto download = net::Request::get(src->get<std::string>());
            download.maximumResponseBytes = kMaximumImageBytes;
            // The wait now watches the download, as the first request is already answered.
            wait->watch(WebServiceEnvironment::current().httpSession().send(
                std::move(download), [finish, maximumPixels](base::Expected<net::Response> answer) mutable {
                    // An error page is no picture, even when its bytes would decode.
                    if (!answer.hasValue() || !answer.value().isSuccess() || answer.value().body.empty()) {
                        finish(nullptr);
                        return;
                    }
                    // The bytes are shared so that copying the closure does not copy a body of up
                    // to 64 MiB.
                    auto bytes = std::make_shared<std::string>(std::move(answer.value().body));
                    // The completion travels with the work, so that it is released on the main thread.
                    base::DispatchQueue::global().async([bytes, maximumPixels, finish = std::move(finish)]() mutable {
                        // The byte limit above bounds only the compressed file; the pixel limit
                        // bounds what it may unpack to, since a small file can describe a very
                        // large picture.
                        auto image = gfx::decodeImage(
                            std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), 1,
                            maximumPixels);
                        Ref<gfx::Image> decoded = image.hasValue() ? image.value() : nullptr;
                        // Back to the main queue, because finish touches the wait and runs the
                        // caller's completion. A picture that failed to decode travels as null.
                        base::DispatchQueue::main().async(
                            [decoded = std::move(decoded), finish = std::move(finish)] { finish(decoded); });
                    });
                }));
        });
    // A null task means the address was refused and finish has already run. Otherwise the answer
    // is still to come through the main queue, so on the main thread this watch is set before the
    // callback sets the one for the download.
    if (ask)
        wait->watch(ask);
}

void LMAPIHelper::queryProjectTag(const std::string& tag, TemplateListCompletion completion)
{
    if (!onlineOrAlert()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    // " Cats " asks for "cats"; a tag of blanks alone becomes empty and is answered with no list,
    // without a request.
    auto key = searchKey(tag);
    if (key.empty()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    projectTag(key, "0", [completion](bool, const base::Json& value) {
        if (completion)
            completion(projectsOf(value));
    });
}

// Asks the same query as queryProjectTag, but every outcome, offline and blank tag included, goes
// through storeTextTemplateList, so AppData also learns of a missing list.
void LMAPIHelper::loadTextTemplates(const std::string& tag, TemplateListCompletion completion)
{
    auto& environment = WebServiceEnvironment::current();
    auto* appData = &environment.app();
    if (!environment.reachesService(config::kApiBaseUrl)) {
        environment.presentOfflineAlert();
        appData->storeTextTemplateList(std::nullopt, completion);
        return;
    }
    auto key = searchKey(tag);
    if (key.empty()) {
        appData->storeTextTemplateList(std::nullopt, completion);
        return;
    }
    projectTag(key, "0", [appData, completion](bool, const base::Json& value) {
        appData->storeTextTemplateList(projectsOf(value), completion);
    });
}

// Offline or with a blank tag the method returns without calling the completion, so a caller must
// not wait for it.
void LMAPIHelper::queryProjectTagOnly(const std::string& tag, JSONCompletion completion)
{
    if (!onlineOrAlert())
        return;
    auto key = searchKey(tag);
    if (key.empty())
        return;
    projectTag(key, "1", [completion](bool, const base::Json& value) {
        if (!completion)
            return;
        // The "tags" member is passed on whatever its type, so the caller has to check that it is
        // a list. Without the member the whole value goes out as the failure.
        auto* tags = value.is_object() && !value.empty() ? base::member(value, "tags") : nullptr;
        if (tags)
            completion(true, *tags);
        else
            completion(false, value);
    });
}

void LMAPIHelper::searchAssets(
    const std::string& text, std::function<void(const std::optional<shell::LMAssetList>&, bool)> completion)
{
    if (!onlineOrAlert()) {
        if (completion)
            completion(std::nullopt, true);
        return;
    }
    // Unlike the tag queries, the text keeps its case and is only trimmed. Blank text gives no
    // list with the offline flag false, which tells it apart from the offline case.
    auto trimmed = base::trimmingWhitespaceAndNewlines(text);
    if (trimmed.empty()) {
        if (completion)
            completion(std::nullopt, false);
        return;
    }
    auto url = apiURL("/apiv2/lumettoAsset/search/");
    if (!url.empty())
        url += encodeUrlPart(trimmed);
    requestJSON(url, "GET", std::nullopt, true, LMParameterEncoding::URL, [completion](bool, const base::Json& value) {
        if (completion)
            completion(shell::LMAssetList::initWithJSON(&value), false);
    });
}

void LMAPIHelper::searchAssetTags(const std::string& tag, JSONCompletion completion)
{
    if (!onlineOrAlert())
        return;
    auto key = searchKey(tag);
    if (key.empty())
        return;
    auto url = apiURL("/apiv2/lumettoAsset/searchTag/");
    if (!url.empty())
        url += encodeUrlPart(key);
    // Success here means the answer is an array of strings, as request decides by the result type.
    // As in queryProjectTagOnly, an offline or blank call ends without a completion.
    request(url, "GET", std::nullopt, true, LMParameterEncoding::URL, LMResultType::StringArray, std::move(completion));
}

void LMAPIHelper::searchAssetList(const std::string& url, const std::string& method,
    const std::optional<base::Json>& parameters, bool withToken, LMParameterEncoding encoding,
    std::function<void(bool, const std::optional<shell::LMAssetList>&)> completion)
{
    requestJSON(url, method, parameters, withToken, encoding, [completion](bool, const base::Json& value) {
        // As the flag is fixed, a missing list is the caller's only sign of failure.
        if (completion)
            completion(true, shell::LMAssetList::initWithJSON(&value));
    });
}

} // namespace services

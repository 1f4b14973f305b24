/*
 * Searches images through the web service and turns the hits into objects. The search refuses
 * blank text and an unreachable service before it builds the address, then passes the answer to
 * handleSearchResponse. The completion can tell two cases apart: nothing means the search was not
 * made, while an empty list also covers a failed request or an unusable answer.
 */
#include "services/LMPixabayObject.h"

#include "platform/base/Strings.h"
#include "services/LMAPIHelper.h"
#include "services/ServiceRequest.h"
#include "services/WebServiceEnvironment.h"

namespace services {

Ref<LMPixabayObject> LMPixabayObject::initWithJSON(const base::Json& image)
{
    auto* preview = textMember(&image, "previewURL");
    auto* full = textMember(&image, "fullHDURL");
    if (!preview || !full)
        return nullptr;
    auto object = base::makeRef<LMPixabayObject>();
    object->thumbURL = urlOf(preview);
    object->url = urlOf(full);
    // The size is that of the preview, though url points at the full picture, so width and height
    // are not the pixel size of url.
    object->width = cgFloatValue(base::member(image, "previewWidth"));
    object->height = cgFloatValue(base::member(image, "previewHeight"));
    if (auto* user = textMember(&image, "user"))
        object->creatorName = *user;
    return object;
}

void LMPixabayObject::search(const std::string& text, Completion completion)
{
    auto trimmed = base::trimmingWhitespaceAndNewlines(text);
    if (trimmed.empty()) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    auto& environment = WebServiceEnvironment::current();
    if (!environment.reachesService(config::kApiBaseUrl)) {
        environment.presentOfflineAlert();
        if (completion)
            completion(std::nullopt);
        return;
    }
    auto url = LMAPIHelper::apiURL("/pixabay/search?q=");
    if (url.empty()) {
        if (completion)
            completion(std::vector<Ref<LMPixabayObject>> {});
        return;
    }
    // Only the trimmed text is encoded; the address already holds the "?q=" part, whose signs must
    // stay as they are.
    LMAPIHelper::requestJSON(url + encodeUrlPart(trimmed), "GET", std::nullopt, false, LMParameterEncoding::URL,
        [completion](bool success, const base::Json& value) { handleSearchResponse(success, value, completion); });
}

void LMPixabayObject::handleSearchResponse(bool success, const base::Json& value, const Completion& completion)
{
    if (!completion)
        return;
    std::vector<Ref<LMPixabayObject>> records;
    auto* hits = success && value.is_object() && !value.empty() ? base::member(value, "hits") : nullptr;
    if (hits && base::isArrayOfObjects(*hits) && !hits->empty()) {
        for (const auto& element : *hits) {
            // A hit without both addresses is skipped, so the list may be shorter than "hits".
            if (auto record = LMPixabayObject::initWithJSON(element))
                records.push_back(std::move(record));
        }
    }
    completion(std::move(records));
}

} // namespace services

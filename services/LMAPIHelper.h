#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/net/Forward.h"
#include "services/LMOpenAIEngine.h"
#include "shell/LMAssetCategory.h"
#include "shell/LMAssetList.h"
#include "shell/LMTemplateCategory.h"
#include "shell/LMTemplateList.h"
#include "shell/LegacyTokenExchange.h"

namespace services {

struct WebServiceEnvironment;

enum class LMParameterEncoding {
    // A query for GET, a form body otherwise.
    URL,
    JSON,
};

// What LMAPIHelper::request expects the answer to be.
enum class LMResultType {
    JSONArray,
    StringArray,
    Dictionary,
};

// An animated picture as the GIF views hold it: the file's bytes and its first frame.
struct LMAnimatedImage {
    std::optional<std::string> gifData;
    Ref<gfx::Image> posterImage;
};
// A still image, an animated one, or something else (refused).
using LMUploadImage = std::variant<std::monostate, Ref<gfx::Image>, LMAnimatedImage>;

// The answer handler of the sign-in screen: the answer value and the alert texts it shows when the answer
// carries no token (none: only end the wait, an alert was shown already).
using LMAuthResponseHandler = std::function<void(
    const base::Json& answer, std::optional<std::string> failureTitle, std::optional<std::string> failureMessage)>;

// The client of the maker's web API: every request goes through one frame (encoded address, optional
// bearer token, 30-second time-outs, answers of limited size read as JSON off the main thread whatever the
// status, one answer handler), and the operations turn answers into records. No state; completions run on the main
// queue except where noted. Main thread, except the asset upload's first steps, which run on the caller's thread.
class LMAPIHelper {
public:
    LMAPIHelper() = delete;

    using JSONCompletion = std::function<void(bool success, const base::Json& value)>;
    using ValueCompletion = std::function<void(bool success, std::optional<std::string> value)>;

    static constexpr const char* kInvalidURL = "LMAPIHelper: Invalid URL";

    // The configured base address followed by the path; "" when no usable base address is configured,
    // which the frame refuses as an invalid URL.
    static std::string apiURL(std::string_view path);
    static std::string apiURL(const WebServiceEnvironment&, std::string_view path);

    // Frame. Without an environment, WebServiceEnvironment::current(). Answers the request under way (null
    // when it was refused before sending), for a caller that may end it.
    static Ref<net::DataTask> requestJSON(const WebServiceEnvironment&, const std::string& url,
        const std::string& method, const std::optional<base::Json>& parameters, bool withToken, LMParameterEncoding,
        JSONCompletion);
    static Ref<net::DataTask> requestJSON(const std::string& url, const std::string& method,
        const std::optional<base::Json>& parameters, bool withToken, LMParameterEncoding, JSONCompletion);
    static void request(const std::string& url, const std::string& method, const std::optional<base::Json>& parameters,
        bool withToken, LMParameterEncoding, LMResultType, JSONCompletion);
    // The common answer handler: calls the completion exactly once with (success, value), the value being the
    // failure's description when there is no success. It parses the body, so the frame runs it on the answer
    // queue, not the main thread, and moves only the value on.
    static void handleJSONResponse(const base::Expected<net::Response>&, const JSONCompletion&);
    // The category-list adapter: nothing when the value is no array; otherwise the records that could be
    // made of its non-empty objects, in the answer's order.
    template<typename Category> static std::optional<std::vector<Category>> parseCategoryList(const base::Json& value)
    {
        if (!value.is_array())
            return std::nullopt;
        std::vector<Category> list;
        for (const auto& element : value) {
            if (!element.is_object() || element.empty())
                continue;
            if (auto record = Category::initWithJSON(element))
                list.push_back(std::move(*record));
        }
        return list;
    }
    static bool matchesResultType(const base::Json&, LMResultType);

    // Content catalogue.
    using CategoryListCompletion = std::function<void(const std::vector<shell::LMAssetCategory>&)>;
    static void getFeaturedBackgrounds(const std::string& app, CategoryListCompletion);
    static void getFeaturedAssets(const std::string& app, CategoryListCompletion);
    // (true, categories) or (false, no categories, the failure value).
    static void getFeaturedTemplates(const std::string& app,
        std::function<void(bool, const std::vector<shell::LMTemplateCategory>&, const base::Json& failure)>);
    using CaptionsCompletion = std::function<void(std::optional<std::vector<std::string>>)>;
    static void getImageSuggestions(CaptionsCompletion);
    static void getStickerSuggestions(CaptionsCompletion);
    static void getAISuggestions(LMAICreateMode, std::function<void(const std::vector<std::string>&)>);
    using TemplateListCompletion = std::function<void(const std::optional<shell::LMTemplateList>&)>;
    static void getAIStyles(const std::string& styleTag, TemplateListCompletion);
    // What an image request may cost: the picture's pixels (checked from its header before it is decoded, off
    // the main thread), and the whole exchange's time on the main run loop's clock (both requests; the HUD's
    // Cancel ends it sooner).
    struct ImageAnswerLimits {
        std::int64_t maximumPixels { 0 };
        double deadlineSeconds { 0 };
    };
    // A JSON request whose answer names a picture by "src", then the download of that picture; null to the
    // completion on any failure.
    static void requestImage(const std::string& url, const std::string& method,
        const std::optional<base::Json>& parameters, bool withToken, ImageAnswerLimits,
        std::function<void(Ref<gfx::Image>)>);
    static void queryProjectTag(const std::string& tag, TemplateListCompletion);
    static void loadTextTemplates(const std::string& tag, TemplateListCompletion);
    static void queryProjectTagOnly(const std::string& tag, JSONCompletion);
    // The list, nothing, or (offline) the "Error" flag set.
    static void searchAssets(
        const std::string& text, std::function<void(const std::optional<shell::LMAssetList>&, bool offlineError)>);
    static void searchAssetTags(const std::string& tag, JSONCompletion);
    // Sent as the caller built it (variable parts encoded with encodeUrlPart); always reports true.
    static void searchAssetList(const std::string& url, const std::string& method,
        const std::optional<base::Json>& parameters, bool withToken, LMParameterEncoding,
        std::function<void(bool, const std::optional<shell::LMAssetList>&)>);
    // The key of the tag queries: lower-cased, then trimmed.
    static std::string searchKey(const std::string& tag);

    // Project asset upload.
    static void uploadProjectAsset(const LMUploadImage&, const std::string& accountID, ValueCompletion);
    static void uploadProjectAssetThumbnail(const std::string& digest, const Ref<gfx::Image>& picture,
        const std::string& accountID, std::shared_ptr<const std::string> bytes, ValueCompletion);
    static void uploadToBucket(const std::string& bucketURL, std::shared_ptr<const std::string> fileData,
        const std::string& contentType, const base::Json& policyAnswer, int successStatus, ValueCompletion);
    static base::Json makeThumbnailRecord(const Ref<gfx::Image>& thumbnail, const std::string& thumbnailName);
    static base::Json makeAssetRecord(const base::Json& thumbnailRecord, const std::string& digest,
        const Ref<gfx::Image>& picture, std::size_t byteCount);
    static void registerProjectAsset(bool success, const base::Json& record, ValueCompletion);
    static std::string policyDateString(double seconds);
    static base::Json policyDocument(const std::string& bucket, const std::string& contentType, const std::string& key);
    // The picture redrawn 480 pixels wide, aspect kept, at scale 1; null when it cannot be drawn.
    static Ref<gfx::Image> thumbnail480(const Ref<gfx::Image>& picture);
    // "<storage endpoint>/<bucket>"; "" when either is not configured.
    static std::string bucketURL(std::string_view bucketKey);
    static constexpr std::size_t kMultipartMemoryThreshold = 10'000'000;

    // Project post and thumbnail.
    static void postProject(const base::Json& body, JSONCompletion);
    static void uploadProjectThumbnail(
        const std::string& projectId, std::shared_ptr<const std::string> jpegData, ValueCompletion);

    // Sign-in tokens.
    static void exchangeLegacyToken(const std::optional<std::string>& legacyToken, std::function<void(bool)>);
    static void exchangeLegacyToken(
        const WebServiceEnvironment&, const std::optional<std::string>& legacyToken, std::function<void(bool)>);
    // Makes the shell's legacy-token exchange send through exchangeLegacyToken while the registration
    // lives. Called at launch.
    static shell::LegacyTokenExchange::Sender::Registration installLegacyTokenSender();
    static void signInWithApple(const std::optional<std::string>& appleToken, const std::optional<std::string>& name,
        const std::optional<std::string>& email, LMAuthResponseHandler);
    // What the sign-in screen does with an answer: stores the first element's non-empty "access_token".
    static bool storeAuthResponse(const base::Json& answer);
};

} // namespace services

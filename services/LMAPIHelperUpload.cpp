/*
 * Uploads pictures to bucket storage in steps that each start from the previous answer. For a
 * project asset, the service first signs a policy, the original bytes go to the images bucket, a
 * JPEG thumbnail is drawn on a background queue and sent the same way to the thumbnails bucket,
 * and finally a record joining both is registered. A failed step ends the chain by calling the
 * completion with false, so nothing is registered unless both uploads succeeded. The MD5 digest of
 * the original bytes ties the steps together, as it names both files and the record. Project
 * thumbnails use a shorter path with a policy fetched by project id.
 */
#include "services/LMAPIHelper.h"

#include <array>
#include <chrono>
#include <ctime>

#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/base/Strings.h"
#include "platform/base/Uuid.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/MultipartForm.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"
#include "platform/net/Session.h"
#include "services/LMDigest.h"
#include "services/ServiceRequest.h"
#include "services/WebServiceEnvironment.h"

namespace services {

namespace {

    // Lifetime of an upload policy: the form has to reach the storage within five minutes of the
    // policy document being built.
    constexpr double kPolicySeconds = 300;
    constexpr double kThumbnailWidth = 480;
    constexpr double kJpegQuality = 0.8;

    std::string asString(const std::vector<std::uint8_t>& bytes)
    {
        return std::string(bytes.begin(), bytes.end());
    }

} // namespace

// Gives endpoint, slash and encoded bucket name, or an empty text when either setting is missing.
// uploadToBucket turns that empty text into its invalid URL failure.
std::string LMAPIHelper::bucketURL(std::string_view bucketKey)
{
    auto& environment = WebServiceEnvironment::current();
    auto endpoint = environment.configuredHost(config::kStorageEndpoint);
    auto bucket = environment.configString(bucketKey);
    if (!endpoint || bucket.empty())
        return {};
    return *endpoint + "/" + encodeUrlPart(bucket);
}

// Formats the moment the given number of seconds from now as UTC with milliseconds, the form the
// policy's expiration uses.
std::string LMAPIHelper::policyDateString(double seconds)
{
    // The cast brings fractional seconds to the clock's own tick type, so the sum stays an
    // ordinary system clock time.
    auto now = std::chrono::system_clock::now()
        + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
    auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // Whole seconds feed the calendar fields and the remainder becomes the fraction: 1500 ms
    // splits into 1 and 500, printed as "01.500Z".
    std::time_t whole = static_cast<std::time_t>(milliseconds / 1000);
    std::tm utc {};
    gmtime_r(&whole, &utc);
    // The tm structure counts years from 1900 and months from 0, hence the two corrections.
    return base::formatted("%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
        utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(milliseconds % 1000));
}

// Builds the conditions the service is asked to sign. The acl, content type, status and storage
// class must agree with the form fields uploadToBucket sends, because the storage checks the form
// against the signed policy. Change both places together.
base::Json LMAPIHelper::policyDocument(
    const std::string& bucket, const std::string& contentType, const std::string& key)
{
    return base::Json {
        { "conditions",
            base::Json::array({ { { "acl", "public-read" } }, { { "bucket", bucket } },
                { { "Content-Type", contentType } }, { { "success_action_status", "200" } },
                { { "x-amz-storage-class", "REDUCED_REDUNDANCY" } }, { { "key", key } } }) },
        { "expiration", policyDateString(kPolicySeconds) },
    };
}

// Scales to a width of exactly 480 and keeps the proportions: 960x600 becomes 480x300, and a small
// 240x100 is enlarged to 480x200. Null means there was no picture, no usable size or no bitmap.
Ref<gfx::Image> LMAPIHelper::thumbnail480(const Ref<gfx::Image>& picture)
{
    if (!picture)
        return nullptr;
    auto size = picture->size();
    // Also keeps the height calculation below from dividing by zero.
    if (size.width <= 0 || size.height <= 0)
        return nullptr;
    gfx::Size thumbnailSize { kThumbnailWidth, size.height * kThumbnailWidth / size.width };
    auto bitmap = gfx::BitmapContext::create(thumbnailSize, 1, gfx::Opaque::No);
    if (!bitmap.hasValue())
        return nullptr;
    bitmap.value()->context().drawImage(*picture, gfx::Rect({ 0, 0 }, thumbnailSize));
    return bitmap.value()->makeImage();
}

// First step of the asset chain. It settles the bytes to upload and the picture to draw the
// thumbnail from, then asks for a signed policy. Unusable input calls the completion at once,
// before this function returns.
void LMAPIHelper::uploadProjectAsset(
    const LMUploadImage& image, const std::string& accountID, ValueCompletion completion)
{
    // Captures by reference, so it may be used only before this function returns; the later
    // callbacks capture the completion by value.
    auto failNow = [&] {
        if (completion)
            completion(false, std::nullopt);
    };
    auto bytes = std::make_shared<std::string>();
    Ref<gfx::Image> picture;
    // A still picture is encoded to PNG here, so the digest and the recorded size describe the
    // encoded bytes and not the source file.
    if (auto* still = std::get_if<Ref<gfx::Image>>(&image)) {
        if (!*still)
            return failNow();
        auto png = gfx::encodePng(**still);
        if (!png.hasValue())
            return failNow();
        *bytes = asString(png.value());
        picture = *still;
    } else if (auto* animated = std::get_if<LMAnimatedImage>(&image)) {
        // An animation needs both parts: its GIF data is uploaded unchanged, while the poster
        // image supplies the dimensions and the thumbnail.
        if (!animated->gifData || !animated->posterImage)
            return failNow();
        *bytes = *animated->gifData;
        picture = animated->posterImage;
    } else {
        return failNow();
    }

    // The same bytes from the same account give the same name. Account "7" with digest "ab12"
    // yields "7_ab12.png" here and "7_ab12.jpg" for the thumbnail.
    auto digest = LMDigest::hexString(LMDigest::digest(*bytes, HashType::md5));
    auto assetName = accountID + "_" + digest + ".png";
    auto& environment = WebServiceEnvironment::current();
    auto policy = policyDocument(environment.configString(config::kImagesBucket), "image/png", assetName);
    auto url = apiURL("/apiv2/projectAssets/create/");
    // An empty URL stays empty; appending would turn it into a meaningless fragment that no longer
    // looks missing.
    if (!url.empty())
        url += encodeUrlPart(digest) + "?mime=image/png";
    // Shared rather than copied, since the bytes travel through several callbacks and their size
    // is still needed for the final record.
    std::shared_ptr<const std::string> sharedBytes = bytes;
    requestJSON(url, "POST", policy, true, LMParameterEncoding::JSON,
        [digest, picture, accountID, sharedBytes, completion](bool, const base::Json& answer) {
            // The flag is ignored because the answer must be an object anyway: uploadToBucket
            // reads the signed form fields from it.
            if (!answer.is_object()) {
                if (completion)
                    completion(false, std::nullopt);
                return;
            }
            uploadToBucket(bucketURL(config::kImagesBucket), sharedBytes, "image/png", answer, 200,
                [digest, picture, accountID, sharedBytes, completion](bool success, std::optional<std::string>) {
                    if (!success) {
                        if (completion)
                            completion(false, std::nullopt);
                        return;
                    }
                    uploadProjectAssetThumbnail(digest, picture, accountID, sharedBytes, completion);
                });
        });
}

// Second half of the chain, entered once the original is stored. The bytes are passed along only
// for their size; what gets uploaded here is the new JPEG.
void LMAPIHelper::uploadProjectAssetThumbnail(const std::string& digest, const Ref<gfx::Image>& picture,
    const std::string& accountID, std::shared_ptr<const std::string> bytes, ValueCompletion completion)
{
    // Drawing and encoding stay off the main thread; the chain goes on there, taking every capture along so that
    // the picture and the completion are released on the main thread.
    base::DispatchQueue::global().async([digest, picture, accountID, bytes, completion]() mutable {
        // A failure is not reported from this queue. It leaves the thumbnail or the JPEG empty,
        // and the main thread block checks both and calls the completion.
        auto thumbnail = thumbnail480(picture);
        std::optional<std::string> jpeg;
        if (thumbnail) {
            auto encoded = gfx::encodeJpeg(*thumbnail, kJpegQuality);
            if (encoded.hasValue())
                jpeg = asString(encoded.value());
        }
        base::DispatchQueue::main().async(
            [digest = std::move(digest), picture = std::move(picture), accountID = std::move(accountID),
                bytes = std::move(bytes), completion = std::move(completion), thumbnail = std::move(thumbnail),
                jpeg = std::move(jpeg)] {
                if (!thumbnail || !jpeg) {
                    if (completion)
                        completion(false, std::nullopt);
                    return;
                }
                auto thumbnailName = accountID + "_" + digest + ".jpg";
                auto& environment = WebServiceEnvironment::current();
                auto policy
                    = policyDocument(environment.configString(config::kThumbnailsBucket), "image/jpeg", thumbnailName);
                auto url = apiURL("/apiv2/projectAssets/createThumb/");
                if (!url.empty())
                    url += encodeUrlPart(digest);
                std::shared_ptr<const std::string> jpegBytes = std::make_shared<std::string>(*jpeg);
                requestJSON(url, "POST", policy, true, LMParameterEncoding::JSON, [=](bool, const base::Json& answer) {
                    if (!answer.is_object()) {
                        if (completion)
                            completion(false, std::nullopt);
                        return;
                    }
                    uploadToBucket(bucketURL(config::kThumbnailsBucket), jpegBytes, "image/jpeg", answer, 200,
                        [=](bool success, std::optional<std::string>) {
                            if (!success) {
                                if (completion)
                                    completion(false, std::nullopt);
                                return;
                            }
                            // The size recorded is that of the original upload, not of the JPEG;
                            // the thumbnail contributes its dimensions, name and bucket.
                            auto record = makeAssetRecord(
                                makeThumbnailRecord(thumbnail, thumbnailName), digest, picture, bytes->size());
                            registerProjectAsset(true, record, completion);
                        });
                });
            });
    });
}

// Posts one file as a signed multipart form. Missing fields, an unacceptable URL or null data fail
// at once with a text, before anything is sent. Later the text is the response body, if there is
// one.
void LMAPIHelper::uploadToBucket(const std::string& bucketURL, std::shared_ptr<const std::string> fileData,
    const std::string& contentType, const base::Json& policyAnswer, int successStatus, ValueCompletion completion)
{
    auto fail = [&](const char* text) {
        if (completion)
            completion(false, std::string(text));
    };
    // The policy answer's fields the form needs, each with what the caller is told when it is missing.
    struct Required {
        const char* member;
        const char* missing;
    };
    // The order matters: the values found are unpacked by position into policy, signature,
    // accessKey and fileName below. The first missing member decides the message.
    constexpr Required kRequired[] = { { "policy", "Missing Policy" }, { "signature", "Missing Signature" },
        { "access_key", "Missing Access Key" }, { "filename", "Missing Key" } };
    std::array<const std::string*, std::size(kRequired)> values {};
    for (size_t index = 0; index < values.size(); ++index) {
        values[index] = textMember(&policyAnswer, kRequired[index].member);
        if (!values[index])
            return fail(kRequired[index].missing);
    }
    // These pointers refer into policyAnswer, so they are valid only during this call; the form is
    // filled before it returns.
    auto [policy, signature, accessKey, fileName] = values;
    if (bucketURL.empty() || !isAcceptableServiceUrl(bucketURL) || !fileData)
        return fail(kInvalidURL);

    // The file part is added after these fields, because this kind of form post ignores fields
    // that follow the file.
    net::MultipartForm form;
    form.addField("AWSAccessKeyId", *accessKey);
    form.addField("Content-Type", contentType);
    form.addField("acl", "public-read");
    form.addField("key", *fileName);
    form.addField("policy", *policy);
    form.addField("signature", *signature);
    form.addField("success_action_status", std::to_string(successStatus));
    form.addField("x-amz-storage-class", "REDUCED_REDUNDANCY");

    std::optional<std::filesystem::path> spooled;
    if (fileData->size() >= kMultipartMemoryThreshold) {
        // Large bodies go out from a file, so the request holds no second copy in memory.
        auto folder = base::Paths::tmp();
        // This error is not examined: if the folder is unusable, the write below fails and reports
        // its own message.
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        // A fresh id in the name keeps simultaneous uploads from overwriting each other's file.
        auto path = folder / ("upload-" + base::Uuid::generate().toString());
        auto written = base::writeFile(path, *fileData);
        if (!written.hasValue()) {
            if (completion)
                completion(false, written.error().message);
            return;
        }
        spooled = path;
        form.addFileFromPath("file", *fileName, contentType, path);
    } else {
        form.addFile("file", *fileName, contentType, *fileData);
    }

    net::Request request;
    request.method = "POST";
    request.url = bucketURL;
    request.form = std::move(form);
    prepareServiceRequest(request, WebServiceEnvironment::current(), ServiceTimeouts::None);
    WebServiceEnvironment::current().httpSession().send(
        std::move(request), [spooled, completion](base::Expected<net::Response> answer) {
            // The file has to exist until the request has ended. Removal comes before the
            // completion check so that it also happens without a completion, and a failed removal
            // does not change the result.
            if (spooled) {
                std::error_code ignored;
                std::filesystem::remove(*spooled, ignored);
            }
            if (!completion)
                return;
            if (!answer.hasValue()) {
                completion(false, std::nullopt);
                return;
            }
            const auto& response = answer.value();
            std::optional<std::string> text;
            if (!response.body.empty())
                text = response.body;
            // Both codes count as success whatever successStatus asked for; assets request 200 and
            // project thumbnails 201. A 403 with a body gives false plus that body.
            completion(response.statusCode == 200 || response.statusCode == 201, text);
        });
}

base::Json LMAPIHelper::makeThumbnailRecord(const Ref<gfx::Image>& thumbnail, const std::string& thumbnailName)
{
    auto size = thumbnail ? thumbnail->size() : gfx::Size {};
    return base::Json {
        { "ThumbWidth", size.width },
        { "ThumbHeight", size.height },
        { "key", thumbnailName },
        { "bucket", WebServiceEnvironment::current().configString(config::kThumbnailsBucket) },
        { "name", "misc_data" },
    };
}

// Extends a copy of the thumbnail record, so "key" and "bucket" keep pointing at the thumbnail
// while the Image fields describe the original. A null picture gives the dimensions of a default
// size.
base::Json LMAPIHelper::makeAssetRecord(
    const base::Json& thumbnailRecord, const std::string& digest, const Ref<gfx::Image>& picture, std::size_t byteCount)
{
    auto record = thumbnailRecord;
    auto size = picture ? picture->size() : gfx::Size {};
    record["ImageName"] = digest;
    record["ImageWidth"] = size.width;
    record["ImageHeight"] = size.height;
    record["ImageSize"] = static_cast<std::int64_t>(byteCount);
    record["MimeType"] = "image/png";
    record["uuid"] = "";
    record["etag"] = "";
    record["IsTouchup"] = false;
    return record;
}

// Last step of the chain. False or a record that is not an object ends it without a request.
void LMAPIHelper::registerProjectAsset(bool success, const base::Json& record, ValueCompletion completion)
{
    if (!success || !record.is_object()) {
        if (completion)
            completion(false, std::nullopt);
        return;
    }
    requestJSON(apiURL("/apiv2/projectAssets"), "POST", record, true, LMParameterEncoding::URL,
        [completion](bool ok, const base::Json& answer) {
            if (!completion)
                return;
            // The asset counts as registered only if the request succeeded and "src" is a
            // non-empty text, which becomes the completion's value.
            auto* src = ok ? textMember(&answer, "src") : nullptr;
            if (src && !src->empty())
                completion(true, *src);
            else
                completion(false, std::nullopt);
        });
}

void LMAPIHelper::postProject(const base::Json& body, JSONCompletion completion)
{
    requestJSON(apiURL("/apiv2/projects"), "POST", body, true, LMParameterEncoding::JSON, std::move(completion));
}

// Stores a ready JPEG for an existing project. No policy document is sent: the service answers the
// GET with the signed fields, which must fit a form whose success status is 201.
void LMAPIHelper::uploadProjectThumbnail(
    const std::string& projectId, std::shared_ptr<const std::string> jpegData, ValueCompletion completion)
{
    auto url = apiURL("/apiv2/projects/createThumb/");
    if (!url.empty())
        url += encodeUrlPart(projectId);
    requestJSON(url, "GET", std::nullopt, true, LMParameterEncoding::URL,
        [jpegData, completion](bool, const base::Json& answer) {
            if (!answer.is_object()) {
                if (completion)
                    completion(false, std::nullopt);
                return;
            }
            uploadToBucket(bucketURL(config::kThumbnailsBucket), jpegData, "image/jpeg", answer, 201, completion);
        });
}

} // namespace services

/*
 * Checks how an image becomes a stored project asset, from its hash to its registration. An upload
 * asks for a policy, posts the image to a bucket, does the same two steps for a thumbnail, and
 * then registers both with the service. The tests run this chain against a fake service and read
 * the recorded requests to check order, names, fields and the point where a failure stops it.
 * Digests, the policy document, thumbnail sizes and the single bucket post are also tested on
 * their own, since the chain is built on them. Project posts and project thumbnails are covered at
 * the end.
 */
#include "ServicesTestSupport.h"

#include <regex>

#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/net/UrlEncoding.h"
#include "services/LMAPIHelper.h"
#include "services/LMDigest.h"

namespace {

using base::Json;
using services::LMAPIHelper;
using services::LMDigest;
using testing_support::FakeRoute;
using testing_support::WebFailure;

// The image's pixel size equals the arguments, which the size checks below depend on. A bitmap
// that cannot be created ends the test at value().
Ref<gfx::Image> solidImage(double width, double height)
{
    auto bitmap = gfx::BitmapContext::create({ width, height }, 1).value();
    bitmap->context().setFillColor(gfx::Color::fromRGBA8(50, 100, 200));
    bitmap->context().fillRect(gfx::Rect { 0, 0, width, height });
    return bitmap->makeImage();
}

// Encodes the image as the upload is expected to, so tests can work out the digest, byte count and
// file content themselves. This relies on the encoder giving the same bytes for the same image
// each time.
std::string pngOf(const Ref<gfx::Image>& image)
{
    auto png = gfx::encodePng(*image).value();
    return std::string(png.begin(), png.end());
}

TEST(DigestTest, KnownVectors)
{
    struct Case {
        services::HashType kind;
        const char* hex;
    };
    const Case cases[] = {
        { services::HashType::md5, "900150983cd24fb0d6963f7d28e17f72" },
        { services::HashType::sha1, "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { services::HashType::sha224, "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7" },
        { services::HashType::sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(c.hex, LMDigest::hashed("abc", c.kind, services::HashOutputType::hex));
        // Hex takes two characters per byte: an md5 digest has 16 bytes and so 32 characters.
        EXPECT_EQ(2 * LMDigest::length(c.kind), LMDigest::hexString(LMDigest::digest("abc", c.kind)).size());
    }
    // For these two only the length is checked: 48 bytes give 96 characters, and 64 bytes give
    // 128.
    EXPECT_EQ(96u, LMDigest::hashed("abc", services::HashType::sha384, services::HashOutputType::hex)->size());
    EXPECT_EQ(128u, LMDigest::hashed("abc", services::HashType::sha512, services::HashOutputType::hex)->size());
    // Base64 is made from the raw digest, not from its hex text: 32 bytes give 44 characters, the
    // last one padding.
    auto base64 = LMDigest::hashed("abc", services::HashType::sha256, services::HashOutputType::base64);
    ASSERT_TRUE(base64);
    EXPECT_EQ("ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=", *base64);
    // The length is given because the literal starts with a zero byte, which would otherwise end
    // the string at once. The result also shows that leading zeros are kept, as in "00" and "0f".
    EXPECT_EQ("000f10ff", LMDigest::hexString(std::string("\x00\x0f\x10\xff", 4)));
    // The bytes FF and FE cannot occur in UTF-8, and such text yields no hash at all instead of a
    // hash of its raw bytes.
    EXPECT_FALSE(LMDigest::hashed("\xff\xfe", services::HashType::md5, services::HashOutputType::hex));
}

TEST(PolicyDateTest, FormatIsUtcWithMilliseconds)
{
    auto text = LMAPIHelper::policyDateString(300);
    // Only the shape is checked, because the value depends on the clock. The fraction must have
    // exactly three digits and the zone must be the letter Z.
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)"))) << text;
    auto policy = LMAPIHelper::policyDocument("images-bucket", "image/png", "acc_d.png");
    // The conditions have a fixed order, and the chain test below picks bucket, type and key by
    // index. A new condition placed in front would shift them.
    ASSERT_EQ(6u, policy["conditions"].size());
    EXPECT_EQ(Json({ { "acl", "public-read" } }), policy["conditions"][0]);
    EXPECT_EQ(Json({ { "bucket", "images-bucket" } }), policy["conditions"][1]);
    EXPECT_EQ(Json({ { "Content-Type", "image/png" } }), policy["conditions"][2]);
    EXPECT_EQ(Json({ { "success_action_status", "200" } }), policy["conditions"][3]);
    EXPECT_EQ(Json({ { "x-amz-storage-class", "REDUCED_REDUNDANCY" } }), policy["conditions"][4]);
    EXPECT_EQ(Json({ { "key", "acc_d.png" } }), policy["conditions"][5]);
}

TEST(ThumbnailTest, AlwaysFourHundredEightyPixelsWide)
{
    struct Case {
        double width, height, thumbHeight;
    };
    // The height follows from 480 * height / width: 1000 x 500 gives 240 and 4000 x 3000 gives
    // 360. An image narrower than 480 is enlarged, so 300 x 900 becomes 480 x 1440.
    const Case cases[] = { { 1000, 500, 240 }, { 300, 900, 1440 }, { 4000, 3000, 360 } };
    for (const auto& c : cases) {
        auto thumbnail = LMAPIHelper::thumbnail480(solidImage(c.width, c.height));
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ(480, thumbnail->pixelSize().width);
        EXPECT_EQ(c.thumbHeight, thumbnail->pixelSize().height);
    }
    // A missing image gives no thumbnail instead of a crash.
    EXPECT_FALSE(LMAPIHelper::thumbnail480(nullptr));
}

class LMAPIHelperUploadTest : public services_testing::ServicesTest {
protected:
    // A failure may come with a text or with no value at all, so value is optional and says
    // nothing about success by itself.
    struct Result {
        bool called { false };
        bool success { false };
        std::optional<std::string> value;
    };

    // Runs the whole chain and blocks until its completion has been called. The account becomes
    // the first part of the object key, as in "acc_" followed by the digest.
    Result upload(const services::LMUploadImage& image, const std::string& account = "acc")
    {
        Result result;
        LMAPIHelper::uploadProjectAsset(image, account, [&](bool success, std::optional<std::string> value) {
            result = { true, success, value };
        });
        EXPECT_TRUE(runUntil([&] { return result.called; }));
        return result;
    }
};

TEST_F(LMAPIHelperUploadTest, ChainOfFourStepsInOrder)
{
    (void)credentials.setToken("userNewAccessToken", "tok");
    auto image = solidImage(1000, 500);
    // The md5 of the encoded PNG names the asset in both policy requests, in the keys and in the
    // registration.
    auto digest = LMDigest::hexString(LMDigest::digest(pngOf(image), services::HashType::md5));
    auto result = upload(image);
    EXPECT_TRUE(result.success);
    EXPECT_EQ(service.url("/downloads/thumb.png?uploaded"), result.value);

    auto requests = service.requests();
    // Stops the test if a step is missing, since everything below reads the requests by index.
    ASSERT_EQ(5u, requests.size());
    // The target is compared here because it includes the query that carries the image type.
    EXPECT_EQ("/apiv2/projectAssets/create/" + digest + "?mime=image/png", requests[0].target);
    EXPECT_EQ("/images-bucket", requests[1].path);
    EXPECT_EQ("/apiv2/projectAssets/createThumb/" + digest, requests[2].target);
    EXPECT_EQ("/thumbnails-bucket", requests[3].path);
    EXPECT_EQ("/apiv2/projectAssets", requests[4].path);

    auto policy = base::parseJson(requests[0].body).value();
    EXPECT_EQ(Json({ { "key", "acc_" + digest + ".png" } }), policy["conditions"][5]);
    EXPECT_EQ(Json({ { "bucket", "images-bucket" } }), policy["conditions"][1]);
    EXPECT_EQ("Bearer tok", requests[0].header("Authorization"));
    auto thumbPolicy = base::parseJson(requests[2].body).value();
    // The thumbnail is filed under the digest of the full image, not one of its own, so the two
    // keys differ only in their extension.
    EXPECT_EQ(Json({ { "key", "acc_" + digest + ".jpg" } }), thumbPolicy["conditions"][5]);
    EXPECT_EQ(Json({ { "Content-Type", "image/jpeg" } }), thumbPolicy["conditions"][2]);
    EXPECT_EQ(Json({ { "bucket", "thumbnails-bucket" } }), thumbPolicy["conditions"][1]);

    // Bucket forms: eight fields, then the file; no token.
    const auto& form = requests[1];
    EXPECT_FALSE(form.header("Authorization"));
    ASSERT_EQ(9u, form.parts.size());
    auto* file = form.part("file");
    ASSERT_TRUE(file);
    // The object name comes from the policy answer, not from the key that the client proposed in
    // its policy.
    EXPECT_EQ("asset-object.png", file->fileName);
    EXPECT_EQ("image/png", file->contentType);
    // Compared with == inside EXPECT_TRUE, so a mismatch does not print the binary content.
    EXPECT_TRUE(pngOf(image) == file->content);
    EXPECT_EQ("asset-object.png", form.part("key")->content);
    EXPECT_EQ("AKFAKE", form.part("AWSAccessKeyId")->content);
    EXPECT_EQ("200", form.part("success_action_status")->content);
    EXPECT_EQ("REDUCED_REDUNDANCY", form.part("x-amz-storage-class")->content);
    EXPECT_EQ("public-read", form.part("acl")->content);
    EXPECT_EQ("c2lnbmF0dXJl", form.part("signature")->content);
    const auto& thumbForm = requests[3];
    // The recorded part is held as characters, while the decoder wants unsigned bytes. The span
    // only points into the form, so the recorded requests must outlive the call.
    auto thumbnail
        = gfx::decodeImage(std::span(reinterpret_cast<const std::uint8_t*>(thumbForm.part("file")->content.data()),
            thumbForm.part("file")->content.size()));
    ASSERT_TRUE(thumbnail.hasValue());
    // Measured on the bytes that were really sent: 1000 x 500 scaled to a width of 480 gives a
    // height of 240.
    EXPECT_EQ(480, thumbnail.value()->pixelSize().width);
    EXPECT_EQ(240, thumbnail.value()->pixelSize().height);

    // Registration: a form body with thirteen members.
    auto record = net::parseQuery(requests[4].body);
    EXPECT_EQ(13u, record.size());
    EXPECT_EQ("480", net::queryValue(record, "ThumbWidth"));
    EXPECT_EQ("240", net::queryValue(record, "ThumbHeight"));
    EXPECT_EQ("1000", net::queryValue(record, "ImageWidth"));
    EXPECT_EQ("500", net::queryValue(record, "ImageHeight"));
    // ImageSize counts the bytes of the encoded file, not its pixels.
    EXPECT_EQ(std::to_string(pngOf(image).size()), net::queryValue(record, "ImageSize"));
    EXPECT_EQ(digest, net::queryValue(record, "ImageName"));
    // Key and bucket name the thumbnail here, while ImageName and the Image sizes describe the
    // full picture.
    EXPECT_EQ("acc_" + digest + ".jpg", net::queryValue(record, "key"));
    EXPECT_EQ("thumbnails-bucket", net::queryValue(record, "bucket"));
    EXPECT_EQ("misc_data", net::queryValue(record, "name"));
    EXPECT_EQ("image/png", net::queryValue(record, "MimeType"));
    EXPECT_EQ("0", net::queryValue(record, "IsTouchup"));
    EXPECT_EQ("", net::queryValue(record, "uuid"));
}

TEST_F(LMAPIHelperUploadTest, AnimatedImagesGoUpAsTheirGifBytes)
{
    // Borrows the body of a route the fake service already has as a sample animation.
    auto gif = service.installedRoute("GET", "/downloads/anim.gif")->body;
    // The still image next to the bytes supplies the sizes: its width of 300 is registered, and
    // its 300 x 900 shape gives the thumbnail height of 1440.
    auto result = upload(services::LMAnimatedImage { gif, solidImage(300, 900) });
    EXPECT_TRUE(result.success);
    auto forms = service.requestsTo("POST", "/images-bucket");
    ASSERT_EQ(1u, forms.size());
    // The bytes must arrive unchanged; encoding the image again would lose the animation.
    EXPECT_TRUE(gif == forms[0].part("file")->content);
    // The declared type is image/png for animations as well, so the field does not tell which
    // format the bytes have.
    EXPECT_EQ("image/png", forms[0].part("Content-Type")->content);
    auto record = net::parseQuery(service.requestsTo("POST", "/apiv2/projectAssets")[0].body);
    EXPECT_EQ(std::to_string(gif.size()), net::queryValue(record, "ImageSize"));
    EXPECT_EQ("1440", net::queryValue(record, "ThumbHeight"));
    EXPECT_EQ("300", net::queryValue(record, "ImageWidth"));
}

TEST_F(LMAPIHelperUploadTest, RefusedImagesFailBeforeAnyRequest)
{
    // In order: no image at all, a null image, an animation without its still image, and an
    // animation without its bytes.
    const services::LMUploadImage cases[] = {
        std::monostate {},
        Ref<gfx::Image> {},
        services::LMAnimatedImage { std::string("GIF89a"), nullptr },
        services::LMAnimatedImage { std::nullopt, solidImage(4, 4) },
    };
    for (const auto& image : cases) {
        std::optional<bool> success;
        LMAPIHelper::uploadProjectAsset(image, "acc", [&](bool ok, std::optional<std::string>) { success = ok; });
        // The completion has already run at this point, so no loop is needed. An empty optional
        // would not equal false and would fail the check.
        EXPECT_EQ(false, success);
    }
    EXPECT_EQ(0u, service.requestCount());
}

TEST_F(LMAPIHelperUploadTest, EachFailingStepEndsTheChain)
{
    // The requests column counts what reached the service, including the step that failed. The
    // prefix flag is set where the path goes on with the digest, which an exact match would miss.
    struct Case {
        const char* name;
        std::string method;
        std::string path;
        WebFailure failure;
        bool prefix;
        std::size_t requests;
    };
    // A 403 from the images bucket gives 2: the first policy request and the refused post. Bucket
    // posts do look at the status, unlike the JSON answers, which are judged by their body.
    const Case cases[] = {
        { "policy error text", "POST", "/apiv2/projectAssets/create/", WebFailure::of(WebFailure::Kind::ErrorText),
            true, 1 },
        { "policy not an object", "POST", "/apiv2/projectAssets/create/", WebFailure::of(WebFailure::Kind::HtmlBody),
            true, 1 },
        { "policy without signature", "POST", "/apiv2/projectAssets/create/", WebFailure::missingMember("signature"),
            true, 1 },
        { "images bucket refuses", "POST", "/images-bucket", WebFailure::withStatus(403), false, 2 },
        { "thumbnail policy error", "POST", "/apiv2/projectAssets/createThumb/",
            WebFailure::of(WebFailure::Kind::ErrorText), true, 3 },
        { "thumbnails bucket closes", "POST", "/thumbnails-bucket", WebFailure::of(WebFailure::Kind::ClosedConnection),
            false, 4 },
        { "registration error", "POST", "/apiv2/projectAssets", WebFailure::of(WebFailure::Kind::ErrorText), false, 5 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each case starts the request count at zero and keeps an injected
        // failure from reaching the next case.
        testing_support::FakeWebService fresh;
        fresh.installWebApi();
        fresh.injectFailure(c.method, c.path, c.failure, c.prefix);
        // API and storage both point at the new service, so its count covers all the steps of the
        // chain.
        configure({ { "api_base_url", fresh.baseUrl() }, { "storage_endpoint", fresh.baseUrl() } });
        auto result = upload(solidImage(20, 10));
        EXPECT_FALSE(result.success);
        // The chain reports a failure without a text, whichever step caused it.
        EXPECT_FALSE(result.value);
        EXPECT_EQ(c.requests, fresh.requestCount());
        // A service that stops while the client keeps its connection open waits out its keep-alive time
        // (seconds), so the session and its connections go first.
        session = std::make_unique<net::Session>(session->configuration());
    }
    // An empty "src" at registration is a failure too.
    service.addRoute(FakeRoute::json("POST", "/apiv2/projectAssets", "{\"src\": \"\"}"));
    // The loop left the configuration pointing at a service that no longer exists, so it is
    // replaced before the next upload.
    configure(Json::object());
    EXPECT_FALSE(upload(solidImage(20, 10)).success);
}

TEST_F(LMAPIHelperUploadTest, BucketAnswersAndMissingPolicyMembers)
{
    auto bytes = std::make_shared<const std::string>("jpeg bytes");
    struct Case {
        const char* missing;
        const char* text;
    };
    const Case cases[] = {
        { "policy", "Missing Policy" },
        { "signature", "Missing Signature" },
        { "access_key", "Missing Access Key" },
        { "filename", "Missing Key" },
    };
    // A full policy answer; each case removes one member from a copy, so exactly one thing is
    // missing at a time.
    Json complete { { "policy", "p" }, { "signature", "s" }, { "access_key", "a" }, { "filename", "f.jpg" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        auto answer = complete;
        answer.erase(c.missing);
        std::optional<std::pair<bool, std::optional<std::string>>> result;
        // The members are checked before anything is sent, so the completion has run when the call
        // returns. Here the value names the missing member, whereas the full chain ends without a
        // text.
        LMAPIHelper::uploadToBucket(LMAPIHelper::bucketURL("thumbnails_bucket"), bytes, "image/jpeg", answer, 201,
            [&](bool ok, std::optional<std::string> value) { result = std::make_pair(ok, value); });
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->first);
        EXPECT_EQ(c.text, result->second);
    }
    EXPECT_EQ(0u, service.requestCount());

    // 200 and 201 both succeed, whatever the form asked for.
    for (const char* bucket : { "images_bucket", "thumbnails_bucket" }) {
        std::optional<bool> ok;
        LMAPIHelper::uploadToBucket(LMAPIHelper::bucketURL(bucket), bytes, "image/jpeg", complete, 201,
            [&](bool success, std::optional<std::string>) { ok = success; });
        ASSERT_TRUE(runUntil([&] { return ok.has_value(); }));
        EXPECT_TRUE(*ok);
    }
    // The status argument is passed on as a form field. The last request is the one to the
    // thumbnails bucket.
    EXPECT_EQ("201", service.requests().back().part("success_action_status")->content);
}

TEST_F(LMAPIHelperUploadTest, LargeBodiesAreStreamedFromAFile)
{
    // The file alone is as large as the threshold and the form fields come on top, so the whole
    // body is larger than it.
    auto big = std::make_shared<std::string>(LMAPIHelper::kMultipartMemoryThreshold, 'x');
    std::optional<bool> ok;
    LMAPIHelper::uploadToBucket(LMAPIHelper::bucketURL("images_bucket"), big, "image/png",
        Json { { "policy", "p" }, { "signature", "s" }, { "access_key", "a" }, { "filename", "big.png" } }, 200,
        [&](bool success, std::optional<std::string>) { ok = success; });
    ASSERT_TRUE(runUntil([&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
    // Keep the recorded requests: the part points into them.
    auto requests = service.requests();
    auto* file = requests.back().part("file");
    ASSERT_TRUE(file);
    EXPECT_TRUE(*big == file->content);
    // The spooled copy is gone once the answer is in.
    for (const auto& entry : std::filesystem::directory_iterator(home.path() / "tmp"))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find("upload-")) << entry.path();
}

TEST_F(LMAPIHelperUploadTest, EmptyStorageConfigurationSendsNothing)
{
    configure({ { "storage_endpoint", "" } });
    // The policy request goes to the API address, so it is still sent and counted. The chain then
    // ends before the bucket post.
    EXPECT_FALSE(upload(solidImage(20, 10)).success);
    EXPECT_EQ(1u, service.requestCount());
    EXPECT_EQ(0u, service.requestsTo("POST", "/images-bucket").size());
}

TEST_F(LMAPIHelperUploadTest, ProjectPostAndThumbnail)
{
    (void)credentials.setToken("userNewAccessToken", "tok");
    std::optional<std::pair<bool, Json>> posted;
    // The nested object is there to show that the body travels as JSON, with its numbers and
    // structure intact.
    Json body { { "imageName", "123" }, { "imageSize", 0 }, { "project", { { "id", "123" } } } };
    LMAPIHelper::postProject(body, [&](bool ok, const Json& value) { posted = std::make_pair(ok, value); });
    ASSERT_TRUE(runUntil([&] { return posted.has_value(); }));
    EXPECT_TRUE(posted->first);
    auto post = service.requestsTo("POST", "/apiv2/projects");
    ASSERT_EQ(1u, post.size());
    EXPECT_EQ(body, base::parseJson(post[0].body).value());
    EXPECT_EQ("Bearer tok", post[0].header("Authorization"));

    auto jpeg = std::make_shared<const std::string>("jpeg");
    // The target column holds the policy address, which ends in the project id. A case without a
    // failure uses the service's normal answers.
    struct Case {
        const char* name;
        std::string projectId;
        std::optional<WebFailure> failure;
        bool success;
        std::optional<std::string> value;
        const char* target;
    };
    // On success the value is the bucket's own answer. A policy without a filename gives the text
    // "Missing Key", while an error from the policy request gives no value. A missing project id
    // does not stop the upload; the address just ends in a slash.
    const Case cases[] = {
        { "thumbnail bucket answers 201", "123", std::nullopt, true, "<PostResponse><Key>k</Key></PostResponse>",
            "/apiv2/projects/createThumb/123" },
        { "no project id", "", std::nullopt, true, "<PostResponse><Key>k</Key></PostResponse>",
            "/apiv2/projects/createThumb/" },
        { "policy without filename", "9", WebFailure::missingMember("filename"), false, "Missing Key",
            "/apiv2/projects/createThumb/9" },
        { "policy error", "9", WebFailure::of(WebFailure::Kind::ErrorText), false, std::nullopt,
            "/apiv2/projects/createThumb/9" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Matched by prefix, because the project id follows this path.
        if (c.failure)
            service.injectFailure("GET", "/apiv2/projects/createThumb/", *c.failure, true);
        std::optional<std::pair<bool, std::optional<std::string>>> result;
        LMAPIHelper::uploadProjectThumbnail(
            c.projectId, jpeg, [&](bool ok, std::optional<std::string> value) { result = std::make_pair(ok, value); });
        ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
        EXPECT_EQ(c.success, result->first);
        EXPECT_EQ(c.value, result->second);
        // The list grows with each pass, so the last entry belongs to the current case.
        auto requests = service.requestsTo("GET", "/apiv2/projects/createThumb/", true);
        EXPECT_EQ(c.target, requests.back().target);
        EXPECT_EQ("Bearer tok", requests.back().header("Authorization"));
    }
    // The last two cases stop at the policy, so the newest form comes from the case without a
    // project id.
    auto thumbForm = service.requestsTo("POST", "/thumbnails-bucket");
    ASSERT_FALSE(thumbForm.empty());
    // Project thumbnails ask the bucket for 201, while the image of an asset upload asks for 200.
    EXPECT_EQ("201", thumbForm.back().part("success_action_status")->content);
    EXPECT_EQ("image/jpeg", thumbForm.back().part("Content-Type")->content);
}

} // namespace

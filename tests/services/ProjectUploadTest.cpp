/*
 * Runs LMProjectUpload::uploadProjectToWeb from start to finish against the fake web service,
 * using project folders written to disk. A test builds a folder with makeProject, lets upload turn
 * the loop until the completion reports, then compares the requests the fake recorded with the
 * document left in the store. The two are checked apart because the upload treats them
 * differently: the posted copy gets new dataUrl values, while the stored one keeps its local paths
 * and gains webUrl. Thumbnail work starts after the completion, so tests that look at it have to
 * wait again.
 */
#include "ServicesTestSupport.h"

#include <fstream>

#include "platform/base/Log.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "projects/store/LMAccountProvider.h"
#include "projects/store/LMProjectManager.h"
#include "services/LMProjectUpload.h"
#include "tests/support/ProjectStores.h"

namespace {

using base::Json;
using services::LMProjectUpload;
using testing_support::FakeRoute;
using testing_support::WebFailure;

// Produces a real encoded image rather than arbitrary bytes, so the imageWidth and imageHeight of
// the posted body can be compared with the size asked for here.
std::string pngBytes(double width, double height)
{
    auto bitmap = gfx::BitmapContext::create({ width, height }, 1).value();
    bitmap->context().setFillColor(gfx::Color::fromRGBA8(200, 30, 30));
    bitmap->context().fillRect({ 0, 0, width, height });
    auto png = gfx::encodePng(*bitmap->makeImage()).value();
    return std::string(png.begin(), png.end());
}

class ProjectUploadTest : public services_testing::ServicesTest {
protected:
    ProjectUploadTest()
    {
        // The registrations are kept in fixture members because they decide which store and
        // account the upload finds; a test changes the account by assigning a new registration.
        projectStore = testing_support::installProjectsInTestGroup();
        account = LMAccountProvider::install(std::make_shared<testing_support::FixedAccount>("acc"));
        (void)credentials.setToken("userAccessToken", "legacy");
        (void)credentials.setToken("userNewAccessToken", "bearer");
    }

    ~ProjectUploadTest() override
    {
        // Undoes the setup in reverse, account before store. The wait is set through a static
        // call, so a short value left by one test would otherwise carry over to the next.
        account.reset();
        LMProjectUpload::setWaitSecondsForTesting(LMProjectUpload::kDefaultSleepTime);
        projectStore.reset();
    }

    // A project folder with the given web document, a 1080x1350 thumbnail and data files.
    std::string makeProject(const Json& webDocument, const std::vector<std::string>& files = { "a.png", "b.png" })
    {
        auto& store = LMProjectManager::shared();
        auto id = store.createProjectFolder("1700000000000").value();
        // An ofstream creates no directories, so the data folder written to below has to come from
        // createProjectFolder.
        auto folder = *store.baseURL() / id;
        for (const auto& name : files) {
            std::ofstream(folder / "data" / name, std::ios::binary)
                << (name.ends_with(".svg") ? std::string("<svg xmlns='http://www.w3.org/2000/svg'/>")
                                           : pngBytes(40, 20));
        }
        std::ofstream(folder / "thumbnail.png", std::ios::binary) << pngBytes(1080, 1350);
        // Both documents start out identical, so a later difference between what was posted and
        // what is stored comes from the upload itself.
        std::ofstream(folder / "web-project.lumetto") << webDocument.dump();
        std::ofstream(folder / "project.lumetto") << webDocument.dump();
        return id;
    }

    // Returns the value given to the completion. An empty result means that no completion arrived
    // within the wait of runUntil, and it equals neither true nor false, so a silent upload fails
    // both kinds of expectation.
    std::optional<bool> upload(const std::string& id)
    {
        std::optional<bool> result;
        LMProjectUpload::uploadProjectToWeb(id, [&](bool success) { result = success; });
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }));
        return result;
    }

    // Reads the file again on each call, which lets a test poll it for a late change. A document
    // that cannot be loaded comes back as null Json.
    Json storedDocument(const std::string& id)
    {
        return LMProjectManager::shared().loadJSON(id, LMProjectManager::kProjectFile).value_or(Json());
    }

    // Takes the newest post, since a test may upload more than once. With no post, or a body that
    // is not JSON, the result is null Json.
    Json postedBody()
    {
        auto posts = service.requestsTo("POST", "/apiv2/projects");
        return posts.empty() ? Json() : base::parseJson(posts.back().body).value_or(Json());
    }

    base::SharedInstance<LMProjectManager>::Registration projectStore;
    LMAccountProvider::Registration account;
};

TEST_F(ProjectUploadTest, WalksTheDocumentRewritesAddressesAndPosts)
{
    // One object for each address rule. Local paths are uploaded for a top-level Sprite and for a
    // Text or hotspot image inside a Container, but a top-level GIF and a top-level hotspot image
    // are not uploaded themselves. Web addresses and data URIs stay as they are. Objects are
    // counted, not files: data/a.png is sent twice, for children[0] and for the hotspot in the
    // container.
    Json document = base::parseJson(R"({"id": "1700000000000", "stage": {"children": [
        {"type": "Sprite", "dataUrl": "data/a.png"},
        {"type": "Sprite", "dataUrl": "https://cdn.test/web.png"},
        {"type": "GIF", "dataUrl": "data/a.png"},
        {"type": "Hotspot", "image": {"type": "Sprite", "dataUrl": "data/b.png"}},
        {"type": "Container", "children": [
            {"type": "Text", "dataUrl": "data/b.png"},
            {"type": "Hotspot", "image": {"dataUrl": "data/a.png"}},
            {"type": "Sprite", "dataUrl": "data:image/svg+xml;base64,AAAA"}]}]}, "keep": 1})")
                        .value();
    auto id = makeProject(document);
    std::vector<std::string> lines;
    // Declared after lines, so the capture ends before the vector it writes to is destroyed.
    base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_EQ(true, upload(id));

    // Top-level Sprite, container Text, hotspot image inside the container: three image uploads.
    EXPECT_EQ(3u, service.requestsTo("POST", "/images-bucket").size());
    auto body = postedBody();
    EXPECT_EQ("1700000000000", body["imageName"]);
    EXPECT_EQ(0, body["imageSize"]);
    EXPECT_EQ(1080, body["imageWidth"]);
    EXPECT_EQ(1350, body["imageHeight"]);
    // The thumbnail size keeps the proportions of the 1080x1350 image: at a width of 480 the
    // height is 480 * 1350 / 1080 = 600.
    EXPECT_EQ(480, body["thumbWidth"]);
    EXPECT_EQ(600, body["thumbHeight"]);
    // The fake gives the same address for all three uploads, so the checks below show which
    // objects were rewritten, not which file each one received.
    auto uploaded = service.url("/downloads/thumb.png?uploaded");
    const auto& children = body["project"]["stage"]["children"];
    EXPECT_EQ(uploaded, children[0]["dataUrl"]);
    // webUrl belongs to the stored document only; the posted copy carries the address in dataUrl.
    EXPECT_FALSE(children[0].contains("webUrl"));
    EXPECT_EQ("https://cdn.test/web.png", children[1]["dataUrl"]);
    // Still a local path, although the same file was uploaded for children[0]: in the post, only
    // the object being uploaded is rewritten.
    EXPECT_EQ("data/a.png", children[2]["dataUrl"]);
    EXPECT_EQ("data/b.png", children[3]["image"]["dataUrl"]);
    EXPECT_EQ(uploaded, children[4]["children"][0]["dataUrl"]);
    EXPECT_EQ(uploaded, children[4]["children"][1]["image"]["dataUrl"]);
    EXPECT_EQ("data:image/svg+xml;base64,AAAA", children[4]["children"][2]["dataUrl"]);
    EXPECT_EQ(1, body["project"]["keep"]);
    // The scheme followed by the fixture's userNewAccessToken, whose value is the word bearer; the
    // legacy token is not the one sent here.
    EXPECT_EQ("Bearer bearer", service.requestsTo("POST", "/apiv2/projects")[0].header("Authorization"));

    // The stored document records every object that refers to an uploaded file.
    auto stored = storedDocument(id);
    const auto& storedChildren = stored["stage"]["children"];
    EXPECT_EQ(uploaded, storedChildren[0]["webUrl"]);
    // This GIF caused no upload of its own. It gets the address because it names data/a.png, the
    // file uploaded for the Sprite.
    EXPECT_EQ(uploaded, storedChildren[2]["webUrl"]);
    EXPECT_EQ(uploaded, storedChildren[4]["children"][0]["webUrl"]);
    EXPECT_EQ(uploaded, storedChildren[4]["children"][1]["image"]["webUrl"]);
    EXPECT_EQ("data/a.png", storedChildren[0]["dataUrl"]);

    // The thumbnail follows the completion.
    ASSERT_TRUE(runUntil([&] {
        // The order of the conditions matters: back() needs a non-empty list, and the form field
        // must exist before its content is read.
        return !service.requestsTo("POST", "/thumbnails-bucket").empty()
            && service.requestsTo("POST", "/thumbnails-bucket").back().part("success_action_status")
            && service.requestsTo("POST", "/thumbnails-bucket").back().part("success_action_status")->content == "201";
    }));
    // The last path segment is the id inside the document, the same value posted as imageName.
    EXPECT_EQ("/apiv2/projects/createThumb/1700000000000",
        service.requestsTo("GET", "/apiv2/projects/createThumb/", true).back().target);
    // The log line is written later than the form request is recorded, so it needs a wait of its
    // own.
    ASSERT_TRUE(runUntil(
        [&] { return std::find(lines.begin(), lines.end(), "Uploaded Project Thumbnail Image") != lines.end(); }));
}

TEST_F(ProjectUploadTest, NothingToUploadIsPostedUnchanged)
{
    auto id = makeProject(base::parseJson(R"({"stage": {"children": []}})").value());
    EXPECT_EQ(true, upload(id));
    EXPECT_EQ(0u, service.requestsTo("POST", "/images-bucket").size());
    auto body = postedBody();
    // Without an id in the document the name is empty, and the thumbnail request below ends in an
    // empty segment. The size still comes from the thumbnail file.
    EXPECT_EQ("", body["imageName"]);
    EXPECT_EQ(600, body["thumbHeight"]);
    // The completion has already run, but the thumbnail request follows it and may not have been
    // recorded yet.
    ASSERT_TRUE(runUntil([&] { return !service.requestsTo("GET", "/apiv2/projects/createThumb/", true).empty(); }));
    EXPECT_EQ(
        "/apiv2/projects/createThumb/", service.requestsTo("GET", "/apiv2/projects/createThumb/", true)[0].target);
}

TEST_F(ProjectUploadTest, AFailingSpriteStopsTheUpload)
{
    // The missing file stands between two good ones, so the counts show the order of work: a.png
    // is sent, missing.png fails, and b.png is not reached.
    Json document = base::parseJson(R"({"id": "p", "stage": {"children": [
        {"type": "Sprite", "dataUrl": "data/a.png"},
        {"type": "Sprite", "dataUrl": "data/missing.png"},
        {"type": "Sprite", "dataUrl": "data/b.png"}]}})")
                        .value();
    auto id = makeProject(document);
    EXPECT_EQ(false, upload(id));
    EXPECT_EQ(1u, service.requestsTo("POST", "/images-bucket").size());
    EXPECT_TRUE(service.requestsTo("POST", "/apiv2/projects").empty());
    // Addresses are stored as each file finishes, so the first Sprite keeps its webUrl even though
    // the project as a whole was not posted.
    EXPECT_EQ(service.url("/downloads/thumb.png?uploaded"), storedDocument(id)["stage"]["children"][0]["webUrl"]);
}

TEST_F(ProjectUploadTest, ImmediateFailuresAndGates)
{
    Json document
        = base::parseJson(R"({"stage": {"children": [{"type": "Sprite", "dataUrl": "data/a.png"}]}})").value();
    struct Case {
        const char* name;
        // Breaks one precondition or answer, and runs after the loop has put back the routes, the
        // token and the account.
        std::function<void()> arrange;
    };
    const Case cases[] = {
        { "no legacy token", [&] { (void)credentials.removeToken("userAccessToken"); } },
        { "no account id",
            [&] {
                account = LMAccountProvider::install(std::make_shared<testing_support::FixedAccount>(std::nullopt));
            } },
        { "policy request refused",
            [&] {
                service.injectFailure(
                    "POST", "/apiv2/projectAssets/create/", WebFailure::of(WebFailure::Kind::ErrorText), true);
            } },
        { "registration without src",
            [&] { service.addRoute(FakeRoute::json("POST", "/apiv2/projectAssets", "{\"src\": 5}")); } },
        { "post without src", [&] { service.addRoute(FakeRoute::json("POST", "/apiv2/projects", "{\"id\": 1}")); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the normal routes back, so an answer replaced by the previous case does not decide
        // this one.
        service.installWebApi();
        (void)credentials.setToken("userAccessToken", "legacy");
        account = LMAccountProvider::install(std::make_shared<testing_support::FixedAccount>("acc"));
        c.arrange();
        // makeProject asks for the same folder name each time, so the folder of the previous case
        // has to go first.
        LMProjectManager::shared().deleteProject("1700000000000");
        auto id = makeProject(document);
        // Recorded requests add up over the cases, so the count is compared with its value before
        // this upload and not with zero.
        auto thumbnailsBefore = service.requestsTo("GET", "/apiv2/projects/createThumb/", true).size();
        EXPECT_EQ(false, upload(id));
        // Gives a thumbnail request time to appear; without this, an equal count could just mean
        // that it had not been sent yet.
        settle();
        EXPECT_EQ(thumbnailsBefore, service.requestsTo("GET", "/apiv2/projects/createThumb/", true).size());
    }
    EXPECT_EQ(false, upload("no-such-project"));
}

TEST_F(ProjectUploadTest, AHeldUploadOutlivesTheWaitAndStillRecordsItsAddress)
{
    // The registration request is held below, so the upload can end only by running out of its
    // wait; 0.3 keeps that short.
    LMProjectUpload::setWaitSecondsForTesting(0.3);
    service.injectFailure("POST", "/apiv2/projectAssets", WebFailure::of(WebFailure::Kind::Hold));
    auto id = makeProject(
        base::parseJson(R"({"stage": {"children": [{"type": "Sprite", "dataUrl": "data/a.png"}]}})").value());
    // Reports failure because the wait ran out, not because the server refused: the held request
    // is still open at this point.
    EXPECT_EQ(false, upload(id));
    EXPECT_TRUE(service.requestsTo("POST", "/apiv2/projects").empty());
    EXPECT_FALSE(storedDocument(id)["stage"]["children"][0].contains("webUrl"));

    service.releaseHeldRequests();
    // Once released, the abandoned upload still runs to its end and writes the address to the
    // stored document. Its completion was already used, so the file is polled instead.
    ASSERT_TRUE(runUntil([&] { return storedDocument(id)["stage"]["children"][0].contains("webUrl"); }));
    EXPECT_EQ(service.url("/downloads/thumb.png?uploaded"), storedDocument(id)["stage"]["children"][0]["webUrl"]);

    // A later upload is not blocked by the late one.
    LMProjectUpload::setWaitSecondsForTesting(LMProjectUpload::kDefaultSleepTime);
    // Restores the routes, so the hold injected above does not catch the second upload.
    service.installWebApi();
    EXPECT_EQ(true, upload(id));
}

TEST_F(ProjectUploadTest, VectorFilesAndGifFilesInsideContainers)
{
    auto gif = service.installedRoute("GET", "/downloads/anim.gif")->body;
    auto id = makeProject(base::parseJson(R"({"stage": {"children": [{"type": "Container", "children": [
        {"type": "Sprite", "dataUrl": "data/shape.svg"}, {"type": "GIF", "dataUrl": "data/anim.gif"}]}]}})")
                              .value(),
        { "shape.svg" });
    // Written separately because makeProject fills any name not ending in .svg with PNG data, and
    // this test needs real GIF bytes.
    std::ofstream(*LMProjectManager::shared().baseURL() / id / "data" / "anim.gif", std::ios::binary) << gif;
    EXPECT_EQ(true, upload(id));
    auto forms = service.requestsTo("POST", "/images-bucket");
    ASSERT_EQ(1u, forms.size());
    // Compares all bytes, which proves that the GIF is sent as it is and not encoded again.
    EXPECT_TRUE(gif == forms[0].part("file")->content);
    auto body = postedBody();
    const auto& children = body["project"]["stage"]["children"][0]["children"];
    // A vector file is left with its local path and does not fail the upload, so the GIF accounts
    // for the single form.
    EXPECT_EQ("data/shape.svg", children[0]["dataUrl"]);
    EXPECT_EQ(service.url("/downloads/thumb.png?uploaded"), children[1]["dataUrl"]);
}

TEST_F(ProjectUploadTest, ThumbnailFailureIsLoggedAfterSuccess)
{
    std::vector<std::string> lines;
    base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
    // Finds the first failure line, or nothing while none has been logged, so it serves both as
    // the condition to wait for and as the text to check.
    auto failedLine = [&] {
        auto found = std::find_if(lines.begin(), lines.end(),
            [](const std::string& line) { return line.starts_with("Uploaded Project Thumbnail Image Failed: "); });
        return found == lines.end() ? std::optional<std::string>() : std::optional(*found);
    };
    auto id = makeProject(base::parseJson(R"({"stage": {}})").value());

    // The storage's refusal is logged by its start only.
    auto refusal
        = FakeRoute::json("POST", "/thumbnails-bucket", "<Error>" + std::string(1 << 20, 'x') + "</Error>", 403);
    refusal.contentType = "application/xml";
    service.addRoute(refusal);
    // The completion reports the project post alone; the refused thumbnail comes after it and does
    // not change the result.
    EXPECT_EQ(true, upload(id));
    ASSERT_TRUE(runUntil([&] { return failedLine().has_value(); }));
    EXPECT_EQ(0u, failedLine()->find("Uploaded Project Thumbnail Image Failed: <Error>xxx"));
    EXPECT_GT(400u, failedLine()->size());

    // failedLine returns the first match, so the earlier refusal would otherwise satisfy the next
    // wait.
    lines.clear();
    service.injectFailure("GET", "/apiv2/projects/createThumb/", WebFailure::missingMember("filename"), true);
    auto thumbnailUploads = service.requestsTo("POST", "/thumbnails-bucket").size();
    EXPECT_EQ(true, upload(id));
    ASSERT_TRUE(runUntil([&] { return failedLine().has_value(); }));
    EXPECT_EQ("Uploaded Project Thumbnail Image Failed: Missing Key", failedLine());
    // Without a filename in the answer there is nothing to build a form from, so the failure comes
    // before any second request to the bucket.
    EXPECT_EQ(thumbnailUploads, service.requestsTo("POST", "/thumbnails-bucket").size());
}

} // namespace

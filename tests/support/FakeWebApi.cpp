// The ready web API of FakeWebService: fixture answers for every endpoint the web clients call.

#include "tests/support/FakeWebService.h"

#include <httplib.h>

namespace testing_support {

namespace {

    // A 1x1 RGBA PNG and a 1x1 GIF: the smallest real pictures.
    const unsigned char kPng[] = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
        0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4,
        0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00,
        0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42,
        0x60, 0x82 };
    const unsigned char kGif[] = { 0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x0A, 0x00, 0x01, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
        0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B };

    // The size is passed along because picture bytes contain zeros; a string built from the
    // pointer alone would end at the first one.
    std::string bytesOf(const unsigned char* data, std::size_t size)
    {
        return std::string(reinterpret_cast<const char*>(data), size);
    }

    // `features` is pasted in as raw JSON, so a caller passes a whole value such as a list or the
    // word null. `n` only changes the query, which gives each asset its own addresses on the one
    // picture path.
    std::string asset(const std::string& base, int n, const char* features)
    {
        return "{\"type\":\"sticker\",\"url\":\"" + base + "/downloads/thumb.png?a=" + std::to_string(n)
            + "\",\"thumbnail\":\"" + base + "/downloads/thumb.png?t=" + std::to_string(n)
            + "\",\"tags\":[\"cat\",\"cute\"],\"features\":" + features + "}";
    }

    // `caption` goes between quotes unescaped, so it must hold no quote or backslash. The sizes
    // mix numbers with a quoted "640", so a reader has to take both forms.
    std::string templateObject(const std::string& base, int n, int sequence, const char* caption)
    {
        return "{\"imageName\":\"tpl-" + std::to_string(n) + "\",\"userName\":\"maker\",\"thumbnail\":\"" + base
            + "/downloads/thumb.png\",\"src\":\"" + base + "/downloads/template.json?n=" + std::to_string(n)
            + "\",\"caption\":\"" + caption + "\",\"sequence\":" + std::to_string(sequence)
            + ",\"tags\":[\"party\"],\"thumbnailWidth\":480,\"thumbnailHeight\":\"640\",\"srcWidth\":1080,"
              "\"srcHeight\":1440}";
    }

    // The four members are the ones PolicyMissingMember in injectFailure leaves out one at a time;
    // keep the two lists the same.
    std::string policyAnswer(const std::string& fileName)
    {
        return "{\"policy\":\"eyJjb25kaXRpb25zIjpbXX0=\",\"signature\":\"c2lnbmF0dXJl\",\"access_key\":\"AKFAKE\","
               "\"filename\":\""
            + fileName + "\"}";
    }

} // namespace

// The base address is read once and written into the bodies, so the links in these answers lead
// back to this service at the address it has during this call.
void FakeWebService::installWebApi(WebApiNames names)
{
    auto base = baseUrl();
    // For endpoints whose path goes on after the last slash, with a search term for example. The
    // route comes in by value, so the caller's own is not changed.
    auto prefixed = [](FakeRoute route) {
        route.matchPrefix = true;
        return route;
    };
    auto assets = "[" + asset(base, 1, "[\"Color\"]") + "," + asset(base, 2, "null") + "]";
    // The awkward cases are deliberate data: one id is a number and the other a string, the
    // sequences run against the list order, and the second category has no assets.
    auto categories = "[{\"id\":1,\"name\":\"Cats\",\"tag\":\"cat\",\"sequence\":2,\"lumettoAssets\":" + assets
        + "},{\"id\":\"2\",\"name\":\"Dogs\",\"tag\":\"dog\",\"sequence\":1,\"lumettoAssets\":[]}]";
    // Listed as 1, 2, 3 with sequences 5, 1, 3, so sorting by sequence gives 2, 3, 1 and differs
    // from the order received. The second has an empty caption.
    auto templates = "[" + templateObject(base, 1, 5, "Happy birthday") + "," + templateObject(base, 2, 1, "") + ","
        + templateObject(base, 3, 3, "Good morning") + "]";

    addRoute(FakeRoute::json("GET", "/apiv2/lumettoAsset/featuredBackground", categories));
    addRoute(FakeRoute::json("GET", "/apiv2/lumettoAsset/featured", categories));
    addRoute(FakeRoute::json("GET", "/apiv2/lumettoTemplate/featured",
        "[{\"id\":7,\"name\":\"Birthday\",\"tag\":\"birthday\",\"sequence\":1,\"photoResponses\":" + templates + "}]"));
    addRoute(prefixed(FakeRoute::json("GET", "/apiv2/lumettoTemplate/search/", templates)));
    addRoute(prefixed(FakeRoute::json("GET", "/apiv2/lumettoAsset/search/", assets)));
    addRoute(prefixed(FakeRoute::json("GET", "/apiv2/lumettoAsset/searchTag/", "[\"cat\",\"cats\",\"catwalk\"]")));
    auto tagQuery = prefixed(FakeRoute::json("GET", "/apiv2/projectTag/query/", "{\"projects\":" + templates + "}"));
    addRoute(tagQuery);
    // The same path gets a second route with another answer shape, for queries with tagOnly=1. As
    // the later of the two, it is the one installedRoute finds for this path.
    tagQuery.query = { { "tagOnly", "1" } };
    tagQuery.body = "{\"tags\":[\"birthday\",\"birthday party\"]}";
    addRoute(tagQuery);
    addRoute(FakeRoute::json("POST", "/apiv2/projectAssets/ai", "{\"src\":\"" + base + "/downloads/ai-result.png\"}"));
    addRoute(FakeRoute::json("GET", "/apiv2/applications",
        "[{\"id\":\"other\",\"name\":\"Other\",\"sequence\":2},{\"id\":\"first\",\"name\":\"First\",\"sequence\":1}]"));
    // The second hit has a user but no picture addresses, so a client meets an incomplete entry
    // beside a full one.
    addRoute(FakeRoute::json("GET", "/pixabay/search",
        "{\"total\":2,\"hits\":[{\"user\":\"anna\",\"previewURL\":\"" + base + "/downloads/thumb.png\",\"fullHDURL\":\""
            + base + "/downloads/thumb.png?full\",\"previewWidth\":150,\"previewHeight\":\"99\"},{\"user\":\"bo\"}]}"));

    // The slash at the end keeps this prefix from also matching createThumb/ below, and the plain
    // projectAssets route is left without prefix matching so that it does not take either.
    addRoute(prefixed(FakeRoute::json("POST", "/apiv2/projectAssets/create/", policyAnswer("asset-object.png"))));
    addRoute(prefixed(FakeRoute::json("POST", "/apiv2/projectAssets/createThumb/", policyAnswer("asset-thumb.jpg"))));
    addRoute(
        FakeRoute::json("POST", "/apiv2/projectAssets", "{\"src\":\"" + base + "/downloads/thumb.png?uploaded\"}"));
    addRoute(FakeRoute::json("POST", "/apiv2/projects", "{\"src\":\"" + base + "/web/project\"}"));
    addRoute(prefixed(FakeRoute::json("GET", "/apiv2/projects/createThumb/", policyAnswer("project-thumb.jpg"))));
    addRoute(FakeRoute::json("POST", "/apiv2/auth/legacytoken", "{\"access_token\":\"fake-access-token\"}"));
    // This token comes inside a list, while the legacy one above is a bare object.
    addRoute(FakeRoute::json("POST", "/apiv2/auth/apple", "[{\"access_token\":\"fake-apple-token\"}]"));

    // A bucket is addressed by its name as the path. Only status 201 carries an XML body: the
    // images bucket answers 200 with nothing, the thumbnails bucket 201 with the key.
    auto bucket = [](const std::string& name, int status) {
        FakeRoute route;
        route.method = "POST";
        route.path = "/" + name;
        route.status = status;
        route.contentType = "application/xml";
        route.body = status == 201 ? "<PostResponse><Key>k</Key></PostResponse>" : "";
        return route;
    };
    addRoute(bucket(names.imagesBucket, 200));
    addRoute(bucket(names.thumbnailsBucket, 201));

    auto giphyItem = [&](int n) {
        return "{\"type\":\"gif\",\"images\":{\"original\":{\"url\":\"" + base
            + "/downloads/anim.gif?g=" + std::to_string(n) + "\",\"mp4\":\"" + base
            + "/downloads/clip.mp4\",\"width\":\"480\",\"height\":270}," + "\"fixed_height\":{\"url\":\"" + base
            + "/downloads/anim.gif?t=" + std::to_string(n) + "\",\"width\":356,\"height\":200}}}";
    };
    // The third entry has no images. Offset 0 and count 2 of a total of 40 tell the client that
    // more pages follow.
    auto giphyPage = "{\"data\":[" + giphyItem(1) + "," + giphyItem(2)
        + ",{\"type\":\"gif\"}],\"pagination\":{\"offset\":0,\"count\":2,\"total_count\":40}}";
    for (const char* path : { "/v1/gifs/search", "/v1/gifs/trending", "/v1/stickers/search", "/v1/stickers/trending" })
        addRoute(FakeRoute::json("GET", path, giphyPage));

    // Only the tinygif has dims; the mediumgif comes without a size.
    auto tenorItem = [&](int n) {
        return "{\"id\":\"" + std::to_string(n) + "\",\"media\":[{\"tinygif\":{\"url\":\"" + base
            + "/downloads/anim.gif?tiny=" + std::to_string(n) + "\",\"dims\":[220,124]},\"mediumgif\":{\"url\":\""
            + base + "/downloads/anim.gif?m=" + std::to_string(n) + "\"},\"mp4\":{\"url\":\"" + base
            + "/downloads/clip.mp4\"}}]}";
    };
    // The last result has an empty media list, and the position of the next page is a string, not
    // a number.
    auto tenorPage = "{\"results\":[" + tenorItem(1) + "," + tenorItem(2) + ",{\"media\":[]}],\"next\":\"24\"}";
    addRoute(FakeRoute::json("GET", "/v1/search", tenorPage));
    addRoute(FakeRoute::json("GET", "/v1/trending", tenorPage));

    addRoute(FakeRoute::json("GET", "/v7.0/images/search",
        "{\"_type\":\"Images\",\"value\":[{\"thumbnailUrl\":\"" + base + "/downloads/thumb.png?b=1\",\"contentUrl\":\""
            + base + "/downloads/thumb.png?c=1\",\"width\":640,\"height\":480},{\"thumbnailUrl\":\"" + base
            + "/downloads/thumb.png?b=2\"}],\"nextOffset\":52}"));

    // The first photo's download_location, /photos/abc/download, is answered by the /photos/
    // prefix route below. The second result has no urls at all.
    addRoute(FakeRoute::json("GET", "/search/photos",
        "{\"total\":60,\"total_pages\":2,\"results\":[{\"width\":4000,\"height\":\"3000\",\"urls\":{\"raw\":\"" + base
            + "/downloads/thumb.png?raw\",\"thumb\":\"" + base
            + "/downloads/thumb.png?thumb\"},\"user\":{\"name\":\"Ada\",\"links\":{\"html\":\"" + base
            + "/@ada\"}},\"links\":{\"download_location\":\"" + base
            + "/photos/abc/download?ixid=1\"}},{\"user\":{\"name\":\"no urls\"}}]}"));
    addRoute(prefixed(FakeRoute::json("GET", "/photos/", "{\"url\":\"" + base + "/downloads/thumb.png\"}")));

    addRoute(FakeRoute::bytes("/downloads/template.json",
        "{\"id\":\"tpl\",\"stage\":{\"children\":[]},\"canvas\":{\"width\":1080,\"height\":1440}}",
        "application/json"));
    addRoute(FakeRoute::bytes("/downloads/thumb.png", bytesOf(kPng, sizeof kPng), "image/png"));
    addRoute(FakeRoute::bytes("/downloads/ai-result.png", bytesOf(kPng, sizeof kPng), "image/png"));
    addRoute(FakeRoute::bytes("/downloads/anim.gif", bytesOf(kGif, sizeof kGif), "image/gif"));
    // The length is given because the data starts with zero bytes: 4 bytes and the 8 letters make
    // 12. The literal is split since the f would otherwise be read as another hex digit of \x18.
    addRoute(FakeRoute::bytes("/downloads/clip.mp4",
        std::string("\0\0\0\x18"
                    "ftypmp42",
            12),
        "video/mp4"));
}

// Compares the path with the route's own, even for a prefix route: "/photos/" finds one,
// "/photos/abc" does not. The query is not compared. The result is a copy made under the lock, so
// it stays valid afterwards.
std::optional<FakeRoute> FakeWebService::installedRoute(const std::string& method, const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    // Newest first, so a route added over an earlier one with the same method and path is the one
    // returned.
    for (auto route = m_routes.rbegin(); route != m_routes.rend(); ++route) {
        if (route->method == method && route->path == path)
            return *route;
    }
    return std::nullopt;
}

// Adds a changed copy of the installed route on top of it rather than editing it, so whatever a
// failure kind does not set stays as in the normal answer. With no such route it starts from a
// default one.
void FakeWebService::injectFailure(
    const std::string& method, const std::string& path, WebFailure failure, bool matchPrefix)
{
    FakeRoute route;
    if (auto installed = installedRoute(method, path))
        route = *installed;
    route.method = method;
    route.path = path;
    // Taken from the argument, not from the copied route: for a prefix endpoint the caller must
    // pass true, or the failure is tied to the bare path.
    route.matchPrefix = matchPrefix;
    // Without this, a failure copied from the tagOnly route would still be bound to that query.
    route.query.clear();
    switch (failure.kind) {
    // The status stays 200, so the error can be seen only in the body.
    case WebFailure::Kind::ErrorText:
        route.status = 200;
        route.contentType = "application/json";
        route.body = "{\"Error\":\"Something went wrong\"}";
        break;
    case WebFailure::Kind::HtmlBody:
        route.status = 500;
        route.contentType = "text/html";
        route.body = "<html><body><h1>502 Bad Gateway</h1></body></html>";
        break;
    case WebFailure::Kind::Status:
        route.status = failure.status;
        break;
    case WebFailure::Kind::ClosedConnection:
        route.failure = FakeRoute::Failure::CloseMidBody;
        // There must be a middle to break off in, and some answers are empty, such as the images
        // bucket's.
        if (route.body.size() < 2)
            route.body = "{\"partial\":true}";
        break;
    case WebFailure::Kind::Delay:
        route.delay = failure.delay;
        break;
    // Builds a policy answer without the named member: for "signature" it is policy, access_key
    // and filename. A name that matches none of the four leaves the answer complete.
    case WebFailure::Kind::PolicyMissingMember: {
        static const char* members[] = { "policy", "signature", "access_key", "filename" };
        route.status = 200;
        route.contentType = "application/json";
        std::string body = "{";
        for (const char* member : members) {
            if (failure.member == member)
                continue;
            // Goes by what is already written, not by the position in the list, since the first
            // member may be the one skipped.
            if (body.size() > 1)
                body += ",";
            body += std::string("\"") + member + "\":\"" + (std::string(member) == "filename" ? "x.png" : "v") + "\"";
        }
        route.body = body + "}";
        break;
    }
    case WebFailure::Kind::Hold:
        route.failure = FakeRoute::Failure::HoldUntilReleased;
        break;
    }
    addRoute(std::move(route));
}

// Keeps the order of requests(). With `matchPrefix`, calls to one endpoint with different endings
// are gathered together; the method must match exactly either way.
std::vector<RecordedRequest> FakeWebService::requestsTo(
    const std::string& method, const std::string& path, bool matchPrefix) const
{
    std::vector<RecordedRequest> matching;
    for (auto& request : requests()) {
        bool pathMatches = matchPrefix ? request.path.starts_with(path) : request.path == path;
        if (request.method == method && pathMatches)
            matching.push_back(std::move(request));
    }
    return matching;
}

} // namespace testing_support

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "services/LMServiceError.h"
#include "services/MediaServiceAnswer.h"

namespace services {

enum class LM_GIPHY_CONTENT_TYPE {
    gif,
    sticker,
    video,
};

// One item of the first GIF service: the full GIF, its MP4 and its animated thumbnail. Shared by the
// lists that show it. Main thread.
class LMGiphyObject {
public:
    // Null when the element has no "images" object.
    static Ref<LMGiphyObject> initWithJSON(const base::Json& element);

    LM_GIPHY_CONTENT_TYPE type { LM_GIPHY_CONTENT_TYPE::gif };
    std::optional<base::Url> url;
    std::optional<base::Url> thumbURL;
    std::optional<base::Url> mp4Url;
    double width { 0 };
    double height { 0 };
};

// The client of the first GIF service: searches GIFs and stickers and keeps the trending lists for the
// run. Host and key come from the remote configuration; without either nothing is sent. Main thread.
class LMGiphyEngine {
public:
    using Records = std::optional<std::vector<Ref<LMGiphyObject>>>;
    // Records, the offset of the next page (none: the list has ended) and the error.
    using Completion = std::function<void(Records, std::optional<std::int64_t>, std::optional<LMServiceError>)>;
    using ListCompletion = std::function<void(const std::vector<Ref<LMGiphyObject>>&)>;

    enum class Kind {
        gifs,
        stickers,
    };

    static LMGiphyEngine& shared();
    LMGiphyEngine() = default;

    const std::string GIPHY_API_GIF_SEARCH { "/v1/gifs/search" };
    const std::string GIPHY_API_GIF_TRENDING { "/v1/gifs/trending" };
    const std::string GIPHY_API_STICKER_SEARCH { "/v1/stickers/search" };
    const std::string GIPHY_API_STICKER_TRENDING { "/v1/stickers/trending" };
    const std::string GIPHY_API_CLIP_SEARCH { "/v1/clips/search" };
    const std::string GIPHY_API_CLIP_TRENDING { "/v1/clips/trending" };
    static constexpr std::int64_t pageLimit = 20;

    TrendingPages<LMGiphyObject, std::int64_t> trendingGIFs;
    TrendingPages<LMGiphyObject, std::int64_t> trendingStickers;

    // The configured API host ("" when none).
    std::string GIPHY_API_BASE_URL() const;
    // The configured upload host followed by "/v1/gifs" ("" when none); the app uploads nothing yet.
    std::string GIPHY_API_UPLOAD_URL() const;
    std::string apiKey() const;

    void request(const std::string& path, const base::Json& parameters, Completion);
    // The answer handler every request ends in: the page's records and the next page's mark, or why there is
    // none (the transfer's failure, an answer that is no object, the service's own "Error" text).
    static void parseResponse(const base::Expected<base::Json>&, const Completion&);
    void search(Kind, const std::string& text, std::optional<std::int64_t> offset, Completion);
    // The kind's trending list so far, or with one more page; an ask while a page is on its way
    // hears that page.
    void getTrending(Kind, bool loadMore, ListCompletion);
    void getTrendingGIFs(bool loadMore, ListCompletion);
    void getTrendingStickers(bool loadMore, ListCompletion);
    void storeTrendingPage(Records, std::optional<std::int64_t> nextOffset, const ListCompletion&, Kind);

private:
    TrendingPages<LMGiphyObject, std::int64_t>& trendingOf(Kind);
};

} // namespace services

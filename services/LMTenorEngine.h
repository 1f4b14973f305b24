#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "services/LMServiceError.h"
#include "services/MediaServiceAnswer.h"

namespace services {

// One result of the second GIF service: medium GIF, MP4 and small animated thumbnail with its size.
// Shared by the lists that show it. Main thread.
class LMTenorObject {
public:
    // Null without a media object holding "tinygif" and "mp4" objects.
    static Ref<LMTenorObject> initWithJSON(const base::Json& result);

    std::optional<base::Url> gifUrl;
    std::optional<base::Url> mp4Url;
    std::optional<base::Url> thumbGIFUrl;
    double width { 0 };
    double height { 0 };
};

// The client of the second GIF service: GIF search and the trending list, kept for the run and paged by
// the service's position text. Host and key come from the remote configuration; without either nothing is
// sent. Main thread.
class LMTenorEngine {
public:
    using Records = std::optional<std::vector<Ref<LMTenorObject>>>;
    // Records, the next position (none: the list has ended) and the error.
    using Completion = std::function<void(Records, std::optional<std::string>, std::optional<LMServiceError>)>;
    using ListCompletion = std::function<void(const std::vector<Ref<LMTenorObject>>&)>;

    static LMTenorEngine& shared();
    LMTenorEngine() = default;

    const std::string TENOR_USERNAME { "lumetto" };
    const std::string kTENOR_ANONYMOUS_ID { "kTenorAnonymousID" };
    static constexpr std::int64_t pageLimit = 24;

    TrendingPages<LMTenorObject, std::string> trending;

    // Addresses on the configured API host; "" when none is configured.
    // The anonymous-id endpoint, held for a per-user id that no request sends yet.
    std::string TENOR_API_Anonymous_ID_URL() const;
    std::string TENOR_API_SEARCH_URL() const;
    std::string TENOR_API_TRENDING_URL() const;
    std::string apiKey() const;

    void request(const std::string& url, const base::Json& parameters, Completion);
    // The answer handler every request ends in: the page's records and the next page's mark, or why there is
    // none (the transfer's failure, an answer that is no object, the service's own "Error" text).
    static void parseResponse(const base::Expected<base::Json>&, const Completion&);
    void searchGIFs(const std::string& text, const std::optional<std::string>& position, Completion);
    // The trending list so far, from the run's list or with one more page; an ask while a page is on its way
    // hears that page.
    void getTrendingGIFs(bool loadMore, ListCompletion);
    void storeTrendingPage(Records, std::optional<std::string> next, const ListCompletion&);

private:
    std::string endpoint(std::string_view path) const;
};

} // namespace services

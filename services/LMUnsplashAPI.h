#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/Url.h"

namespace services {

// One photo of the stock-photo service, with its photographer and the address that counts its downloads.
class LMUnsplashObject {
public:
    // Null unless "urls" is an object.
    static Ref<LMUnsplashObject> initWithJSON(const base::Json& photo);

    std::string creatorName;
    std::optional<std::string> creatorLink;
    std::optional<base::Url> url;
    std::optional<base::Url> thumbURL;
    std::optional<std::string> download_location;
    double width { 0 };
    double height { 0 };

    // The photographer's page crediting the source (the edition's raw value); none without a link.
    std::optional<std::string> attributionURL(const std::string& source) const;
    // Tells the service the photo was picked: only to an https address on the configured API host, and
    // only with a client id.
    void trackDownload() const;
};

// A link to the stock-photo service's page crediting the source (the edition's raw value, percent-encoded),
// as its terms ask of every link to it.
std::string stockPhotoAttributionLink(const std::string& link, const std::string& source);
// The service's own home page, credited from the app's screens.
std::string stockPhotoHomeAttributionLink();

// The stock-photo search client. Client id and API host come from the remote configuration; without
// either nothing is sent. Main thread.
class LMUnsplashAPI {
public:
    LMUnsplashAPI() = delete;

    // Records (none on failure), the last-page flag and a failure message.
    using Completion = std::function<void(
        std::optional<std::vector<Ref<LMUnsplashObject>>>, bool isLastPage, std::optional<std::string> message)>;

    static void searchPhotos(const std::string& text, std::int64_t page, std::int64_t perPage, Completion);
    static void handleSearchResponse(const base::Expected<base::Json>&, std::int64_t page, const Completion&);
};

} // namespace services

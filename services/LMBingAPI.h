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

// One picture of a web image search answer.
class LMBingObject {
public:
    // Null unless "thumbnailUrl" and "contentUrl" are texts.
    static Ref<LMBingObject> initWithJSON(const base::Json& element);

    std::optional<base::Url> url;
    std::optional<base::Url> thumbURL;
    double width { 0 };
    double height { 0 };
};

// The web image search client. First pages come from the answer cache when it has them. Key and endpoint
// come from the remote configuration; without either nothing is sent. Main thread.
class LMBingAPI {
public:
    LMBingAPI() = delete;

    // Records (none on failure), the next offset, the end flag and a failure message.
    using Completion = std::function<void(std::optional<std::vector<Ref<LMBingObject>>>, std::int64_t nextOffset,
        bool isEnd, std::optional<std::string> message)>;

    static void searchImages(
        const std::string& text, bool transparentOnly, std::int64_t offset, std::int64_t count, Completion);
    static void handleSearchResponse(
        const base::Expected<base::Json>&, const std::string& trimmedText, const Completion&);
};

} // namespace services

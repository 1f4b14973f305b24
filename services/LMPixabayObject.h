#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/base/Url.h"

namespace services {

// One image of the second stock source, reached through the maker's web service.
class LMPixabayObject {
public:
    // Null unless "previewURL" and "fullHDURL" are texts.
    static Ref<LMPixabayObject> initWithJSON(const base::Json& image);

    std::string creatorName;
    std::optional<base::Url> url;
    std::optional<base::Url> thumbURL;
    double width { 0 };
    double height { 0 };

    using Completion = std::function<void(std::optional<std::vector<Ref<LMPixabayObject>>>)>;
    // Nothing for empty text or offline (after the offline alert); otherwise a list, possibly empty.
    static void search(const std::string& text, Completion);
    static void handleSearchResponse(bool success, const base::Json& value, const Completion&);
};

} // namespace services

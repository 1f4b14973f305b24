#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/LMTemplateList.h"

namespace services {

// The AI creation modes, as the suggestion requests name them.
enum class LMAICreateMode {
    standard,
    emoji,
    app_icon,
};

// The process-wide caches of AI prompt suggestions and style lists the AI screens read. Main thread.
class LMOpenAIEngine {
public:
    LMOpenAIEngine() = delete;

    // A present list replaces the suggestions; the completion gets the suggestions either way.
    static void cacheSuggestions(
        const std::optional<std::vector<std::string>>&, const std::function<void(const std::vector<std::string>&)>&);
    // A present list is kept under its tag; the completion gets the list given.
    static void cacheStyles(const std::optional<shell::LMTemplateList>&, const std::string& styleTag,
        const std::function<void(const std::optional<shell::LMTemplateList>&)>&);

    static std::vector<std::string>& suggestions();
    static std::map<std::string, shell::LMTemplateList>& styles();
};

} // namespace services

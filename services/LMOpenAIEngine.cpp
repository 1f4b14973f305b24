/*
 * Holds two caches that live for the whole process. Each is a function-local static, made at its
 * first use and handed out by reference, so a change made through the accessor changes the cache
 * itself.
 */
#include "services/LMOpenAIEngine.h"

namespace services {

std::vector<std::string>& LMOpenAIEngine::suggestions()
{
    static std::vector<std::string> list;
    return list;
}

std::map<std::string, shell::LMTemplateList>& LMOpenAIEngine::styles()
{
    static std::map<std::string, shell::LMTemplateList> lists;
    return lists;
}

void LMOpenAIEngine::cacheSuggestions(const std::optional<std::vector<std::string>>& list,
    const std::function<void(const std::vector<std::string>&)>& completion)
{
    if (list)
        suggestions() = *list;
    if (completion)
        completion(suggestions());
}

// An absent list leaves the tag's entry alone, and the completion then hears nothing rather than
// the cached list.
void LMOpenAIEngine::cacheStyles(const std::optional<shell::LMTemplateList>& list, const std::string& styleTag,
    const std::function<void(const std::optional<shell::LMTemplateList>&)>& completion)
{
    if (list)
        styles()[styleTag] = *list;
    if (completion)
        completion(list);
}

} // namespace services

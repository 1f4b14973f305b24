#include "platform/base/LanguageDirection.h"

#include <cstdlib>
#include <unicode/uloc.h>

namespace base {

bool isRightToLeftLocale(std::string_view localeName)
{
    // ICU takes the language, script and region only: the code set (".UTF-8") and modifier ("@euro") go.
    auto end = localeName.find_first_of(".@");
    std::string language(localeName.substr(0, end));
    if (language.empty() || language == "C" || language == "POSIX")
        return false;
    return uloc_isRightToLeft(language.c_str());
}

std::string userMessagesLocaleName()
{
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

} // namespace base

#include "platform/host/DroppedText.h"

#include <string>
#include <system_error>
#include <unistd.h>

#include "platform/base/Url.h"

namespace host {

namespace {

    std::string_view trimmed(std::string_view text)
    {
        constexpr std::string_view kSpace = " \t\r\n";
        auto first = text.find_first_not_of(kSpace);
        if (first == std::string_view::npos)
            return {};
        return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
    }

    bool isThisMachine(const std::optional<std::string>& host)
    {
        if (!host || host->empty() || *host == "localhost")
            return true;
        char name[256] = {};
        return ::gethostname(name, sizeof(name) - 1) == 0 && *host == name;
    }

} // namespace

std::optional<std::filesystem::path> fileOfDroppedText(std::string_view text)
{
    text = trimmed(text);
    std::filesystem::path file;
    if (text.starts_with("file:")) {
        auto url = base::Url::parse(text);
        if (!url || !url->isFileUrl() || !isThisMachine(url->host()) || url->path().empty())
            return std::nullopt;
        file = url->path();
    } else if (text.starts_with('/')) {
        file = std::string(text);
    } else {
        return std::nullopt;
    }
    // A path in text is taken only for what is there; a file URL is the file manager's own word for a file, and
    // the app tells when it is missing.
    std::error_code error;
    if (!text.starts_with("file:") && !std::filesystem::exists(file, error))
        return std::nullopt;
    return file;
}

} // namespace host

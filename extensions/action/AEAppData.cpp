#include "extensions/action/AEAppData.h"

#include <fstream>
#include <istream>
#include <unistd.h>

#include "platform/base/Paths.h"
#include "platform/base/PercentEncoding.h"
#include "platform/base/Url.h"

AEAppData& AEAppData::shared()
{
    static AEAppData data;
    return data;
}

void AEAppData::setup(const std::string& appGroupIdentifier)
{
    m_appGroupID = appGroupIdentifier;
    m_baseURL.reset();
    std::error_code error;
    auto folder = base::Paths::groupContainer() / kTempFolderPath;
    if (!std::filesystem::exists(folder, error))
        std::filesystem::create_directories(folder, error);
    m_baseURL = folder;
}

std::optional<std::string> AEAppData::writeSharedFile(std::istream& data, const std::string& typeIdentifier)
{
    if (!m_baseURL)
        return std::nullopt;
    auto file = *m_baseURL / kSharedFileName;
    auto partial = *m_baseURL / (std::string(kSharedFileName) + ".partial-" + std::to_string(::getpid()));
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << data.rdbuf();
        out.close();
        if (!out || data.bad()) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return std::nullopt;
        }
    }
    // A rename replaces what was there (a link or another name of a file included) in one step.
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return std::nullopt;
    }
    auto url = base::Url::fileUrl(file).absoluteString();
    return "url=" + base::percentEncode(url, base::UrlAllowed::QueryItem)
        + "&type=" + base::percentEncode(typeIdentifier, base::UrlAllowed::QueryItem);
}

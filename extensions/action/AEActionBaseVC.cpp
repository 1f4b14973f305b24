#include "extensions/action/AEActionBaseVC.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/wait.h>

#include "extensions/action/AEAppData.h"
#include "platform/base/Strings.h"
#include "platform/base/Url.h"
#include "platform/cloud/WebPage.h"

namespace {

bool startsWith(std::span<const std::uint8_t> bytes, size_t offset, std::string_view text)
{
    return bytes.size() >= offset + text.size() && std::memcmp(bytes.data() + offset, text.data(), text.size()) == 0;
}

// xdg-open answers 0 once a handler took the URL and non-zero when there is none; it is waited for.
base::Expected<void> runAndWait(const std::vector<std::string>& argv)
{
    ASSIGN_OR_RETURN(pid_t pid, cloud::WebPage::spawnProcess(argv));
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return base::makeError(base::ErrorCode::Io, argv[0] + " could not be waited for");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return base::makeError(base::ErrorCode::Io, argv[0] + " found no handler");
    return {};
}

std::string defaultAppProgram()
{
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto beside = self.parent_path() / "vantor";
        if (std::filesystem::is_regular_file(beside, error))
            return beside.string();
    }
    return "vantor";
}

} // namespace

AEActionBaseVC::AEActionBaseVC()
    : openWithHandler(&runAndWait)
    , startApp(&cloud::WebPage::spawnDetached)
    , appProgram(defaultAppProgram())
{
}

void AEActionBaseVC::viewDidLoad()
{
    AEAppData::shared().setup(mAppGroupID);
}

std::optional<std::string> AEActionBaseVC::typeIdentifier(std::span<const std::uint8_t> head)
{
    if (startsWith(head, 0, "\x89PNG\r\n\x1a\n"))
        return "public.png";
    if (startsWith(head, 0, "\xFF\xD8\xFF"))
        return "public.jpeg";
    if (startsWith(head, 0, "GIF87a") || startsWith(head, 0, "GIF89a"))
        return "com.compuserve.gif";
    // ISO media: a "ftyp" box first; its major brand tells a QuickTime movie from the MP4 family. Still-image
    // brands in the same box format are not videos.
    if (startsWith(head, 4, "ftyp")) {
        if (startsWith(head, 8, "qt  "))
            return "com.apple.quicktime-movie";
        for (auto* still : { "heic", "heix", "avif", "mif1", "msf1" }) {
            if (startsWith(head, 8, still))
                return std::nullopt;
        }
        return "public.mpeg-4";
    }
    return std::nullopt;
}

int AEActionBaseVC::handleInputItems(const std::filesystem::path& file, std::string& message)
{
    // The name goes into messages printed and shown on one line, whatever bytes it holds.
    std::string name = base::printableText(file.string());
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        message = "not a file: " + name;
        return 1;
    }
    // The app opens nothing larger, so nothing larger is copied (the copy stops there too, should it grow).
    auto size = std::filesystem::file_size(file, error);
    if (!error && size > AEAppData::kMaximumFileBytes) {
        message = name + " is larger than the app opens (2 GB)";
        return 1;
    }
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    std::array<std::uint8_t, 16> head {};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    if (!in && !in.eof()) {
        // The system's reason, as the open or the read left it: the user can act on "Permission denied".
        int error = errno;
        message = "cannot read " + name + (error ? std::string(": ") + std::strerror(error) : "");
        return 1;
    }
    auto type = typeIdentifier(std::span(head.data(), size_t(in.gcount())));
    if (!type) {
        message = name + " is not a PNG, JPEG, GIF, MP4 or MOV file";
        return 1;
    }
    in.clear();
    in.seekg(0);
    if (auto failure = didLoadData(in, *type)) {
        message = *failure;
        return 1;
    }
    return 0;
}

std::optional<std::string> AEActionBaseVC::didLoadData(std::istream& data, const std::string& type)
{
    auto query = AEAppData::shared().writeSharedFile(data, type);
    if (!query)
        return "the file could not be stored for the app";
    if (!openMainApp(*query))
        return "the app could not be opened";
    return std::nullopt;
}

bool AEActionBaseVC::openMainApp(const std::string& query)
{
    if (mAppURLScheme.empty())
        return false;
    std::string text = mAppURLScheme + "://edit?" + query;
    if (!base::Url::parse(text))
        return false;
    if (openWithHandler && openWithHandler({ "xdg-open", text }).hasValue())
        return true;
    // No desktop handler of the scheme (or no xdg-open): the app takes the URL on its command line.
    return startApp && startApp({ appProgram, text }).hasValue();
}

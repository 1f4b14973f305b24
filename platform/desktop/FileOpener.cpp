/*
 * Hands a file to the desktop, first through the portal and then, when that gives no answer,
 * through xdg-open. The public calls differ only in the Way they pass; openWith and showInFolder
 * go through runDetached, which runs the blocking open on a new thread and posts its result to the
 * main queue, while the testing forms run open on the caller's thread. In between, throughPortal
 * decides whether xdg-open gets a turn: an empty optional means go on, and a result, even an
 * error, is final.
 */
#include "platform/desktop/FileOpener.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <thread>
#include <unistd.h>

#include "platform/base/DispatchQueue.h"
#include "platform/desktop/Portal.h"
#include "platform/desktop/Process.h"

namespace desktop {

namespace {

    enum class Way { OpenWith, ShowInFolder };

    // The portal's answer: none when there is no portal (then xdg-open is tried).
    std::optional<base::Expected<void>> throughPortal(
        Way way, const std::filesystem::path& file, const FileOpener::Options& options)
    {
        if (!options.usePortal)
            return std::nullopt;
        // O_PATH yields a descriptor that names the file without needing permission to read it.
        // O_CLOEXEC keeps it out of programs that other threads start meanwhile.
        int fd = ::open(file.c_str(), O_PATH | O_CLOEXEC);
        if (fd < 0)
            return base::makeError(base::ErrorCode::NotFound, "cannot open " + file.string());
        GVariantBuilder settings;
        g_variant_builder_init(&settings, G_VARIANT_TYPE_VARDICT);
        if (way == Way::OpenWith)
            g_variant_builder_add(&settings, "{sv}", "ask", g_variant_new_boolean(true));
        PortalCall call { "org.freedesktop.portal.OpenURI", way == Way::OpenWith ? "OpenFile" : "OpenDirectory" };
        auto response = callPortal(
            call,
            [&](const std::string& token) {
                // Added here because callPortal makes the token only once it is connected, and it
                // listens on a path ending in that token.
                g_variant_builder_add(&settings, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
                // The h value is an index into the call's descriptor list, so 0 picks fd. Passing
                // &settings ends the builder and moves its entries into the tuple.
                return g_variant_new("(sha{sv})", "", 0, &settings);
            },
            options.busAddress, fd);
        ::close(fd);
        // This also covers a portal that failed or went away. With no bus the callback never ran,
        // and the builder still holds its entries until they are cleared here.
        if (!response.answered) {
            g_variant_builder_clear(&settings);
            return std::nullopt;
        }
        // Cancelling the choice of program is the user's answer, not a failure.
        if (response.code == 0 || response.code == 1)
            return base::Expected<void> {};
        return base::makeError(base::ErrorCode::Io, "the desktop could not open " + file.filename().string());
    }

    base::Expected<void> open(Way way, const std::filesystem::path& file, const FileOpener::Options& options)
    {
        // With an error code, exists does not throw; a path that cannot be checked counts as
        // absent.
        std::error_code error;
        if (!std::filesystem::exists(file, error))
            return base::makeError(base::ErrorCode::NotFound, file.string() + " is not there");
        if (auto answer = throughPortal(way, file, options))
            return *answer;
        // Checked beforehand so that a missing xdg-open is reported as Unsupported, not as the
        // NotFound that runProcess gives when a start fails.
        if (!findProgram("xdg-open")) {
            return base::makeError(base::ErrorCode::Unsupported,
                "there is no desktop portal and xdg-open is not installed to open " + file.filename().string());
        }
        auto run = runProcess(FileOpener::xdgOpenCommand(file, way == Way::ShowInFolder), {}, ProcessOutput::Discard);
        if (!run.hasValue())
            return run.error();
        if (run.value().exitStatus != 0) {
            return base::makeError(
                base::ErrorCode::Io, "xdg-open failed (status " + std::to_string(run.value().exitStatus) + ")");
        }
        return {};
    }

    void runDetached(
        Way way, std::filesystem::path file, FileOpener::Completion completion, FileOpener::Options options)
    {
        // The thread owns copies of everything it uses, since it outlives this call and is never
        // joined.
        std::thread([way, file = std::move(file), completion = std::move(completion), options = std::move(options)] {
            auto result = open(way, file, options);
            base::DispatchQueue::main().async([completion, result = std::move(result)]() mutable {
                if (completion)
                    completion(std::move(result));
            });
        }).detach();
    }

} // namespace

std::vector<std::string> FileOpener::xdgOpenCommand(const std::filesystem::path& file, bool folder)
{
    // An absolute path, so xdg-open cannot read it as an option or a URL.
    auto absolute = std::filesystem::absolute(file).lexically_normal();
    // With /tmp as the working directory, "docs/../a.txt" becomes "/tmp/a.txt", and its folder
    // "/tmp".
    return { "xdg-open", (folder ? absolute.parent_path() : absolute).string() };
}

base::Expected<void> FileOpener::openWithNowForTesting(const std::filesystem::path& file, const Options& options)
{
    return open(Way::OpenWith, file, options);
}

base::Expected<void> FileOpener::showInFolderNowForTesting(const std::filesystem::path& file, const Options& options)
{
    return open(Way::ShowInFolder, file, options);
}

void FileOpener::openWith(const std::filesystem::path& file, Completion completion, Options options)
{
    runDetached(Way::OpenWith, file, std::move(completion), std::move(options));
}

void FileOpener::showInFolder(const std::filesystem::path& file, Completion completion, Options options)
{
    runDetached(Way::ShowInFolder, file, std::move(completion), std::move(options));
}

} // namespace desktop

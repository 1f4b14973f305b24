/*
 * Copies data by feeding it to an external clipboard program chosen from the session's
 * environment. copy() runs copyNow() on a worker, because it waits for the program, and brings the
 * result back to the main queue; copyNow() asks copyCommand() for the argument vector on each
 * call.
 */
#include "platform/desktop/Clipboard.h"

#include <cstdlib>

#include "platform/base/DispatchQueue.h"
#include "platform/desktop/Process.h"

namespace desktop {

namespace {

    // A variable set to an empty string counts as unset.
    bool isSet(const char* name)
    {
        const char* value = std::getenv(name);
        return value && *value;
    }

} // namespace

std::optional<std::vector<std::string>> Clipboard::copyCommand(const std::string& mimeType)
{
    // A Wayland session may also run X programs; wl-copy reaches the Wayland clipboard itself, so it comes first.
    if (isSet("WAYLAND_DISPLAY") && findProgram("wl-copy"))
        return std::vector<std::string> { "wl-copy", "--type", mimeType };
    // Also reached in a Wayland session that lacks wl-copy, provided DISPLAY is set as well.
    if (isSet("DISPLAY") && findProgram("xclip"))
        return std::vector<std::string> { "xclip", "-selection", "clipboard", "-t", mimeType, "-i" };
    return std::nullopt;
}

base::Expected<void> Clipboard::copyNow(const std::vector<uint8_t>& data, const std::string& mimeType)
{
    auto command = copyCommand(mimeType);
    if (!command) {
        return base::makeError(base::ErrorCode::Unsupported,
            "copying a picture needs wl-copy (Wayland) or xclip (X11), and neither is installed for this session");
    }
    // Both leave a child behind that serves the clipboard until something else is copied.
    auto run = runProcess(*command, data, ProcessOutput::Discard);
    // This covers a program that could not be run; one that ran and failed shows in its exit
    // status below.
    if (!run.hasValue())
        return run.error();
    if (run.value().exitStatus != 0) {
        return base::makeError(
            base::ErrorCode::Io, command->front() + " failed (status " + std::to_string(run.value().exitStatus) + ")");
    }
    return {};
}

void Clipboard::copy(
    std::vector<uint8_t> data, std::string mimeType, std::function<void(base::Expected<void>)> completion)
{
    base::DispatchQueue::global().async(
        [data = std::move(data), mimeType = std::move(mimeType), completion = std::move(completion)] {
            auto result = copyNow(data, mimeType);
            base::DispatchQueue::main().async([completion, result = std::move(result)]() mutable {
                // Without a completion the copy still happens and its result is dropped.
                if (completion)
                    completion(std::move(result));
            });
        });
}

} // namespace desktop

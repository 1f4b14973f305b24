#include "platform/cloud/WebPage.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "platform/net/WebUrl.h"

extern char** environ;

namespace cloud {

WebPage::WebPage()
    : m_launcher(&WebPage::spawnDetached)
{
}

WebPage::WebPage(Launcher launcher)
    : m_launcher(std::move(launcher))
{
}

WebPage& WebPage::shared()
{
    static WebPage page;
    return page;
}

base::Expected<void> WebPage::open(std::string_view url)
{
    std::string text(url);
    RETURN_IF_ERROR(net::validateWebUrl(text));
    // A checked URL starts with its scheme, so xdg-open cannot take it for an option.
    return m_launcher({ "xdg-open", text });
}

base::Expected<pid_t> WebPage::spawnProcess(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return base::makeError(base::ErrorCode::InvalidArgument, "no program to start");
    std::vector<char*> arguments;
    for (const auto& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ);
    if (error != 0)
        return base::makeError(
            base::ErrorCode::Io, std::string("cannot start ") + argv[0] + ": " + std::strerror(error));
    return pid;
}

base::Expected<void> WebPage::spawnDetached(const std::vector<std::string>& argv)
{
    ASSIGN_OR_RETURN(pid_t pid, spawnProcess(argv));
    // xdg-open hands the page to the browser and exits; waiting for it keeps it from lingering as a zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return {};
}

} // namespace cloud

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "platform/base/Expected.h"

namespace cloud {

// Opens web pages in the user's browser through xdg-open, standing in for the in-app browser and for
// opening outside URLs. The URL goes to xdg-open as one argument of an argument vector, never through a
// shell, so no character in it can start another command. Only http and https pages are opened. The
// launcher can be replaced for tests. Main thread.
class WebPage {
public:
    // Starts the program argv[0] (looked up in PATH) with the arguments and returns without waiting.
    using Launcher = std::function<base::Expected<void>(const std::vector<std::string>& argv)>;

    WebPage();
    explicit WebPage(Launcher);
    static WebPage& shared();

    base::Expected<void> open(std::string_view url);

    void setLauncherForTesting(Launcher launcher) { m_launcher = std::move(launcher); }

    // Starts the program and answers its process id; the caller reaps it.
    static base::Expected<pid_t> spawnProcess(const std::vector<std::string>& argv);
    // Starts the program and reaps it in the background.
    static base::Expected<void> spawnDetached(const std::vector<std::string>& argv);

private:
    Launcher m_launcher;
};

} // namespace cloud

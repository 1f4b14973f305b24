// vantor-action FILE: hands a picture, GIF or video to the editor, which opens it.

#include <algorithm>
#include <iostream>
#include <unistd.h>
#include <vector>

#include "extensions/action/ActionCommandLine.h"
#include "extensions/action/ActionViewController.h"
#include "platform/base/Paths.h"
#include "platform/base/Strings.h"
#include "platform/base/ThreadPool.h"
#include "platform/host/AppMain.h"
#include "platform/host/SdlHost.h"

namespace {

// Why nothing was handed over. Started from a file manager's "Open with", the tool has no terminal to say it on:
// on a desktop the reason shows in a message box too.
void tellWhy(const std::string& why)
{
    std::cerr << "vantor-action: " << base::printableText(why) << std::endl;
    if (::isatty(STDERR_FILENO) || !host::displayAvailable() || why.empty())
        return;
    host::SdlHost::showError("Cannot open in Vantor", ActionCommandLine::messageBoxText(why));
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    auto commandLine = ActionCommandLine::parse(arguments);
    if (!commandLine.hasValue()) {
        std::cerr << "vantor-action: " << base::printableText(commandLine.error().message) << "\n"
                  << ActionCommandLine::usage();
        return 2;
    }
    if (commandLine.value().help) {
        std::cout << ActionCommandLine::usage();
        return 0;
    }
    // The file is handed over through the app's data home: one that cannot be written is said at once, by name.
    if (auto home = base::Paths::checkHome(true); !home.hasValue()) {
        tellWhy("cannot hand " + commandLine.value().file + " to Vantor: " + home.error().toString());
        return base::endProcess(1);
    }
    ActionViewController action;
    action.viewDidLoad();
    std::string message;
    int status = action.handleInputItems(commandLine.value().file, message);
    if (status != 0)
        tellWhy(message);
    return base::endProcess(status);
}

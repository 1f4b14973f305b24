// vantor-action FILE: hands a picture, GIF or video to the editor, which opens it.

#include <algorithm>
#include <iostream>
#include <vector>

#include "extensions/action/ActionCommandLine.h"
#include "extensions/action/ActionViewController.h"
#include "platform/base/Paths.h"
#include "platform/base/ThreadPool.h"

int main(int argc, char** argv)
{
    std::vector<std::string_view> arguments(argv + std::min(argc, 1), argv + argc);
    auto commandLine = ActionCommandLine::parse(arguments);
    if (!commandLine.hasValue()) {
        std::cerr << "vantor-action: " << commandLine.error().message << "\n" << ActionCommandLine::usage();
        return 2;
    }
    if (commandLine.value().help) {
        std::cout << ActionCommandLine::usage();
        return 0;
    }
    // The file is handed over through the app's data home: one that cannot be written is said at once, by name.
    if (auto home = base::Paths::checkHome(true); !home.hasValue()) {
        std::cerr << "vantor-action: cannot hand " << commandLine.value().file
                  << " to Vantor: " << home.error().toString() << "." << std::endl;
        return base::endProcess(1);
    }
    ActionViewController action;
    action.viewDidLoad();
    std::string message;
    int status = action.handleInputItems(commandLine.value().file, message);
    if (status != 0)
        std::cerr << "vantor-action: " << message << std::endl;
    return base::endProcess(status);
}

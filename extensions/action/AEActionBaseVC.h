#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Expected.h"

// The hand-off: a file given to the tool is stored as the shared hand-off file and the app is opened on it
// through its URL scheme ("<scheme>://edit?url=...&type=..."). It shows nothing of its own.
class AEActionBaseVC {
public:
    // Runs a program with its arguments and answers whether it did its job (started, exit status 0).
    using Launcher = std::function<base::Expected<void>(const std::vector<std::string>& argv)>;

    AEActionBaseVC();
    virtual ~AEActionBaseVC() = default;

    virtual void viewDidLoad();
    // Hands `file` over. 0 when the app was asked to open it; otherwise 1 and `message` says why in one line.
    int handleInputItems(const std::filesystem::path& file, std::string& message);
    // Stores the bytes and opens the app; the message when nothing was handed off.
    std::optional<std::string> didLoadData(std::istream& data, const std::string& typeIdentifier);
    // Opens the app on the query: through the desktop's handler of the scheme, else by starting the app
    // itself with the URL. False when neither took it.
    bool openMainApp(const std::string& query);

    // The type identifier the app is told, from the file's first bytes; nothing for what the app cannot open.
    static std::optional<std::string> typeIdentifier(std::span<const std::uint8_t> head);

    std::string mAppGroupID;
    std::string mAppStoreID;
    std::string mAppURLScheme;
    // Replaceable for tests; by default starts the program and waits for it (xdg-open) or leaves it running
    // (the app).
    Launcher openWithHandler;
    Launcher startApp;
    // The app's program: "vantor" beside this one, else looked up in PATH.
    std::string appProgram;
};

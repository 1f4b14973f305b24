#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/Expected.h"

namespace host {

// One running app per user home: the first instance listens on a UNIX socket (mode 0600) in $VANTOR_HOME;
// a later one started with a URL hands the URL over and exits. Only peers running as the same user are
// heard; each connection carries one URL of at most kMaximumUrlBytes, ended by the closing of the
// connection.
class SingleInstance {
public:
    static constexpr size_t kMaximumUrlBytes = 64 * 1024;

    static std::filesystem::path defaultSocketPath();

    // Sends the URL to the instance listening at `socketPath`; true when one took it.
    static bool forward(const std::filesystem::path& socketPath, const std::string& url);

    // Starts listening. `received` runs on the listener's own thread for each URL; the caller moves it to
    // the main queue. Fails when another instance is listening there.
    static base::Expected<std::unique_ptr<SingleInstance>> listen(
        const std::filesystem::path& socketPath, std::function<void(std::string)> received);

    ~SingleInstance();

private:
    SingleInstance(std::filesystem::path, int socket, std::function<void(std::string)>);
    void serve();

    std::filesystem::path m_path;
    int m_socket;
    int m_wakePipe[2] { -1, -1 };
    std::function<void(std::string)> m_received;
    std::thread m_thread;
};

} // namespace host

#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/base/Expected.h"

namespace host {

// One running instance of each program per user home: the first instance listens on a UNIX socket (mode 0600)
// in $VANTOR_HOME named after the program, so the programs sharing the home never take each other's URLs; a
// later one started with a URL hands the URL over and exits. Only peers running as the same user are
// heard; each connection carries one URL of at most kMaximumUrlBytes followed by a NUL byte, and must send
// all of it within the message deadline. Anything else (a fragment, a missing or early terminator, a
// sender that stalls) is dropped, and no sender holds up another.
class SingleInstance {
public:
    static constexpr size_t kMaximumUrlBytes = 64 * 1024;
    static constexpr double kMessageDeadlineSeconds = 1;
    // A live listener answers within its message deadline; the margin covers a busy machine.
    static constexpr double kForwardTimeoutSeconds = kMessageDeadlineSeconds + 1;

    // The socket of the program named `program` ("vantor", "vantor-messages").
    static std::filesystem::path defaultSocketPath(std::string_view program = "vantor");

    // Sends the URL to the instance listening at `socketPath`; true when one took it. Connecting, sending and
    // waiting for the answer each give up after `timeoutSeconds`, so a first instance that is wedged counts
    // as none.
    static bool forward(const std::filesystem::path& socketPath, const std::string& url,
        double timeoutSeconds = kForwardTimeoutSeconds);

    // Starts listening. `received` runs on the listener's own thread for each URL; the caller moves it to
    // the main queue. Each message must be complete within `messageDeadlineSeconds` of its connection.
    // Fails when another instance is listening there.
    static base::Expected<std::unique_ptr<SingleInstance>> listen(const std::filesystem::path& socketPath,
        std::function<void(std::string)> received, double messageDeadlineSeconds = kMessageDeadlineSeconds);

    ~SingleInstance();

private:
    struct Sender;

    SingleInstance(std::filesystem::path, int socket, std::function<void(std::string)>, double messageDeadlineSeconds);
    void serve();
    void acceptSender(std::vector<Sender>&);
    // False once the sender is done with: its message delivered or refused, and the connection closed.
    bool readFrom(Sender&);
    void answer(Sender&, bool taken);

    std::filesystem::path m_path;
    int m_socket;
    double m_messageDeadlineSeconds;
    int m_wakePipe[2] { -1, -1 };
    std::function<void(std::string)> m_received;
    std::thread m_thread;
};

} // namespace host

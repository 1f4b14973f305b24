#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "platform/base/Expected.h"

namespace host {

// One running instance of each program per user home: the first instance listens on a UNIX socket (mode 0600)
// in $VANTOR_HOME named after the program, so the programs sharing the home never take each other's URLs; a
// later start hands its URL over, or asks the first to raise its window when it has none, and exits. Both
// sides deal only with this user: a sender talks only to a socket file of its own (no link) whose listener
// runs as the same user, and a listener hears only senders running as the same user and replaces only a stale
// socket of its own. Each connection carries one message of at most kMaximumUrlBytes (a URL, a push payload,
// or the raise request) followed by a NUL byte, and must send all of it within the message deadline. Anything else (a
// fragment, a missing or early terminator, a sender that stalls) is dropped, and no sender holds up another.
// The listener answers one byte: '1' when it took the message, '2' for a URL the app would not open or a push
// payload it cannot read (refused without being handed on), '0' for what it dropped.
class SingleInstance {
public:
    static constexpr size_t kMaximumUrlBytes = 64 * 1024;
    static constexpr double kMessageDeadlineSeconds = 1;
    // A live listener answers within its message deadline; the margin covers a busy machine.
    static constexpr double kForwardTimeoutSeconds = kMessageDeadlineSeconds + 1;
    // The message asking the running instance to raise its window; no URL starts with a control character.
    static constexpr std::string_view kRaiseMessage = "\x01raise";
    // What starts a message carrying a push payload; the payload follows it.
    static constexpr std::string_view kPushPrefix = "\x01push:";

    // What the listener does with a message; each runs on the listener's own thread, so an implementation moves
    // the work to the main queue. One not implemented takes the message and does nothing.
    class Handlers {
    public:
        virtual ~Handlers() = default;
        virtual void openUrl(std::string url) { (void)url; }
        virtual void raise() { }
        // Whether the app would open the URL; what it would not is refused and never reaches openUrl.
        virtual bool accepts(const std::string& url)
        {
            (void)url;
            return true;
        }
        // Takes a push payload (false refuses it, as one the app cannot read).
        virtual bool push(std::string payload)
        {
            (void)payload;
            return true;
        }
    };

    // What the running instance answered.
    enum class Answer {
        Taken,
        // A URL it would not open.
        Refused,
        // None listens there, it dropped the message, or it did not answer in time.
        None,
    };

    // Whether a push payload fits in one message (with its prefix). A push service's payloads are a few KB at most,
    // and a handed-over URL carries one path: the message limit leaves room for both many times over.
    static bool fitsPush(const std::string& payload);

    // The socket of the program named `program` ("vantor", "vantor-messages").
    static std::filesystem::path defaultSocketPath(std::string_view program = "vantor");

    // Sends the URL to the instance listening at `socketPath`. Connecting, sending and waiting for the answer
    // each give up after `timeoutSeconds`, so a first instance that is wedged counts as none. A URL no listener
    // takes (empty, too long, holding a NUL, starting as the raise request does) is not sent: None.
    static Answer forward(const std::filesystem::path& socketPath, const std::string& url,
        double timeoutSeconds = kForwardTimeoutSeconds);
    // Asks the instance listening at `socketPath` to raise its window.
    static Answer raise(const std::filesystem::path& socketPath, double timeoutSeconds = kForwardTimeoutSeconds);
    // Sends a push payload (its text) to the instance listening at `socketPath`; one too long to send: None.
    static Answer forwardPush(const std::filesystem::path& socketPath, const std::string& payload,
        double timeoutSeconds = kForwardTimeoutSeconds);
    // What a second start does: forwards its push payload when it has one, then its URL, or asks for a raise
    // when it has neither (or a URL that cannot be sent, which a running instance thus refuses). Unless None, the
    // running instance answered and this start ends; a refusal of either is the answer.
    static Answer handOff(const std::filesystem::path& socketPath, const std::optional<std::string>& url,
        const std::optional<std::string>& pushPayload = std::nullopt);

    // Starts listening. Each message must be complete within `messageDeadlineSeconds` of its connection.
    // Fails when another instance of this user is listening there, or when something other than a socket of
    // this user is in the way (left untouched).
    static base::Expected<std::unique_ptr<SingleInstance>> listen(const std::filesystem::path& socketPath,
        std::unique_ptr<Handlers>, double messageDeadlineSeconds = kMessageDeadlineSeconds);
    // Listens for URLs only.
    static base::Expected<std::unique_ptr<SingleInstance>> listen(const std::filesystem::path& socketPath,
        std::function<void(std::string)> received, double messageDeadlineSeconds = kMessageDeadlineSeconds);
    // Listens and takes every message without doing anything with it.
    static base::Expected<std::unique_ptr<SingleInstance>> listen(const std::filesystem::path& socketPath,
        std::nullptr_t, double messageDeadlineSeconds = kMessageDeadlineSeconds)
    {
        return listen(socketPath, std::make_unique<Handlers>(), messageDeadlineSeconds);
    }

    ~SingleInstance();

private:
    struct Sender;

    // Sends one message to a listener of this user, and reads its answer.
    static Answer send(const std::filesystem::path& socketPath, std::string_view message, double timeoutSeconds);

    SingleInstance(std::filesystem::path, int socket, std::unique_ptr<Handlers>, double messageDeadlineSeconds);
    void serve();
    void acceptSender(std::vector<Sender>&);
    // False once the sender is done with: its message delivered or refused, and the connection closed.
    bool readFrom(Sender&);
    void answer(Sender&, char reply);

    std::filesystem::path m_path;
    int m_socket;
    double m_messageDeadlineSeconds;
    int m_wakePipe[2] { -1, -1 };
    std::unique_ptr<Handlers> m_handlers;
    ino_t m_inode { 0 };
    std::thread m_thread;
};

} // namespace host

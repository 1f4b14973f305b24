#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/Expected.h"
#include "platform/net/UrlEncoding.h"

namespace cloud {

// The local end of a browser sign-in: listens on 127.0.0.1 with an ephemeral port until the browser comes
// back to "/" with the sign-in answer in the query, shows a short page that the user can close, and hands
// the query items to the callback once. Requests for other paths get 404 and the wait goes on. The
// callback runs on the receiver's own thread, with an error when the wait times out; destroying the
// receiver stops the wait without calling it. Owned by the sign-in that started it.
class LoopbackRedirectReceiver {
public:
    using Callback = std::function<void(base::Expected<net::QueryItems>)>;

    static base::Expected<std::unique_ptr<LoopbackRedirectReceiver>> start(Callback, double timeoutSeconds);
    ~LoopbackRedirectReceiver();
    LoopbackRedirectReceiver(const LoopbackRedirectReceiver&) = delete;
    LoopbackRedirectReceiver& operator=(const LoopbackRedirectReceiver&) = delete;

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>".
    std::string redirectUri() const;

private:
    LoopbackRedirectReceiver() = default;
    void run(double timeoutSeconds);
    // Answers one connection; the query items when it was the redirect.
    std::optional<net::QueryItems> serve(int connection);

    Callback m_callback;
    int m_listener { -1 };
    // Written to end the wait early.
    int m_stopPipe[2] { -1, -1 };
    int m_port { 0 };
    std::thread m_thread;
};

} // namespace cloud

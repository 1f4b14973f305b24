#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct _GCancellable;
struct _GVariant;

namespace desktop {

struct PortalCall {
    const char* interface;
    const char* method;
};

struct PortalResponse {
    // False when no portal answered the call: no session bus, no portal service, or the call failed.
    bool answered { false };
    // The request's response: 0 done, 1 cancelled by the user, 2 ended otherwise.
    uint32_t code { 2 };
    // The "uris" of the results, when there are any.
    std::vector<std::string> uris;
    // Why it was not answered.
    std::string message;
    // Closed through the caller's cancellable before it was answered: the request was closed on the portal too.
    bool closed { false };
    // Not answered because this desktop has no such portal: no session bus, no portal service on it, or a
    // portal without the interface (rather than one that failed).
    bool missing { false };
};

// Calls a method of the desktop portal that answers through a request object, and waits on the calling
// thread for that request's response. `parameters` makes the call's arguments for the given handle token; it
// is expected to put the token into the options. The connection and the wait run on a main context of the
// calling thread's own, so the app's loop is never involved. A portal that goes away before it answered
// counts as none.
// `fd`, when not -1, goes along as the call's one file descriptor (handle 0 in the parameters); it stays the
// caller's.
// Cancelling `closing` (from any thread) while the portal shows its dialog closes the request (its
// org.freedesktop.portal.Request.Close), which takes the dialog away; the response is then "closed".
PortalResponse callPortal(const PortalCall&, const std::function<_GVariant*(const std::string& token)>& parameters,
    const std::optional<std::string>& busAddress, int fd = -1, _GCancellable* closing = nullptr);

} // namespace desktop

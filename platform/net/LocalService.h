#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Expected.h"
#include "platform/base/Hook.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"

namespace net {

// A host whose requests are answered inside the process, by a handler instead of the network: the content
// the app carries is served through the same request and answer path as a web service. Hosts in the reserved
// ".invalid" domain never leave the machine: with no handler installed for one, its requests fail with
// ErrorCode::Network. Handlers run off the main thread and must be thread-safe.
class LocalService {
public:
    using Handler = std::function<Response(const Request&)>;
    struct Entry {
        std::string host;
        Handler handler;
    };
    using Registration = base::Installed<std::shared_ptr<const Entry>, std::mutex>::Registration;

    // Serves `host` with the handler while the registration lives (the newest install of a host wins).
    [[nodiscard]] static Registration install(std::string host, Handler);

    // True when the request's host is answered here (installed, or in the ".invalid" domain).
    static bool servesRequest(const Request&);
    // The same for a host as the network library reads it (any case, a trailing dot): such a host must never
    // be looked up, whatever the address around it.
    static bool servesHost(std::string_view host);
    // The answer for a request that servesRequest(), limited to its maximumResponseBytes; nullopt for any
    // other request.
    static std::optional<base::Expected<Response>> answer(const Request&);
};

} // namespace net

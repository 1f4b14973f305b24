#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Json.h"

namespace cloud {

// Stands in for the push-messaging client. No push service reaches this platform, so payloads are
// injected: from the command line at launch (--push-payload JSON, see launchPayload) or at run time through
// inject(). Each payload must be a JSON object, the shape push payloads have. Main thread.
class Push {
public:
    using PayloadHandler = std::function<void(const base::Json& payload)>;

    static Push& shared();

    // The app's handler for pushes that arrive while it runs.
    void setPayloadHandler(PayloadHandler handler) { m_handler = std::move(handler); }

    // Parses the payload and hands it to the current handler on the main queue. Text that is not a JSON
    // object is refused, and so is any payload while no handler is set.
    base::Expected<void> inject(std::string_view payloadText);

    // The payload given with --push-payload, for the launch options. A payload that is not a JSON object
    // is reported on the console and ignored.
    static std::optional<base::Json> launchPayload(const std::vector<std::string>& arguments);

private:
    PayloadHandler m_handler;
};

} // namespace cloud

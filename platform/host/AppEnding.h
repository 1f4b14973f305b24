#pragma once

#include <functional>
#include <optional>

#include "platform/base/Expected.h"

namespace host {

// Seconds the end of the app may take (a few saves of large canvases): on the app's clock headless, real seconds
// in a window.
inline constexpr double kEndTimeLimit = 30;

// How the end of the app went.
struct AppEnding {
    enum class Outcome {
        // Everything the end does is done: the process may go.
        Ended,
        // The app refused to end, saying why (the open canvas could not be stored); a window stays open.
        Refused,
        // The end overran its limit, or the work left on worker queues failed to finish.
        Failed,
    };
    Outcome outcome { Outcome::Ended };
    std::optional<base::Error> error;
};

// The end of the app, the same for every host: the application is told it ends, the work that holds its end
// runs until it is done or the app refuses the end, and then the work left on worker queues is finished.
// `runWhileHeld(held, limit)` moves the app on while held() answers true (the headless host on its clock, a frame
// at a time; a window's host in real time) and fails when it still does after `limit` seconds or the work it
// waited for failed; `finishWork()` finishes the worker queues' work.
AppEnding endApplication(
    const std::function<base::Expected<void>(const std::function<bool()>& held, double limit)>& runWhileHeld,
    const std::function<base::Expected<void>()>& finishWork);

} // namespace host

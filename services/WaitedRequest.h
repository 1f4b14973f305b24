#pragma once

#include "platform/base/Ref.h"
#include "platform/base/Timer.h"
#include "platform/kit/ProgressHud.h"

namespace net {
class DataTask;
}

namespace services {

// What the user waits for behind the progress HUD: the requests made for it end, as cancelled, when `seconds`
// pass on the main run loop's clock or when the HUD's Cancel is tapped, whichever comes first. Without it a
// server that answers a byte at a time holds the user for as long as it likes, the stall time-out never
// firing. One wait may cover requests made one after the other. Main thread.
class WaitedRequest : public std::enable_shared_from_this<WaitedRequest> {
public:
    // Starts the clock and offers Cancel on the HUD.
    static Ref<WaitedRequest> start(double seconds);
    WaitedRequest() = default;

    // The request now under way; ended at once when the wait is over already.
    void watch(Ref<net::DataTask>);
    // Ends the request under way, and any watched later.
    void cancel();
    bool isCancelled() const { return m_cancelled; }
    // The answer is in: the clock stops, Cancel leaves the HUD and the request is let go.
    void finish();

private:
    base::Timer m_deadline;
    kit::ProgressHud::CancelOffer m_cancelOffer;
    Ref<net::DataTask> m_task;
    bool m_cancelled { false };
};

} // namespace services

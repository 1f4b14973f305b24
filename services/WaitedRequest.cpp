/*
 * Ties a deadline and the HUD's cancel offer to the request being waited for: both callbacks end
 * in cancel(), which latches a flag so that a request given to watch() later is cancelled as well.
 */
#include "services/WaitedRequest.h"

#include "platform/net/DataTask.h"

namespace services {

Ref<WaitedRequest> WaitedRequest::start(double seconds)
{
    auto wait = base::makeRef<WaitedRequest>();
    std::weak_ptr<WaitedRequest> weak = wait;
    // The wait owns the timer and the offer, so their callbacks hold it weakly and do nothing once
    // it is gone.
    wait->m_deadline.start(seconds, base::Timer::Repeats::No, [weak] {
        if (auto self = weak.lock())
            self->cancel();
    });
    wait->m_cancelOffer = kit::ProgressHud::offerCancel([weak] {
        if (auto self = weak.lock())
            self->cancel();
    });
    return wait;
}

void WaitedRequest::watch(Ref<net::DataTask> task)
{
    m_task = std::move(task);
    if (m_cancelled && m_task)
        m_task->cancel();
}

void WaitedRequest::cancel()
{
    m_cancelled = true;
    m_deadline.stop();
    m_cancelOffer.reset();
    if (m_task)
        m_task->cancel();
}

void WaitedRequest::finish()
{
    m_deadline.stop();
    m_cancelOffer.reset();
    m_task = nullptr;
}

} // namespace services

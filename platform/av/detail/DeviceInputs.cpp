#include "platform/av/detail/DeviceInputs.h"

#include <memory>

#include "platform/base/DispatchQueue.h"

namespace av::detail {

namespace {

    class EndingThread {
    public:
        explicit EndingThread(std::thread thread)
            : m_thread(std::move(thread))
        {
        }
        EndingThread(const EndingThread&) = delete;
        EndingThread& operator=(const EndingThread&) = delete;
        ~EndingThread()
        {
            if (m_thread.joinable())
                m_thread.detach();
        }
        void join() { m_thread.join(); }

    private:
        std::thread m_thread;
    };

} // namespace

int stopWasRequested(void* opaque)
{
    auto* flag = static_cast<const std::atomic<bool>*>(opaque);
    return flag && flag->load(std::memory_order_acquire) ? 1 : 0;
}

void joinOnAWorker(std::thread thread)
{
    if (!thread.joinable())
        return;
    auto ending = std::make_shared<EndingThread>(std::move(thread));
    base::DispatchQueue::global().async([ending] { ending->join(); });
}

base::Expected<void> checkGeneratedOptions(std::string_view options,
    const std::function<base::Expected<void>(std::string_view key, std::string_view value)>& check,
    const base::Error& malformed)
{
    while (true) {
        auto colon = options.find(':');
        auto option = options.substr(0, colon);
        auto sign = option.find('=');
        if (sign == std::string_view::npos || sign == 0)
            return malformed;
        RETURN_IF_ERROR(check(option.substr(0, sign), option.substr(sign + 1)));
        if (colon == std::string_view::npos)
            return {};
        options = options.substr(colon + 1);
    }
}

} // namespace av::detail

/*
 * Passes requests from a later start of the program to the running app. The handlers answer on the
 * calling thread, where a URL or payload can still be refused, and queue the rest as a task on the
 * main queue. That task looks up the application delegate when it runs, gives it the request and
 * then shows the window.
 */
#include "platform/host/HandOff.h"

#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/ApplicationDelegate.h"

namespace host {

namespace {

    class HandOffHandlers final : public SingleInstance::Handlers {
    public:
        explicit HandOffHandlers(std::function<void()> showWindow)
            : m_showWindow(std::move(showWindow))
        {
        }

        void openUrl(std::string url) override
        {
            // The URL moves into the task, since the parameter is gone by the time the task runs.
            // With no delegate the URL is dropped, but the window is still shown.
            base::DispatchQueue::main().async([showWindow = m_showWindow, url = std::move(url)] {
                auto& application = ui::Application::shared();
                if (auto* delegate = application.delegate())
                    delegate->openUrl(application, url);
                if (showWindow)
                    showWindow();
            });
        }
        void raise() override
        {
            base::DispatchQueue::main().async([showWindow = m_showWindow] {
                if (showWindow)
                    showWindow();
            });
        }
        // openUrl() does not ask this itself, so a refusal holds only when the caller asks here
        // first.
        bool accepts(const std::string& url) override
        {
            auto& application = ui::Application::shared();
            auto* delegate = application.delegate();
            return delegate && delegate->canOpenUrl(application, url);
        }
        bool push(std::string payload) override
        {
            // Parsing is just a test: {"a":1} passes, while [1] and broken text do not, and the
            // delegate gets the original text.
            auto parsed = base::parseJson(payload);
            if (!parsed || !parsed->is_object())
                return false;
            base::DispatchQueue::main().async([showWindow = m_showWindow, payload = std::move(payload)] {
                auto& application = ui::Application::shared();
                if (auto* delegate = application.delegate())
                    delegate->didReceivePush(application, payload);
                if (showWindow)
                    showWindow();
            });
            // True means queued; the delegate has not necessarily seen the payload yet.
            return true;
        }

    private:
        // Copied into each task: the listener's thread may outlive what runs on the main queue.
        std::function<void()> m_showWindow;
    };

} // namespace

std::unique_ptr<SingleInstance::Handlers> handOffHandlers(std::function<void()> showWindow)
{
    return std::make_unique<HandOffHandlers>(std::move(showWindow));
}

} // namespace host

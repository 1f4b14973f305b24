#include "platform/host/HandOff.h"

#include "platform/base/DispatchQueue.h"
#include "platform/base/Json.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/ApplicationDelegate.h"

namespace host {

SingleInstance::Handlers handOffHandlers(std::function<void()> showWindow)
{
    return SingleInstance::Handlers {
        [showWindow](std::string url) {
            base::DispatchQueue::main().async([showWindow, url = std::move(url)] {
                auto& application = ui::Application::shared();
                if (auto* delegate = application.delegate())
                    delegate->openUrl(application, url);
                if (showWindow)
                    showWindow();
            });
        },
        [showWindow] {
            base::DispatchQueue::main().async([showWindow] {
                if (showWindow)
                    showWindow();
            });
        },
        [](const std::string& url) {
            auto& application = ui::Application::shared();
            auto* delegate = application.delegate();
            return delegate && delegate->canOpenUrl(application, url);
        },
        [showWindow](std::string payload) {
            auto parsed = base::parseJson(payload);
            if (!parsed || !parsed->is_object())
                return false;
            base::DispatchQueue::main().async([showWindow, payload = std::move(payload)] {
                auto& application = ui::Application::shared();
                if (auto* delegate = application.delegate())
                    delegate->didReceivePush(application, payload);
                if (showWindow)
                    showWindow();
            });
            return true;
        },
    };
}

} // namespace host

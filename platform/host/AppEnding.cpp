/*
 * Ends the shared application step by step, where a failed wait or a refusal returns early and so
 * leaves finishWork uncalled.
 */
#include "platform/host/AppEnding.h"

#include "platform/ui/window/Application.h"

namespace host {

AppEnding endApplication(
    const std::function<base::Expected<void>(const std::function<bool()>& held, double limit)>& runWhileHeld,
    const std::function<base::Expected<void>()>& finishWork)
{
    auto& application = ui::Application::shared();
    application.terminate();
    auto ran = runWhileHeld([&application] { return application.isTerminationHeld(); }, kEndTimeLimit);
    if (!ran.hasValue())
        return { AppEnding::Outcome::Failed, ran.error() };
    // Looked at only after the wait succeeded, so a failed wait gives Failed even if a refusal is
    // set.
    if (const auto& refusal = application.terminationRefusal())
        return { AppEnding::Outcome::Refused, *refusal };
    auto finished = finishWork();
    if (!finished.hasValue())
        return { AppEnding::Outcome::Failed, finished.error() };
    // The defaults mean success: Ended, without an error.
    return {};
}

} // namespace host

/*
 * Keeps the HUD's state (showing flag, show count, offered Cancel) in variables shared by the
 * whole program and passes each change on to the installed presenter. The state changes first, so
 * it holds with no presenter too.
 */
#include "editor/LMProgressHUD.h"

namespace {

LMProgressHUD::PresenterSlot& presenterSlot()
{
    static LMProgressHUD::PresenterSlot slot;
    return slot;
}

bool s_showing = false;
int s_showCount = 0;
std::function<void()> s_cancel;

void withdrawCancel()
{
    if (!s_cancel)
        return;
    s_cancel = nullptr;
    if (auto presenter = presenterSlot().value())
        presenter->offerCancel(nullptr);
}

} // namespace

LMProgressHUD::PresenterSlot::Registration LMProgressHUD::installPresenter(Ref<Presenter> presenter)
{
    return presenterSlot().install(std::move(presenter));
}

void LMProgressHUD::show(const std::optional<std::string>& status)
{
    s_showing = true;
    ++s_showCount;
    // A copy, so that the presenter may be uninstalled while it runs.
    if (auto presenter = presenterSlot().value())
        presenter->show(status);
}

void LMProgressHUD::showProgress(double fraction, const std::string& status)
{
    // Counts only when this call brings the HUD up: one show() and ten progress steps leave the
    // count at 1.
    if (!s_showing)
        ++s_showCount;
    s_showing = true;
    if (auto presenter = presenterSlot().value())
        presenter->progress(fraction, status);
}

void LMProgressHUD::dismiss()
{
    // Comes before the showing check, so a Cancel offered while no HUD is up goes too.
    withdrawCancel();
    if (!s_showing)
        return;
    s_showing = false;
    if (auto presenter = presenterSlot().value())
        presenter->dismiss();
}

void LMProgressHUD::offerCancel(std::function<void()> action)
{
    if (!action) {
        withdrawCancel();
        return;
    }
    s_cancel = std::move(action);
    // The presenter gets a way into cancel(), not the action itself, so a tap also takes the
    // run-once path.
    if (auto presenter = presenterSlot().value())
        presenter->offerCancel([] { LMProgressHUD::cancel(); });
}

bool LMProgressHUD::isCancelOffered()
{
    return bool(s_cancel);
}

bool LMProgressHUD::cancel()
{
    auto action = s_cancel;
    if (!action)
        return false;
    // Withdrawn before the action runs, so a second cancel() finds nothing and a Cancel the action
    // offers survives.
    withdrawCancel();
    action();
    return true;
}

bool LMProgressHUD::isShowing()
{
    return s_showing;
}

int LMProgressHUD::showCountForTesting()
{
    return s_showCount;
}

void LMProgressHUD::resetCountsForTesting()
{
    s_cancel = nullptr;
    s_showing = false;
    s_showCount = 0;
}

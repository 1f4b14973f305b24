#include "editor/LMProgressHUD.h"

namespace {

base::Hook<void(const std::optional<std::string>&)>& showHook()
{
    static base::Hook<void(const std::optional<std::string>&)> hook;
    return hook;
}

base::Hook<void()>& dismissHook()
{
    static base::Hook<void()> hook;
    return hook;
}

base::Hook<void(double, const std::string&)>& progressHook()
{
    static base::Hook<void(double, const std::string&)> hook;
    return hook;
}

bool s_showing = false;
int s_showCount = 0;

} // namespace

base::HookRegistrations LMProgressHUD::installPresenter(Presenter presenter)
{
    // Both parts are installed even when one is empty, so that a presenter without one hides the part of
    // an earlier presenter rather than falling through to it.
    base::HookRegistrations registrations;
    auto statusOnly = presenter.show;
    registrations.add(showHook().install([show = std::move(presenter.show)](const std::optional<std::string>& status) {
        if (show)
            show(status);
    }));
    registrations.add(dismissHook().install([dismiss = std::move(presenter.dismiss)] {
        if (dismiss)
            dismiss();
    }));
    registrations.add(progressHook().install([progress = std::move(presenter.progress), show = std::move(statusOnly)](
                                                 double fraction, const std::string& status) {
        if (progress)
            progress(fraction, status);
        else if (show)
            show(status);
    }));
    return registrations;
}

void LMProgressHUD::show(const std::optional<std::string>& status)
{
    s_showing = true;
    ++s_showCount;
    if (auto& presenterShow = showHook())
        presenterShow(status);
}

void LMProgressHUD::showProgress(double fraction, const std::string& status)
{
    if (!s_showing)
        ++s_showCount;
    s_showing = true;
    if (auto& presenterProgress = progressHook())
        presenterProgress(fraction, status);
}

void LMProgressHUD::dismiss()
{
    if (!s_showing)
        return;
    s_showing = false;
    if (auto& presenterDismiss = dismissHook())
        presenterDismiss();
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
    s_showing = false;
    s_showCount = 0;
}

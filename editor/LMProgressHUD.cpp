#include "editor/LMProgressHUD.h"

namespace {

LMProgressHUD::Presenter& presenter()
{
    static LMProgressHUD::Presenter instance;
    return instance;
}

bool s_showing = false;
int s_showCount = 0;

} // namespace

void LMProgressHUD::setPresenter(Presenter newPresenter)
{
    presenter() = std::move(newPresenter);
}

void LMProgressHUD::show(const std::optional<std::string>& status)
{
    s_showing = true;
    ++s_showCount;
    if (presenter().show)
        presenter().show(status);
}

void LMProgressHUD::dismiss()
{
    if (!s_showing)
        return;
    s_showing = false;
    if (presenter().dismiss)
        presenter().dismiss();
}

bool LMProgressHUD::isShowing()
{
    return s_showing;
}

int LMProgressHUD::showCount()
{
    return s_showCount;
}

void LMProgressHUD::resetCounts()
{
    s_showing = false;
    s_showCount = 0;
}

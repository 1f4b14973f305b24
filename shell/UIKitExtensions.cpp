/*
 * Stateless helpers that act on a view, screen or font passed in, or on the running application.
 * They do not depend on one another: some change a view in place, some present or dismiss screens,
 * and the window queries fall back to a fixed answer while the application has no window.
 */
#include "shell/UIKitExtensions.h"

#include "platform/text/Font.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Window.h"
#include "shell/AppUtils.h"
#include "shell/NamedColors.h"

namespace shell {

// Vertical coordinates grow downwards, so up subtracts: a centre at (100, 50) nudged up by 5 lands
// on (100, 45). A negative step moves the view the opposite way.
void nudge(ui::View& view, LMNudgeDirection direction, double step)
{
    auto center = view.center();
    switch (direction) {
    case LMNudgeDirection::left:
        center.x -= step;
        break;
    case LMNudgeDirection::right:
        center.x += step;
        break;
    case LMNudgeDirection::up:
        center.y -= step;
        break;
    case LMNudgeDirection::down:
        center.y += step;
        break;
    }
    view.setCenter(center);
}

void setEmptyMessage(ui::CollectionView& collectionView, std::string_view message)
{
    auto bounds = collectionView.bounds();
    // Only the size of the bounds is used; the label starts at 0, 0 whatever their origin.
    auto label = ui::Label::create(gfx::Rect(0, 0, bounds.size.width, bounds.size.height));
    label->setText(std::string(message));
    label->setTextColor(NamedColors::app_white().value_or(ui::DynamicColor(gfx::Color::white())));
    label->setNumberOfLines(0);
    label->setTextAlignment(text::TextAlignment::Center);
    label->setFont(text::Font::systemFont(18, text::FontWeight::Semibold));
    // Fitting comes after the text, font and line count, since its result depends on all three.
    label->sizeToFit();
    collectionView.setBackgroundView(std::move(label));
}

void presentAdaptively(ui::ViewController& presenter, Ref<ui::ViewController> controller)
{
    // A null controller is dropped before the styles are set through it, so a failed scene lookup
    // can be passed straight in.
    if (!controller)
        return;
    // The test is for "not a phone", so any idiom other than Phone takes the cross-dissolve. Both
    // styles are set before present, which is where they take effect.
    if (ui::Screen::main().idiom() != ui::UserInterfaceIdiom::Phone) {
        controller->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
        controller->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
    } else {
        controller->setModalPresentationStyle(ui::ModalPresentationStyle::Automatic);
    }
    presenter.present(std::move(controller), true);
}

void openInSafari(ui::ViewController&, std::string_view url)
{
    AppUtils::openURL(url);
}

void dismissAll(ui::ViewController& controller, bool animated)
{
    // The recursion comes before the screen's own dismiss: when A presents B and B presents C, a
    // call on A dismisses C, then B, then A.
    if (auto* presented = controller.presentedViewController())
        dismissAll(*presented, animated);
    controller.dismiss(animated);
}

std::string_view faceName(const text::Font& font)
{
    // Fonts here are made by name or from a named font's traits, which sets no face attribute, so the
    // answer is the PostScript name. The face's style ("Regular", "Bold") names no font on its own.
    return font.fontName();
}

gfx::EdgeInsets applicationSafeAreaInsets()
{
    auto windows = ui::Application::shared().windows();
    // An empty list has no front element, so it is answered before front() is reached.
    if (windows.empty())
        return {};
    return windows.front()->safeAreaInsets();
}

ui::InterfaceOrientation currentInterfaceOrientation()
{
    if (ui::Application::shared().windows().empty())
        return ui::InterfaceOrientation::Portrait;
    // The window list only decides whether there is an answer; the orientation itself is read from
    // the main screen.
    return ui::Screen::main().orientation();
}

} // namespace shell

/*
 * Lays a catcher view over the anchor's root view and fills a rounded list inside it with one
 * button per action. In show, the constructor builds and sizes the list, place then positions it,
 * and the view joins the window last. A row's tap runs choose, which closes the menu before the
 * handler runs, while a tap outside the list or an escape goes straight to close. Rows refer to
 * their actions by index into m_menu, which stays unchanged after construction.
 */
#include "platform/ui/controls/MenuView.h"

#include <algorithm>

#include "platform/ui/Layer.h"
#include "platform/ui/controls/BundleSymbols.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {

namespace {

    constexpr double kMargin = 8;
    constexpr double kCornerRadius = 13;
    constexpr double kTextInset = 16;
    constexpr double kSymbolSide = 20;
    constexpr double kSymbolGap = 8;

} // namespace

Ref<MenuView> MenuView::show(Menu menu, View& anchor, gfx::Rect anchorRect)
{
    View& window = anchor.rootView();
    if (menu.actions.empty() || &window == &anchor)
        return nullptr;
    // The view takes the window's bounds as its frame, so the converted anchor rectangle can be
    // used as a position within the view itself.
    auto view = base::makeRef<MenuView>(base::PassKey<MenuView>(), std::move(menu), window.bounds());
    view->place(anchor.convertRectToView(anchorRect, &window));
    window.addSubview(view);
    return view;
}

MenuView::~MenuView()
{
    // The recognizer's callback captures a bare this, so it is detached here in case something
    // else still holds the recognizer.
    for (auto& recognizer : gestureRecognizers())
        recognizer->removeTarget(this);
}

MenuView::MenuView(base::PassKey<MenuView>, Menu menu, gfx::Rect frame)
    : View(frame)
    , m_menu(std::move(menu))
{
    setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    // A tap on the catcher (outside the list) closes the menu.
    auto tap = TapGestureRecognizer::create();
    tap->addTarget(this, [this](GestureRecognizer& recognizer) {
        if (recognizer.state() == GestureRecognizerState::Ended && !listFrame().contains(recognizer.location(this)))
            close();
    });
    // The recognizer covers the rows too, so it must leave their touches alone or the buttons
    // could lose their taps.
    tap->setCancelsTouchesInView(false);
    addGestureRecognizer(tap);

    m_list = View::create();
    DynamicBackground::set(*m_list, DynamicColor::secondarySystemBackground());
    m_list->layer().setCornerRadius(kCornerRadius);
    m_list->layer().setShadowOpacity(0.25);
    m_list->layer().setShadowRadius(12);
    m_list->layer().setShadowOffset({ 0, 4 });
    double y = 0;
    if (!m_menu.title.empty()) {
        auto title = Label::create({ kTextInset, 0, kWidth - 2 * kTextInset, kTitleHeight });
        title->setText(m_menu.title);
        title->setFont(text::Font::systemFont(13));
        title->setTextColor(DynamicColor::secondaryLabel());
        m_list->addSubview(title);
        y = kTitleHeight;
    }
    // y is the running top edge of the next row. With a title and three actions the rows start at
    // 32, 76 and 120, and the list ends up 164 high.
    for (size_t index = 0; index < m_menu.actions.size(); ++index) {
        const MenuAction& action = m_menu.actions[index];
        auto row = Button::create(ButtonType::Custom, { 0, y, kWidth, kRowHeight });
        DynamicColor color = action.destructive ? DynamicColor::systemRed() : DynamicColor::label();
        row->setTitle(action.title);
        row->setTitleColor(color);
        row->setTitleColor(DynamicColor::secondaryLabel(), ControlState::Disabled);
        row->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
        // Space kept free right of the title. With a symbol it grows to 16 + 20 + 8 = 44, leaving
        // the title 250 - 16 - 44 = 190 points before it would run under the icon.
        double trailing = kTextInset;
        // The action's symbol sits at the row's end, in the colour of its title.
        if (auto symbol = bundleSymbolImage(action.imageName, kSymbolSide)) {
            auto icon = ImageView::create(
                { kWidth - kTextInset - kSymbolSide, (kRowHeight - kSymbolSide) / 2, kSymbolSide, kSymbolSide });
            icon->setImage(symbol);
            icon->setContentMode(ContentMode::ScaleAspectFit);
            icon->setTintColor(action.disabled ? DynamicColor::secondaryLabel() : color);
            // The icon covers part of the row, so it has to let taps through to the button.
            icon->setUserInteractionEnabled(false);
            icon->setAccessibilityIdentifier("menuSymbol." + action.imageName);
            row->addSubview(icon);
            trailing += kSymbolSide + kSymbolGap;
        }
        row->setContentEdgeInsets({ 0, kTextInset, 0, trailing });
        row->setEnabled(!action.disabled);
        row->addAction([this, index](Control&) { choose(index); }, ControlEvent::TouchUpInside);
        m_list->addSubview(row);
        // Added after the row so that the line lies on top of it. The first row of an untitled
        // menu starts at 0 and gets no line.
        if (y > 0) {
            auto separator = View::create({ 0, y, kWidth, 0.5 });
            DynamicBackground::set(*separator, DynamicColor::separator());
            separator->setUserInteractionEnabled(false);
            m_list->addSubview(separator);
        }
        y += kRowHeight;
    }
    // Only the size matters here: place reads it and then sets the position.
    m_list->setBounds({ 0, 0, kWidth, y });
    addSubview(m_list);
}

gfx::Rect MenuView::listFrame() const
{
    return m_list->frame();
}

// Centres the list on the anchor and clamps it to the margins. In a window 400 wide, an anchor
// centred at 380 asks for x = 255 but gets 400 - 8 - 250 = 142. The inner max keeps the clamp's
// upper limit from dropping below its lower one when the window is smaller than the list.
void MenuView::place(gfx::Rect anchor)
{
    gfx::Size size = m_list->bounds().size;
    gfx::Rect window = bounds();
    double x
        = std::clamp(anchor.midX() - size.width / 2, kMargin, std::max(kMargin, window.width() - kMargin - size.width));
    double y = anchor.maxY() + kMargin;
    // Flips above only if the list overflows below and fits entirely above; otherwise the clamp
    // that follows shifts it over the anchor. In a window 800 high, a 132 point list for an anchor
    // spanning 700 to 740 would end at 880, so it moves to y = 560.
    if (y + size.height > window.height() - kMargin && anchor.minY() - kMargin - size.height >= kMargin)
        y = anchor.minY() - kMargin - size.height;
    y = std::clamp(y, kMargin, std::max(kMargin, window.height() - kMargin - size.height));
    m_list->setFrame({ x, y, size.width, size.height });
}

void MenuView::choose(size_t index)
{
    if (index >= m_menu.actions.size() || m_menu.actions[index].disabled)
        return;
    // A copy: closing lets the menu go.
    auto chosen = m_menu.actions[index];
    // The window may hold the last reference, so this one keeps the view alive until the handler
    // has returned.
    Ref<View> protect = shared_from_this();
    close();
    chosen.perform();
}

bool MenuView::accessibilityPerformEscape()
{
    if (!superview())
        return false;
    close();
    return true;
}

void MenuView::close()
{
    // Makes a second close harmless, for instance when a handler closes a menu that choose has
    // already closed.
    if (!superview())
        return;
    removeFromSuperview();
}

} // namespace ui

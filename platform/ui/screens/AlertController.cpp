/*
 * Builds an alert or action sheet as a box of labels, text fields and buttons, places them, and
 * runs the handler of the chosen action. loadView makes the views from what was added before it
 * and settles which buttons answer Return and Escape. layoutAlert then sizes and places the box by
 * the height layoutContent returns. Button taps, Return in a field and taps outside a sheet all go
 * through performAction, which dismisses first and calls the handler when the dismissal completes.
 */
#include "platform/ui/screens/AlertController.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/screens/ControllerLaidOutView.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Screen.h"

namespace ui {

namespace {

    constexpr double kCornerRadius = 13;
    constexpr double kSidePadding = 16;
    constexpr double kTopPadding = 20;
    constexpr double kTextFieldHeight = 30;
    constexpr double kTextFieldSpacing = 8;
    constexpr double kSheetMargin = 8;
    constexpr double kSheetMaxWidth = 400;
    constexpr double kDimAlpha = 0.2;

    DynamicColor boxColor()
    {
        return { gfx::Color::fromRGBA8(242, 242, 242), gfx::Color::fromRGBA8(44, 44, 46) };
    }

    double heightOf(Label& label, double width)
    {
        return label.sizeThatFits({ width, 0 }).height;
    }

} // namespace

Ref<AlertController> AlertController::create(
    std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle style)
{
    return base::makeRef<AlertController>(std::move(title), std::move(message), style);
}

AlertController::AlertController(
    std::optional<std::string> title, std::optional<std::string> message, AlertControllerStyle style)
    : m_title(std::move(title))
    , m_message(std::move(message))
    , m_style(style)
{
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
    if (style == AlertControllerStyle::ActionSheet && Screen::main().idiom() == UserInterfaceIdiom::Pad) {
        // On a pad a sheet opens next to its source; without a source it shows like an alert.
        setModalPresentationStyle(ModalPresentationStyle::Popover);
    }
}

AlertController::~AlertController() = default;

void AlertController::addAction(Ref<AlertAction> action)
{
    // Dropping null here lets the loops over m_actions dereference each entry unchecked. Actions
    // must be added before the view loads, as loadView makes the buttons.
    if (action)
        m_actions.push_back(std::move(action));
}

void AlertController::setPreferredAction(Ref<AlertAction> action)
{
    // Must be one of the added actions: loadView finds its button by pointer, and a match with
    // none leaves no button bold and none answering Return.
    m_preferredAction = std::move(action);
}

void AlertController::addTextField(const std::function<void(TextField&)>& configure)
{
    // On a sheet the call does nothing, and `configure` is not run.
    if (m_style != AlertControllerStyle::Alert)
        return;
    auto field = TextField::create({ 0, 0, kAlertWidth - 2 * kSidePadding, kTextFieldHeight });
    field->setBorderStyle(TextBorderStyle::RoundedRect);
    field->setFont(text::Font::systemFont(13));
    // Held weakly because the controller owns the field, whose callback would otherwise keep the
    // controller alive.
    auto weakSelf = base::weakSelf(this);
    // Return in a field takes the action Return takes from the alert (its button answers the key).
    field->addAction(
        [weakSelf](Control&) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            for (auto& [action, button] : self->m_buttons) {
                const auto& keys = button->keyEquivalents();
                if (action->isEnabled() && std::find(keys.begin(), keys.end(), Key::Return) != keys.end()) {
                    self->performAction(*action);
                    return;
                }
            }
        },
        ControlEvent::EditingDidEndOnExit);
    // Runs after the defaults above, so the caller can override them.
    if (configure)
        configure(*field);
    m_textFields.push_back(field);
    // Before the view loads the field only waits in m_textFields, and loadView adds it to the box.
    // Later it joins the box here, and a new layout makes room for it.
    if (isViewLoaded() && m_box) {
        m_box->addSubview(field);
        view().setNeedsLayout();
    }
}

bool AlertController::isPopover() const
{
    // The presentation style alone does not decide: a pad sheet without a source view counts as no
    // popover, so it gets the dimmed background and rounded box.
    auto* popover = popoverPresentationController();
    return popover && popover->sourceView() && Screen::main().idiom() == UserInterfaceIdiom::Pad;
}

Button* AlertController::buttonForTesting(const AlertAction& action) const
{
    for (auto& [candidate, button] : m_buttons) {
        if (candidate.get() == &action)
            return button.get();
    }
    return nullptr;
}

void AlertController::performAction(AlertAction& action)
{
    // A second tap while the alert is going away ends here, so one showing runs one handler at
    // most.
    if (!action.isEnabled() || m_performing || isBeingDismissed())
        return;
    m_performing = true;
    // The completion holds both the action and the controller, so they live until the handler has
    // run even if everyone else lets go of them.
    Ref<AlertAction> chosen = action.shared_from_this();
    Ref<ViewController> protect = shared_from_this();
    view().endEditing(true);
    dismiss(true, [chosen, protect] {
        // Cleared before the handler runs, so that a handler presenting this same controller again
        // does not leave it refusing choices.
        static_cast<AlertController&>(*protect).m_performing = false;
        if (chosen->handler())
            chosen->handler()(*chosen);
    });
}

void AlertController::tappedOutside()
{
    // An alert must be answered with a button. A sheet takes its first cancel action, and one
    // without a cancel action stays open.
    if (m_style != AlertControllerStyle::ActionSheet)
        return;
    for (auto& action : m_actions) {
        if (action->style() == AlertActionStyle::Cancel) {
            performAction(*action);
            return;
        }
    }
}

void AlertController::loadView()
{
    // The root gets the controller weakly, since the controller owns the root.
    auto root = base::makeRef<ControllerLaidOutView<AlertController, &AlertController::layoutAlert>>(
        Screen::main().bounds(), weak_from_this());
    setView(root);
    // In a popover the box fills the view, so the popover itself carries the box's colour, and
    // dimming and rounded corners are left out.
    bool popover = isPopover();
    if (!popover)
        root->setBackgroundColor(gfx::Color::black().withAlpha(kDimAlpha));
    else
        popoverPresentationController()->setBackgroundColor(boxColor());
    auto weakSelf = base::weakSelf(this);
    auto tap = TapGestureRecognizer::create([weakSelf](GestureRecognizer& recognizer) {
        auto self = weakSelf.lock();
        if (!self || recognizer.state() != GestureRecognizerState::Ended)
            return;
        // The recognizer sits on the root, so taps on the boxes may reach it too and are sorted
        // out by frame. Both boxes are direct children of the root, which puts their frames in the
        // same space as the point.
        gfx::Point point = recognizer.location(&self->view());
        bool inside = (self->m_box && self->m_box->frame().contains(point))
            || (self->m_cancelBox && !self->m_cancelBox->isHidden() && self->m_cancelBox->frame().contains(point));
        if (!inside)
            self->tappedOutside();
    });
    // Without this a recognized tap would cancel the touch of the button beneath it.
    tap->setCancelsTouchesInView(false);
    root->addGestureRecognizer(tap);

    m_box = View::create();
    DynamicBackground::set(*m_box, boxColor());
    m_box->setClipsToBounds(true);
    if (!popover)
        m_box->layer().setCornerRadius(kCornerRadius);
    m_box->setAccessibilityIdentifier("alertBox");
    root->addSubview(m_box);

    bool sheet = m_style == AlertControllerStyle::ActionSheet;
    // A missing or empty title makes no label, and layoutContent leaves out its space by testing
    // the pointer. The message works the same way.
    if (m_title && !m_title->empty()) {
        m_titleLabel = Label::create();
        m_titleLabel->setText(*m_title);
        m_titleLabel->setNumberOfLines(0);
        m_titleLabel->setTextAlignment(text::TextAlignment::Center);
        m_titleLabel->setFont(text::Font::systemFont(sheet ? 13 : 17, text::FontWeight::Semibold));
        m_titleLabel->setTextColor(sheet ? DynamicColor::secondaryLabel() : DynamicColor::label());
        m_box->addSubview(m_titleLabel);
    }
    if (m_message && !m_message->empty()) {
        m_messageLabel = Label::create();
        m_messageLabel->setText(*m_message);
        m_messageLabel->setNumberOfLines(0);
        m_messageLabel->setTextAlignment(text::TextAlignment::Center);
        m_messageLabel->setFont(text::Font::systemFont(13));
        m_messageLabel->setTextColor(sheet ? DynamicColor::secondaryLabel() : DynamicColor::label());
        m_box->addSubview(m_messageLabel);
    }
    for (auto& field : m_textFields)
        m_box->addSubview(field);

    // Cancel goes last (a sheet shows it on its own below the rest).
    std::vector<Ref<AlertAction>> ordered;
    // Two passes keep the order of adding within each group: Cancel, Save, Delete becomes Save,
    // Delete, Cancel. In an alert with just Cancel and OK, the swap below brings Cancel back to
    // the front.
    for (auto& action : m_actions) {
        if (action->style() != AlertActionStyle::Cancel)
            ordered.push_back(action);
    }
    for (auto& action : m_actions) {
        if (action->style() == AlertActionStyle::Cancel)
            ordered.push_back(action);
    }
    // Two alert buttons side by side put cancel on the left.
    if (!sheet && ordered.size() == 2 && ordered[1]->style() == AlertActionStyle::Cancel)
        std::swap(ordered[0], ordered[1]);
    bool hasPreferred = m_preferredAction != nullptr;
    for (auto& action : ordered) {
        auto button = Button::create(ButtonType::Custom);
        button->setTitle(action->title());
        DynamicColor color
            = action->style() == AlertActionStyle::Destructive ? DynamicColor::systemRed() : DynamicColor::systemBlue();
        button->setTitleColor(color);
        button->setTitleColor(color.withAlpha(0.4), ControlState::Highlighted);
        button->setTitleColor(DynamicColor::systemGray(), ControlState::Disabled);
        // A preferred action takes the bold face away from cancel; without one, cancel-style
        // buttons are bold.
        bool bold = hasPreferred ? action == m_preferredAction : action->style() == AlertActionStyle::Cancel;
        button->setTitleLabelFont(
            text::Font::systemFont(sheet ? 20 : 17, bold ? text::FontWeight::Semibold : text::FontWeight::Regular));
        // The action lives as long as the controller's m_buttons entry, and the callback uses the
        // pointer only after locking the controller.
        AlertAction* raw = action.get();
        button->addAction(
            [weakSelf, raw](Control&) {
                if (auto self = weakSelf.lock())
                    self->performAction(*raw);
            },
            ControlEvent::TouchUpInside);
        // Also passes on the current enabled flag, so an action disabled before the view loaded
        // starts with a disabled button.
        action->setButton(button);
        m_buttons.push_back({ action, button });
    }
    // Return chooses the preferred action, else an alert's one default-style action; Escape the cancel action, else
    // the one action that only closes (it has nothing to do). A lone action takes both. Escape never takes an action
    // that does something without being the cancel one (a "Discard").
    auto single = [&](auto&& matches) -> AlertAction* {
        // Gives null for no match and for several: with two default-style actions, Return is left
        // to neither rather than to the first.
        AlertAction* found = nullptr;
        for (auto& action : m_actions) {
            if (!matches(*action))
                continue;
            if (found)
                return nullptr;
            found = action.get();
        }
        return found;
    };
    AlertAction* returnAction = m_preferredAction.get();
    if (!returnAction && !sheet)
        returnAction = single([](const AlertAction& action) { return action.style() == AlertActionStyle::Default; });
    AlertAction* escapeAction = nullptr;
    // The first cancel action wins if there are several.
    for (auto& action : m_actions) {
        if (action->style() == AlertActionStyle::Cancel && !escapeAction)
            escapeAction = action.get();
    }
    if (!escapeAction)
        escapeAction = single([](const AlertAction& action) { return !action.handler(); });
    // Fills only what is still unset, so a lone cancel action, which already has Escape, gains
    // Return here.
    if (m_actions.size() == 1) {
        returnAction = returnAction ? returnAction : m_actions.front().get();
        escapeAction = escapeAction ? escapeAction : m_actions.front().get();
    }
    // Cleared first, because the loop sets no button when no action qualifies for Escape.
    setEscapeButton({});
    for (auto& [action, button] : m_buttons) {
        // Every button gets a list, mostly empty. A text field's Return callback searches these
        // lists to find the action to perform.
        std::vector<Key> keys;
        if (action.get() == returnAction)
            keys.push_back(Key::Return);
        button->setKeyEquivalents(std::move(keys));
        if (action.get() == escapeAction)
            setEscapeButton(button);
    }
    // Checking the last entry is enough, since cancel actions were ordered last. Only that one
    // button moves to its own box; a second cancel action would stay in the main box.
    bool separateCancel = sheet && !popover && !ordered.empty() && ordered.back()->style() == AlertActionStyle::Cancel;
    if (separateCancel) {
        m_cancelBox = View::create();
        DynamicBackground::set(*m_cancelBox, boxColor());
        m_cancelBox->layer().setCornerRadius(kCornerRadius);
        m_cancelBox->setClipsToBounds(true);
        root->addSubview(m_cancelBox);
    }
    for (size_t index = 0; index < m_buttons.size(); ++index) {
        auto& [action, button] = m_buttons[index];
        // m_buttons follows the order of `ordered`, so its last entry is the cancel button.
        // layoutAlert relies on this too when it takes m_buttons.back().
        if (separateCancel && index + 1 == m_buttons.size())
            m_cancelBox->addSubview(button);
        else
            m_box->addSubview(button);
    }
    if (popover) {
        // Laid out once here just to learn the height to ask the popover for. layoutAlert must use
        // the same button height, or the content would not fit the size requested.
        double height = layoutContent(kAlertWidth, kButtonHeight);
        setPreferredContentSize({ kAlertWidth, height });
    }
}

// Places everything in the box from the top down, with `y` as the running edge, and returns the
// total height. It leaves the box's own frame to the caller and may be run again at any width.
double AlertController::layoutContent(double width, double buttonHeight)
{
    bool sheet = m_style == AlertControllerStyle::ActionSheet;
    double inner = width - 2 * kSidePadding;
    double y = 0;
    bool hasText = m_titleLabel || m_messageLabel || !m_textFields.empty();
    if (hasText) {
        // For an alert with a title 20 high, a message 16 high and one field: the title starts at
        // 20, the message at 44, the field at 76, and the buttons at 126.
        y = sheet ? 14 : kTopPadding;
        if (m_titleLabel) {
            double height = heightOf(*m_titleLabel, inner);
            m_titleLabel->setFrame({ kSidePadding, y, inner, height });
            y += height;
        }
        if (m_messageLabel) {
            if (m_titleLabel)
                y += 4;
            double height = heightOf(*m_messageLabel, inner);
            m_messageLabel->setFrame({ kSidePadding, y, inner, height });
            y += height;
        }
        for (size_t index = 0; index < m_textFields.size(); ++index) {
            // The first field stands 16 below any text, or right at the top padding without it;
            // later fields are 8 apart.
            y += index == 0 && (m_titleLabel || m_messageLabel) ? 16 : (index == 0 ? 0 : kTextFieldSpacing);
            m_textFields[index]->setFrame({ kSidePadding, y, inner, kTextFieldHeight });
            y += kTextFieldHeight;
        }
        y += sheet ? 14 : kTopPadding;
    }
    // Separators are made afresh on each pass, so the old ones must leave their parent first or
    // they would pile up.
    for (auto& separator : m_separators)
        separator->removeFromSuperview();
    m_separators.clear();
    auto addSeparator = [&](View& parent, gfx::Rect frame) {
        auto separator = View::create(frame);
        DynamicBackground::set(*separator, DynamicColor::separator());
        // Separators are added after the buttons and lie over their edges, so touches have to pass
        // through them.
        separator->setUserInteractionEnabled(false);
        parent.addSubview(separator);
        m_separators.push_back(separator);
    };
    // A cancel button in its own box is left out here; layoutAlert places it.
    std::vector<Button*> inBox;
    for (auto& [action, button] : m_buttons) {
        if (button->superview() == m_box.get())
            inBox.push_back(button.get());
    }
    if (!sheet && inBox.size() == 2) {
        addSeparator(*m_box, { 0, y, width, 0.5 });
        inBox[0]->setFrame({ 0, y, width / 2, buttonHeight });
        inBox[1]->setFrame({ width / 2, y, width / 2, buttonHeight });
        addSeparator(*m_box, { width / 2, y, 0.5, buttonHeight });
        y += buttonHeight;
    } else {
        for (auto* button : inBox) {
            // A box without text starts at zero, so its first button gets no line above it.
            if (y > 0)
                addSeparator(*m_box, { 0, y, width, 0.5 });
            button->setFrame({ 0, y, width, buttonHeight });
            y += buttonHeight;
        }
    }
    return y;
}

void AlertController::layoutAlert()
{
    if (!isViewLoaded())
        return;
    gfx::Rect bounds = view().bounds();
    if (isPopover()) {
        // The popover decides the size, so the height returned is not needed.
        m_box->setFrame(bounds);
        layoutContent(bounds.width(), kButtonHeight);
        return;
    }
    if (m_style == AlertControllerStyle::Alert) {
        // The content is laid out before the box is placed because centring needs its height. With
        // bounds 667 high and content 126 high, the top is 333.5 - 63 = 270.5, rounded to 271.
        double height = layoutContent(kAlertWidth, kButtonHeight);
        m_box->setFrame({ std::round(bounds.midX() - kAlertWidth / 2), std::round(bounds.midY() - height / 2),
            kAlertWidth, height });
        return;
    }
    // Bounds 390 wide give a sheet 374 wide with 8 at each side; bounds 1000 wide give the full
    // 400, centred.
    double width = std::min(kSheetMaxWidth, bounds.width() - 2 * kSheetMargin);
    double x = std::round(bounds.midX() - width / 2);
    double bottom = bounds.maxY() - kSheetMargin;
    // The sheet is stacked from the bottom up: the cancel box takes the lowest place, and `bottom`
    // moves above it by its height and one margin.
    if (m_cancelBox) {
        auto* cancel = m_buttons.back().second.get();
        cancel->setFrame({ 0, 0, width, kSheetButtonHeight });
        m_cancelBox->setFrame({ x, bottom - kSheetButtonHeight, width, kSheetButtonHeight });
        bottom -= kSheetButtonHeight + kSheetMargin;
    }
    double height = layoutContent(width, kSheetButtonHeight);
    m_box->setFrame({ x, bottom - height, width, height });
    // A sheet with only a cancel action and no text has nothing in its main box, which comes out
    // zero high.
    m_box->setHidden(height <= 0);
}

} // namespace ui

/*
 * Builds and styles the views the AI screens have in common and returns them for the caller to
 * place and wire. Data sources, delegates and button actions are left to the caller, apart from
 * the back action given to headedRoot. setStylesMessage differs in that it changes a collection
 * view that already exists, and suggestionSize only measures. The measuring has to agree with how
 * LMAIStripCell draws a suggestion.
 */
#include "cutout/screens/LMAIScreenViews.h"

#include <algorithm>

#include "cutout/screens/LMAIStripCell.h"
#include "online/OnlineScreenViews.h"
#include "platform/kit/PlaceholderTextView.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "shell/NamedColors.h"

namespace aiviews {

// Falls back to black when the named colour cannot be had, so callers get a usable colour either
// way.
ui::DynamicColor foreground()
{
    return shell::NamedColors::app_white().value_or(ui::DynamicColor(gfx::Color::black()));
}

Ref<ui::View> headedRoot(const std::string& title, std::function<void()> back)
{
    auto root = onlinemedia::makeRoot(false);
    onlinemedia::addBackButton(*root, false, std::move(back));
    root->addSubview(onlinemedia::makeTitleLabel(title, false, root->bounds().width()));
    return root;
}

Ref<ui::Label> sectionLabel(const std::string& text, gfx::Rect frame)
{
    auto label = ui::Label::create(frame);
    label->setText(text);
    label->setFont(text::Font::boldSystemFont(17));
    label->setTextColor(foreground());
    return label;
}

Ref<ui::Button> textButton(const std::string& title, gfx::Rect frame, const std::string& identifier)
{
    auto button = ui::Button::create(ui::ButtonType::System, frame);
    button->setTitle(title);
    button->setTitleColor(foreground());
    button->setTitleLabelFont(text::Font::systemFont(15));
    button->setAccessibilityIdentifier(identifier);
    return button;
}

Ref<ui::CollectionView> strip(gfx::Rect frame, const std::string& identifier)
{
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setScrollDirection(ui::ScrollDirection::Horizontal);
    layout->setMinimumLineSpacing(8);
    layout->setMinimumInteritemSpacing(8);
    // The side insets belong to the scrolled content: the first and last items rest 16 points from
    // the edges, yet items scroll across the full width.
    layout->setSectionInset({ 0, kMargin, 0, kMargin });
    auto view = ui::CollectionView::create(frame, layout);
    view->setAccessibilityIdentifier(identifier);
    view->setBackgroundColor(gfx::Color::clear());
    view->setShowsHorizontalScrollIndicator(false);
    view->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    // Cells are dequeued by this identifier, so the class is registered before a data source can
    // be attached.
    view->registerClass<LMAIStripCell>(LMAIStripCell::kReuseIdentifier);
    return view;
}

Ref<kit::PlaceholderTextView> promptField(gfx::Rect frame)
{
    auto prompt = kit::PlaceholderTextView::create(frame);
    prompt->setAccessibilityIdentifier("txtPrompt");
    prompt->setFont(text::Font::systemFont(16));
    prompt->setTextColor(foreground());
    prompt->setBackgroundColor(gfx::Color(0.5, 0.5, 0.5, 0.15));
    prompt->layer().setCornerRadius(10);
    prompt->setTextContainerInset({ 8, 8, 28, 8 });
    prompt->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth);
    return prompt;
}

Ref<ui::Button> createButton(gfx::Rect frame)
{
    auto create = ui::Button::create(ui::ButtonType::System, frame);
    create->setAccessibilityIdentifier("btnCreate");
    create->setTitle(std::string("Create"));
    create->setTitleColor(ui::DynamicColor(gfx::Color::white()));
    create->setTitleLabelFont(text::Font::boldSystemFont(18));
    create->setBackgroundColor(gfx::Color::fromRGBA8(0x2f, 0x80, 0xed));
    create->layer().setCornerRadius(12);
    create->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleTopMargin);
    return create;
}

void setStylesMessage(ui::CollectionView& styles, const std::string& message)
{
    // An empty message removes the background, so callers can pass their result straight through
    // without a separate call to clear it.
    if (message.empty()) {
        styles.setBackgroundView(nullptr);
        return;
    }
    auto bounds = styles.bounds();
    // The label sits in a holder because a background view fills its collection view, which would
    // cost a bare label its side margins. On a strip 375 wide the label is 343.
    auto holder = ui::View::create({ 0, 0, bounds.width(), bounds.height() });
    auto label = ui::Label::create({ kMargin, 0, bounds.width() - 2 * kMargin, bounds.height() });
    label->setAccessibilityIdentifier("lblStylesMessage");
    label->setText(message);
    label->setFont(text::Font::systemFont(15));
    label->setTextColor(foreground());
    label->setAlpha(0.7);
    // Zero means no line limit, so a long message wraps.
    label->setNumberOfLines(0);
    label->setTextAlignment(text::TextAlignment::Center);
    label->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    holder->addSubview(label);
    styles.setBackgroundView(holder);
}

// Measures with the same 14-point font that LMAIStripCell::showSuggestion sets; if the two
// differed, text would be cut or sit loose. A text 80 wide gives a chip of 104. In a strip 375
// wide the cap is 343, so a text of 400 is held to that.
gfx::Size suggestionSize(const std::string& suggestion, double stripWidth)
{
    auto probe = ui::Label::create();
    probe->setFont(text::Font::systemFont(14));
    probe->setText(suggestion);
    return { std::min(probe->intrinsicContentSize().width + 24, stripWidth - 2 * kMargin), kSuggestionHeight };
}

} // namespace aiviews

#include "controls/ActionTile.h"

#include <algorithm>
#include <cmath>

#include "controls/BundleImages.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"

namespace controls {

namespace {

    const char* const kSuggestionCell = "suggestionCell";
    constexpr int kSuggestionLabelTag = 100;
    constexpr double kSuggestionPillHeight = 30;
    constexpr double kSuggestionPadding = 12;
    // The strip's first word lines up with the screen's other content.
    constexpr double kSuggestionStripMargin = 16;

    class SuggestionCell final : public ui::CollectionViewCell {
    public:
        SuggestionCell()
        {
            m_label = ui::Label::create();
            m_label->setTag(kSuggestionLabelTag);
            m_label->setFont(text::Font::systemFont(14));
            m_label->setTextAlignment(text::TextAlignment::Center);
            contentView().addSubview(m_label);
            layer().setCornerRadius(kSuggestionPillHeight / 2);
            setBackgroundColor(gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93, 0x40));
        }
        void layoutSubviews() override
        {
            ui::CollectionViewCell::layoutSubviews();
            m_label->setFrame(contentView().bounds());
        }
        // A pill: the word with room on both sides, as high as its rounded ends.
        gfx::Size preferredLayoutSize(gfx::Size) const override
        {
            double width = std::ceil(std::max(0.0, m_label->intrinsicContentSize().width));
            return { width + 2 * kSuggestionPadding, kSuggestionPillHeight };
        }

    private:
        Ref<ui::Label> m_label;
    };

} // namespace

Ref<ui::Button> makeCloseButton(std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setAccessibilityIdentifier("btnBack");
    button->setImage(symbolImage("xmark", 24, gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93)));
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    return button;
}

Ref<ui::Button> makeActionTile(const char* identifier, const char* title, const char* symbol,
    ui::DynamicColor titleColor, std::function<void()> action)
{
    auto button = ui::Button::create(ui::ButtonType::Custom);
    button->setAccessibilityIdentifier(identifier);
    button->setTitle(std::string(title));
    button->setTitleLabelFont(text::Font::systemFont(12));
    button->setTitleColor(titleColor);
    button->setImage(symbolImage(symbol, 22, gfx::Color::fromRGBA8(0x04, 0xD9, 0xDE)));
    button->setImageTitleSpacing(4);
    button->layer().setCornerRadius(12);
    button->setBackgroundColor(gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93, 0x30));
    button->addAction([action = std::move(action)](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    return button;
}

void configureSuggestionStrip(
    ui::CollectionView& strip, ui::CollectionViewDataSource* dataSource, ui::CollectionViewDelegate* delegate)
{
    strip.setScrollEnabled(true);
    strip.setPagingEnabled(false);
    strip.setContentInset({});
    strip.registerCell(kSuggestionCell, [] { return base::makeRef<SuggestionCell>(); });
    strip.setDataSource(dataSource);
    strip.setDelegate(delegate);
    if (auto* layout = dynamic_cast<ui::CollectionViewFlowLayout*>(&strip.collectionViewLayout())) {
        layout->setEstimatedItemSize({ 30, 30 });
        layout->setMinimumLineSpacing(8);
        layout->setMinimumInteritemSpacing(8);
        layout->setSectionInset({ 0, kSuggestionStripMargin, 0, kSuggestionStripMargin });
    }
}

Ref<ui::CollectionViewCell> suggestionCell(
    ui::CollectionView& strip, ui::IndexPath path, const std::vector<std::string>& words)
{
    auto cell = strip.dequeueReusableCell(kSuggestionCell, path);
    cell->setHidden(path.item >= words.size());
    if (auto* label = dynamic_cast<ui::Label*>(cell->viewWithTag(kSuggestionLabelTag));
        label && path.item < words.size())
        label->setText(words[path.item]);
    return cell;
}

} // namespace controls

#pragma once

#include <optional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/gfx/Transform3D.h"
#include "platform/text/Font.h"
#include "platform/ui/View.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/window/DynamicColor.h"
#include "shell/FeedbackGenerators.h"

namespace gfx {
class Image;
}
namespace ui {
class CollectionView;
class Label;
}

namespace controls {

class WheelPickerView;

enum class WheelPickerViewStyle {
    wheel,
    flat,
};

// Supplies the items; a picker shows titles where the source gives one, else images.
class WheelPickerViewDataSource {
public:
    virtual ~WheelPickerViewDataSource() = default;
    virtual size_t numberOfItemsInPickerView(WheelPickerView&) = 0;
    virtual std::optional<std::string> titleForItem(WheelPickerView&, size_t) { return std::nullopt; }
    virtual Ref<gfx::Image> imageForItem(WheelPickerView&, size_t) { return nullptr; }
};

// Hears selections and the strip's scrolling; may widen titles and style their labels.
class WheelPickerViewDelegate : public ui::ScrollViewDelegate {
public:
    virtual void pickerViewDidSelectItem(WheelPickerView&, size_t /*item*/) { }
    virtual std::optional<gfx::Size> marginForItem(WheelPickerView&, size_t) { return std::nullopt; }
    virtual void configureLabel(WheelPickerView&, ui::Label&, size_t /*item*/) { }
};

// A horizontal strip of titles or images of which one is selected: the item that comes to rest at the
// centre, or a tapped one. The tab and tool strip of the tool panels. Main thread only.
class WheelPickerView : public ui::View,
                        private ui::CollectionViewDataSource,
                        private ui::CollectionViewDelegateFlowLayout {
public:
    static Ref<WheelPickerView> create(gfx::Rect frame = {});
    explicit WheelPickerView(gfx::Rect frame = {});
    ~WheelPickerView() override;

    WheelPickerViewDataSource* dataSource() const { return m_dataSource; }
    void setDataSource(WheelPickerViewDataSource* source) { m_dataSource = source; }
    WheelPickerViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(WheelPickerViewDelegate* delegate) { m_delegate = delegate; }

    const text::Font& font();
    void setFont(text::Font font) { m_font = std::move(font); }
    const text::Font& highlightedFont();
    void setHighlightedFont(text::Font font) { m_highlightedFont = std::move(font); }
    ui::DynamicColor textColor();
    void setTextColor(ui::DynamicColor color) { m_textColor = color; }
    ui::DynamicColor highlightedTextColor();
    void setHighlightedTextColor(ui::DynamicColor color) { m_highlightedTextColor = color; }
    double interitemSpacing() const { return m_interitemSpacing; }
    void setInteritemSpacing(double spacing) { m_interitemSpacing = spacing; }
    WheelPickerViewStyle pickerViewStyle() const { return m_style; }
    void setPickerViewStyle(WheelPickerViewStyle style) { m_style = style; }
    double viewDepth() const { return m_viewDepth; }
    void setViewDepth(double);
    bool maskDisabled() const { return m_maskDisabled; }
    void setMaskDisabled(bool);
    // A tool strip that opens on a later tool keeps its first tools in view: selecting an item that shows whole
    // with the first item at the strip's leading edge (the first item too, unless it is the only one) leaves the
    // strip there instead of centring the item; when more items lead up to it than fit, the item and the one
    // after it end at the trailing edge. Each side fades only where items lie beyond it, over an item's margin.
    // Off by default.
    void setKeepsLeadingItemsInView(bool keep) { m_keepsLeadingItemsInView = keep; }
    // On the tablet a flat strip whose items all fit in it shows them all, side by side and centred as a group,
    // unfaded, and stays still when an item is selected: centring the selection would push the first items
    // far in and the last ones off the wide strip. The phone's strips keep centring the selection.
    bool showsAllItems();
    size_t selectedItem() const { return m_selectedItem; }
    ui::CollectionView& collectionView() const { return *m_collectionView; }
    gfx::Point contentOffset() const;
    const shell::SelectionFeedbackGenerator& feedbackGeneratorForTesting() const { return m_feedbackGenerator; }

    // Reloads the items and re-selects the selected item; a selection out of range after the reload is
    // clamped to the last item (none for an empty list) before it is used.
    void reloadData();
    void selectItem(size_t item, bool animated) { selectItem(item, animated, true, false); }
    void selectItem(size_t item, bool animated, bool notifySelection, bool hapticFeedback);
    void scrollItemToCenter(size_t item, bool animated);
    double contentOffsetForItem(size_t item);
    // Where the strip rests with `item` selected: centred on it, or at its start (see setKeepsLeadingItemsInView).
    double restingOffsetForItem(size_t item);
    gfx::Size textSize(const std::string&);
    gfx::Size itemSize(size_t item);
    gfx::EdgeInsets sectionInsets();
    void selectCenteredItem();

    // The 3D turn of an item `distance` points from the visible centre in the wheel style, and its angle.
    static double wheelAngle(double distance, double halfWidth);
    static gfx::Transform3D wheelTransform(double distance, double halfWidth);

    gfx::Size intrinsicContentSize() const override;
    void layoutSubviews() override;

private:
    void setUpCollectionView();
    size_t itemCount() const;
    void updateMaskFrame();

    size_t numberOfSections(ui::CollectionView&) override;
    size_t numberOfItems(ui::CollectionView&, size_t) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<gfx::EdgeInsets> collectionViewInsetForSection(
        ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;
    std::optional<double> collectionViewMinimumLineSpacingForSection(
        ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;
    std::optional<double> collectionViewMinimumInteritemSpacingForSection(
        ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;
    void scrollViewWillBeginDecelerating(ui::ScrollView&) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void scrollViewDidEndScrollingAnimation(ui::ScrollView&) override;

    // Set by the screen that shows the picker, which outlives it or clears them first (as for a collection
    // view's data source and delegate).
    WheelPickerViewDataSource* m_dataSource { nullptr };
    WheelPickerViewDelegate* m_delegate { nullptr };
    std::optional<text::Font> m_font;
    std::optional<text::Font> m_highlightedFont;
    std::optional<ui::DynamicColor> m_textColor;
    std::optional<ui::DynamicColor> m_highlightedTextColor;
    double m_interitemSpacing { 0 };
    WheelPickerViewStyle m_style { WheelPickerViewStyle::wheel };
    double m_viewDepth { 1000 };
    bool m_maskDisabled { false };
    bool m_keepsLeadingItemsInView { false };
    size_t m_selectedItem { 0 };
    Ref<ui::CollectionView> m_collectionView;
    shell::SelectionFeedbackGenerator m_feedbackGenerator;
};

} // namespace controls

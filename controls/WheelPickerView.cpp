/*
 * Shows a horizontal strip of titles or images in a collection view and selects one by tap or by
 * where a scroll comes to rest. The data source supplies the items, and itemSize turns each into a
 * width that the insets, the resting offsets and the search for the centred item all build on, so
 * these must keep using the same measure. A finished drag goes through selectCenteredItem to
 * selectItem, which scrolls the item into place, restyles the visible cells and tells the
 * delegate. In wheel style a custom layout also turns items by their distance from the middle, and
 * a gradient mask that follows the scroll fades the edges.
 */
#include "controls/WheelPickerView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "controls/ScreenBuilders.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Transaction.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/window/Screen.h"

namespace controls {

namespace {

    constexpr const char* kCellIdentifier = "WheelCollectionViewCell";
    // The edge fade: clear at both ends, whole over the middle third.
    const std::vector<double> kFadeLocations { 0, 0.33, 0.66, 1.0 };

    // Holds both a label and an image view, and cellForItem fills one of them depending on what
    // the data source returns. The two fonts are the cell's own copies, so that a change of
    // selection can restyle it without asking the picker.
    class WheelCollectionViewCell : public ui::CollectionViewCell {
    public:
        WheelCollectionViewCell()
            : ui::CollectionViewCell(gfx::Rect {})
            , label(ui::Label::create(contentView().bounds()))
            , imageView(ui::ImageView::create(contentView().bounds()))
        {
            layer().setDoubleSided(false);
            layer().setShouldRasterize(true);
            // A rasterized layer is drawn at scale 1 unless told otherwise, which would blur the
            // text on denser screens.
            layer().setRasterizationScale(ui::Screen::main().scale());
            label->setBackgroundColor(gfx::Color::clear());
            label->setTextAlignment(text::TextAlignment::Center);
            label->setTextColor(gfx::Color::gray());
            label->setNumberOfLines(1);
            label->setLineBreakMode(text::LineBreakMode::TruncatingTail);
            label->setHighlightedTextColor(ui::DynamicColor(gfx::Color::black()));
            label->setFont(font);
            label->setAutoresizingMask(ui::AutoresizingMask::FlexibleLeftMargin
                | ui::AutoresizingMask::FlexibleRightMargin | ui::AutoresizingMask::FlexibleTopMargin
                | ui::AutoresizingMask::FlexibleBottomMargin);
            contentView().addSubview(label);
            imageView->setBackgroundColor(gfx::Color::clear());
            imageView->setContentMode(ui::ContentMode::Center);
            imageView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
            contentView().addSubview(imageView);
        }

        void setWheelSelected(bool selected)
        {
            wheelSelected = selected;
            label->setFont(selected ? highlightedFont : font);
            // Highlighting switches the label to its highlighted text colour; the font has to be
            // changed separately.
            label->setHighlighted(selected);
        }

        Ref<ui::Label> label;
        Ref<ui::ImageView> imageView;
        text::Font font { text::Font::systemFont(17) };
        text::Font highlightedFont { text::Font::systemFont(17) };
        bool wheelSelected { false };
    };

    // A flow layout that leaves the positions to its base class and then turns each item by how
    // far it lies from the middle of the visible part.
    class WheelCollectionViewLayout : public ui::CollectionViewFlowLayout {
    public:
        explicit WheelCollectionViewLayout(WheelPickerView* picker)
            : m_picker(picker)
        {
            setSectionInset({});
            setScrollDirection(ui::ScrollDirection::Horizontal);
            setMinimumLineSpacing(0);
        }

        void prepare() override
        {
            ui::CollectionViewFlowLayout::prepare();
            if (auto* view = collectionView()) {
                // Taken from the current scroll position before any attributes are asked for. Note
                // that m_width is half the visible width: at offset 100 and width 320, m_midX is
                // 260 and m_width is 160.
                gfx::Rect visible { view->contentOffset(), view->bounds().size };
                m_midX = visible.midX();
                m_width = visible.size.width / 2;
            }
        }

        // Scrolling moves the bounds, so each step has to run prepare again; otherwise the items
        // would keep the angles of an older offset.
        bool shouldInvalidateLayoutForBoundsChange(gfx::Rect) const override { return true; }

        std::optional<ui::CollectionViewLayoutAttributes> layoutAttributesForItem(ui::IndexPath path) const override
        {
            auto attributes = ui::CollectionViewFlowLayout::layoutAttributesForItem(path);
            if (attributes)
                turn(*attributes);
            return attributes;
        }

        std::vector<ui::CollectionViewLayoutAttributes> layoutAttributesForElements(gfx::Rect rect) const override
        {
            auto all = ui::CollectionViewFlowLayout::layoutAttributesForElements(rect);
            for (auto& attributes : all)
                turn(attributes);
            return all;
        }

    private:
        void turn(ui::CollectionViewLayoutAttributes& attributes) const
        {
            // Flat items stay untouched, and the width check keeps an empty list from dividing by
            // zero in wheelAngle.
            if (!m_picker || m_picker->pickerViewStyle() == WheelPickerViewStyle::flat || m_width <= 0)
                return;
            double distance = attributes.frame.midX() - m_midX;
            double angle = WheelPickerView::wheelAngle(distance, m_width);
            // The list draws flat items, so the turned geometry is shown through its projection.
            attributes.transform = WheelPickerView::wheelTransform(distance, m_width).affine();
            // An item turned by a quarter circle or more would show its edge or back, so it is
            // hidden. By wheelAngle that takes a distance of about 6.3 half widths.
            attributes.alpha = std::abs(angle) < std::numbers::pi / 2 ? 1 : 0;
        }

        // The picker owns the collection view that owns this layout.
        WheelPickerView* m_picker;
        double m_midX { 0 };
        double m_width { 0 };
    };

    text::AttributedString measured(const std::string& title, const text::Font& font)
    {
        text::TextAttributes attributes;
        attributes.font = font;
        return text::AttributedString(title, attributes);
    }

} // namespace

Ref<WheelPickerView> WheelPickerView::create(gfx::Rect frame)
{
    return base::makeRef<WheelPickerView>(frame);
}

WheelPickerView::WheelPickerView(gfx::Rect frame)
    : ui::View(frame)
{
    setUpCollectionView();
}

WheelPickerView::~WheelPickerView()
{
    // The list has this object as data source and delegate, and its layout holds a plain pointer
    // to it, so the list is dealt with while the picker still exists.
    detachList(m_collectionView);
}

void WheelPickerView::setUpCollectionView()
{
    // A second call replaces the old list. The constructor makes the first one, which is why the
    // other methods use m_collectionView without a null check.
    if (m_collectionView)
        m_collectionView->removeFromSuperview();
    m_collectionView = ui::CollectionView::create(bounds(), base::makeRef<WheelCollectionViewLayout>(this));
    m_collectionView->setShowsHorizontalScrollIndicator(false);
    m_collectionView->setBackgroundColor(gfx::Color::clear());
    m_collectionView->setDecelerationRate(0.99);
    m_collectionView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    m_collectionView->setDataSource(this);
    m_collectionView->registerCell(kCellIdentifier, [] { return base::makeRef<WheelCollectionViewCell>(); });
    m_collectionView->setDelegate(this);
    addSubview(m_collectionView);
}

const text::Font& WheelPickerView::font()
{
    // The default is made on first use and then kept, so measuring and drawing share one font. The
    // getter is therefore not const, and const callers have to cast.
    if (!m_font)
        m_font = text::Font::systemFont(20);
    return *m_font;
}

const text::Font& WheelPickerView::highlightedFont()
{
    if (!m_highlightedFont)
        m_highlightedFont = text::Font::boldSystemFont(20);
    return *m_highlightedFont;
}

ui::DynamicColor WheelPickerView::textColor()
{
    if (!m_textColor)
        m_textColor = ui::DynamicColor(gfx::Color::darkGray());
    return *m_textColor;
}

ui::DynamicColor WheelPickerView::highlightedTextColor()
{
    if (!m_highlightedTextColor)
        m_highlightedTextColor = ui::DynamicColor(gfx::Color::black());
    return *m_highlightedTextColor;
}

void WheelPickerView::setViewDepth(double depth)
{
    m_viewDepth = depth;
    auto transform = gfx::Transform3D::identity();
    // This matrix entry adds perspective, stronger for a smaller depth: 1000 gives -0.001. A depth
    // of 0 or less leaves the identity and so avoids the division.
    if (depth > 0)
        transform.m34 = -1 / depth;
    m_collectionView->layer().setSublayerTransform(transform);
}

void WheelPickerView::setMaskDisabled(bool disabled)
{
    m_maskDisabled = disabled;
    if (disabled) {
        m_collectionView->layer().setMask(nullptr);
        return;
    }
    auto mask = ui::GradientLayer::create();
    mask->setFrame(m_collectionView->bounds());
    // A mask uses only the alpha of its colours: black keeps the content and clear hides it. The
    // start and end points make the gradient run from left to right.
    mask->setColors({ gfx::Color::clear(), gfx::Color::black(), gfx::Color::black(), gfx::Color::clear() });
    mask->setLocations(kFadeLocations);
    mask->setStartPoint({ 0, 0 });
    mask->setEndPoint({ 1, 0 });
    m_collectionView->layer().setMask(mask);
}

gfx::Point WheelPickerView::contentOffset() const
{
    return m_collectionView->contentOffset();
}

size_t WheelPickerView::itemCount() const
{
    // The data source takes a picker that is not const, hence the cast. Without a data source the
    // strip counts as empty.
    return m_dataSource ? m_dataSource->numberOfItemsInPickerView(const_cast<WheelPickerView&>(*this)) : 0;
}

gfx::Size WheelPickerView::textSize(const std::string& title)
{
    // Both fonts are measured and the larger size wins, so an item keeps its width when selection
    // changes its font. The huge limits prevent wrapping, and rounding up keeps the text from
    // being cut: widths of 40.2 and 43.6 give 44.
    auto regular = text::TextLayout::boundingRect(measured(title, font()), { 1e9, 1e9 });
    auto bold = text::TextLayout::boundingRect(measured(title, highlightedFont()), { 1e9, 1e9 });
    return { std::ceil(std::max(regular.size.width, bold.size.width)),
        std::ceil(std::max(regular.size.height, bold.size.height)) };
}

gfx::Size WheelPickerView::itemSize(size_t item)
{
    // The spacing is part of each item's width and not a gap between items, so positions are plain
    // sums of widths. A title 44 wide with spacing 20 and margin 5 gives 20 + 44 + 10 = 74. The
    // margin counts for titles only, and an item with neither title nor image is just the spacing.
    gfx::Size size { m_interitemSpacing, m_collectionView->bounds().size.height };
    if (!m_dataSource)
        return size;
    if (auto title = m_dataSource->titleForItem(*this, item)) {
        size.width += textSize(*title).width;
        if (m_delegate) {
            if (auto margin = m_delegate->marginForItem(*this, item))
                size.width += margin->width * 2;
        }
    } else if (auto image = m_dataSource->imageForItem(*this, item)) {
        size.width += image->size().width;
    }
    return size;
}

bool WheelPickerView::showsAllItems()
{
    auto count = itemCount();
    // Only a flat strip on a tablet can rest as a whole without scrolling. Past this check each
    // call measures all the items.
    if (m_style != WheelPickerViewStyle::flat || count == 0
        || ui::Screen::main().idiom() != ui::UserInterfaceIdiom::Pad)
        return false;
    double total = 0;
    for (size_t i = 0; i < count; ++i)
        total += itemSize(i).width;
    return total <= m_collectionView->bounds().width();
}

gfx::EdgeInsets WheelPickerView::sectionInsets()
{
    auto count = itemCount();
    if (showsAllItems()) {
        double total = 0;
        for (size_t i = 0; i < count; ++i)
            total += itemSize(i).width;
        // The spare width is split evenly to centre the group: items totalling 400 in a strip of
        // 600 leave 100 on each side.
        double side = (m_collectionView->bounds().width() - total) / 2;
        return { 0, side, 0, side };
    }
    double first = count > 0 ? itemSize(0).width : 0;
    double last = count > 0 ? itemSize(count - 1).width : 0;
    double width = m_collectionView->bounds().size.width;
    // The insets let the first and the last item reach the middle. At width 320, a first item of
    // 60 needs 130 on the left and a last item of 80 needs 120 on the right.
    return { 0, (width - first) / 2, 0, (width - last) / 2 };
}

double WheelPickerView::contentOffsetForItem(size_t item)
{
    double offset = 0;
    for (size_t i = 0; i < item; ++i)
        offset += itemSize(i).width;
    double first = itemSize(0).width;
    double own = itemSize(item).width;
    // An item's middle lies at the left inset plus the widths before it plus half its own; less
    // half the strip, the strip's width cancels out. For widths 60, 80 and 100, item 2 gives 140 -
    // (60 - 100) / 2 = 160. Item 0 is measured too, so the list must not be empty.
    return offset - (first - own) / 2;
}

double WheelPickerView::restingOffsetForItem(size_t item)
{
    if (showsAllItems())
        return 0;
    // Example with items of 80 in a strip of 320, where start is 120. Item 3 ends at exactly 320,
    // so it rests at 120 with items 0 to 3 in view. Item 4 ends at 400 and has a centred offset of
    // 320, but 120 + 400 + 80 - 320 = 280 is smaller and wins, which puts item 5 at the trailing
    // edge.
    double centred = contentOffsetForItem(item);
    if (!m_keepsLeadingItemsInView)
        return centred;
    // At this offset the first item starts at the leading edge.
    double start = sectionInsets().left;
    double width = m_collectionView->bounds().width();
    double end = 0;
    for (size_t i = 0; i <= item; ++i)
        end += itemSize(i).width;
    // The first item too rests at the leading edge, so a drag back to it shows the tools after it; a lone item
    // stays centred.
    if (end <= width && itemCount() > 1)
        return start;
    if (centred <= start)
        return centred;
    // Too many items lead up to it: the item and the one after it end at the trailing edge, so the items before it
    // fill the rest of the strip instead of half of it. Never past the centred offset, which shows more of them.
    double next = item + 1 < itemCount() ? itemSize(item + 1).width : 0;
    return std::min(start + end + next - width, centred);
}

double WheelPickerView::wheelAngle(double distance, double halfWidth)
{
    // The factors reduce to distance / (4 * halfWidth), in radians. An item at the edge of the
    // visible part, one half width out, turns by 0.25, about 14 degrees. halfWidth must not be 0.
    return distance * (std::numbers::pi / 2) / halfWidth / std::numbers::pi * 0.5;
}

gfx::Transform3D WheelPickerView::wheelTransform(double distance, double halfWidth)
{
    // The turn is made half a visible width away in depth, as if the items lay on a drum of that
    // radius. At distance 0 the angle is 0 and the two depth shifts cancel, so the middle item is
    // drawn as it is.
    return gfx::Transform3D::identity()
        .translated(-distance, 0, -halfWidth)
        .rotated(wheelAngle(distance, halfWidth), 0, 1, 0)
        .translated(0, 0, halfWidth);
}

gfx::Size WheelPickerView::intrinsicContentSize() const
{
    auto* self = const_cast<WheelPickerView*>(this);
    auto lineHeight = [](const text::Font& font) {
        return text::TextLayout::boundingRect(measured("Ag", font), { 1e9, 1e9 }).size.height;
    };
    // The sample has a tall letter and one with a descender, and the larger of the two fonts
    // decides, so selection can't change the height. There is no natural width because the strip
    // scrolls.
    return { kNoIntrinsicMetric, std::max(lineHeight(self->font()), lineHeight(self->highlightedFont())) };
}

void WheelPickerView::reloadData()
{
    invalidateIntrinsicContentSize();
    // Item widths come from the data, so the old layout has to be dropped along with the old
    // cells.
    m_collectionView->collectionViewLayout().invalidateLayout();
    m_collectionView->reloadData();
    auto count = itemCount();
    if (!m_dataSource)
        return;
    // Must come before the clamp below: the count is unsigned, and 0 - 1 would wrap to a huge
    // index.
    if (count == 0) {
        m_selectedItem = 0;
        return;
    }
    // A selection that the new list no longer holds falls back to the last item.
    m_selectedItem = std::min(m_selectedItem, count - 1);
    m_collectionView->selectItem(ui::IndexPath(0, m_selectedItem), false, ui::CollectionViewScrollPosition::None);
    // The selection is restored without telling the delegate, even when the clamp has moved it to
    // another item.
    scrollItemToCenter(m_selectedItem, false);
}

// The common end of taps, finished scrolls and calls from code. The item is not checked against
// the count, and choosing the selected item again still notifies.
void WheelPickerView::selectItem(size_t item, bool animated, bool notifySelection, bool hapticFeedback)
{
    m_collectionView->selectItem(ui::IndexPath(0, item), animated, ui::CollectionViewScrollPosition::None);
    scrollItemToCenter(item, animated);
    // Stored before the delegate is called, so a delegate that asks for the selection sees the new
    // item.
    m_selectedItem = item;
    // Cells that are off screen need no update here, because cellForItem compares with
    // m_selectedItem when it fills them.
    for (auto* cell : m_collectionView->visibleCells()) {
        if (auto path = m_collectionView->indexPathForCell(*cell))
            static_cast<WheelCollectionViewCell*>(cell)->setWheelSelected(path->item == item);
    }
    if (notifySelection && m_delegate)
        m_delegate->pickerViewDidSelectItem(*this, item);
    if (hapticFeedback)
        m_feedbackGenerator.selectionChanged();
}

void WheelPickerView::scrollItemToCenter(size_t item, bool animated)
{
    if (m_keepsLeadingItemsInView || showsAllItems()) {
        // Pending layout is finished first, so that the scroll works with the current content
        // size.
        m_collectionView->layoutIfNeeded();
        m_collectionView->setContentOffset(
            { restingOffsetForItem(item), m_collectionView->contentOffset().y }, animated);
        return;
    }
    if (m_style == WheelPickerViewStyle::wheel) {
        m_collectionView->setContentOffset(
            { contentOffsetForItem(item), m_collectionView->contentOffset().y }, animated);
        return;
    }
    m_collectionView->layoutIfNeeded();
    m_collectionView->scrollToItem(
        ui::IndexPath(0, item), ui::CollectionViewScrollPosition::CenteredHorizontally, animated);
}

void WheelPickerView::selectCenteredItem()
{
    if (m_style == WheelPickerViewStyle::flat) {
        // The middle is taken in the picker's coordinates and converted, which brings in the
        // scroll offset. If no item lies there, the selection stays as it was.
        gfx::Point center { m_collectionView->frame().midX(), m_collectionView->frame().midY() };
        auto point = convertPointToView(center, m_collectionView.get());
        if (auto path = m_collectionView->indexPathForItem(point))
            selectItem(path->item, true, true, true);
        return;
    }
    if (!m_dataSource)
        return;
    auto count = itemCount();
    double offset = m_collectionView->contentOffset().x;
    for (size_t i = 0; i < count; ++i) {
        // Takes the first item whose right edge, measured as an offset, lies beyond the current
        // one. For widths 60, 80 and 100 the centred offsets are 0, 70 and 160 and the limits 30,
        // 110 and 210, so an offset of 75 selects item 1. Past the last limit nothing is selected.
        if (offset < contentOffsetForItem(i) + itemSize(i).width / 2) {
            selectItem(i, true, true, true);
            return;
        }
    }
}

void WheelPickerView::updateMaskFrame()
{
    auto& mask = m_collectionView->layer().mask();
    if (!mask)
        return;
    // The bounds of a scrolling view start at its content offset, so the mask must move with them
    // to stay over the visible part.
    gfx::Rect visible = m_collectionView->bounds();
    mask->setFrame(visible);
    auto* gradient = dynamic_cast<ui::GradientLayer*>(mask.get());
    if (!gradient || visible.width() <= 0)
        return;
    if (!m_keepsLeadingItemsInView || showsAllItems()) {
        // Nothing lies beyond a strip that shows all its items.
        std::vector<double> locations = showsAllItems() ? std::vector<double> { 0, 0, 1, 1 } : kFadeLocations;
        if (gradient->locations() != locations)
            gradient->setLocations(locations);
        return;
    }
    // A side fades only where items lie beyond it, and only over the margin of an item's title: an item cut by
    // the edge softens there, whole items show unfaded.
    auto insets = sectionInsets();
    // These are the content positions where the first item starts and the last one ends. With left
    // inset 120, spacing 20 and width 320, an offset of 120 hides nothing and gives no leading
    // fade, while an offset of 280 gives min(160, 10) / 320, about 0.03.
    double first = insets.left;
    double last = m_collectionView->contentSize().width - insets.right;
    double band = m_interitemSpacing / 2;
    // The lower limit covers a strip pulled past its first item, where the difference is negative.
    // The upper limits keep the two fades from crossing in a very narrow strip.
    double leading = std::clamp(std::min(visible.minX() - first, band) / visible.width(), 0.0, 0.33);
    double trailing = std::clamp(std::min(last - visible.maxX(), band) / visible.width(), 0.0, 0.34);
    gradient->setLocations({ 0, leading, 1 - trailing, 1 });
}

void WheelPickerView::layoutSubviews()
{
    ui::View::layoutSubviews();
    auto count = itemCount();
    if (m_dataSource && count > 0) {
        m_selectedItem = std::min(m_selectedItem, count - 1);
        // A new width changes the insets and the turn of each item, so a fresh layout is installed
        // before the selected item is scrolled back into place.
        m_collectionView->setCollectionViewLayout(base::makeRef<WheelCollectionViewLayout>(this));
        scrollItemToCenter(m_selectedItem, false);
    }
    // Comes last because the mask depends on the offset just set.
    updateMaskFrame();
}

size_t WheelPickerView::numberOfSections(ui::CollectionView&)
{
    // An empty strip reports no section at all, so there are no insets to lay out either.
    return itemCount() > 0 ? 1 : 0;
}

size_t WheelPickerView::numberOfItems(ui::CollectionView&, size_t)
{
    return itemCount();
}

Ref<ui::CollectionViewCell> WheelPickerView::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell
        = std::static_pointer_cast<WheelCollectionViewCell>(collection.dequeueReusableCell(kCellIdentifier, path));
    // The data source can be used without a check here: without one the count is 0 and the list
    // has no cells to ask for.
    if (auto title = m_dataSource->titleForItem(*this, path.item)) {
        cell->label->setText(*title);
        // A reused cell may still carry another item's look, so colours and fonts are set again
        // each time.
        cell->label->setTextColor(textColor());
        cell->label->setHighlightedTextColor(highlightedTextColor());
        cell->label->setFont(font());
        cell->font = font();
        cell->highlightedFont = highlightedFont();
        auto size = textSize(*title);
        // The label is resized around its old centre, so it stays in the middle of the cell
        // whatever the length of the title.
        auto center = cell->label->center();
        cell->label->setBounds({ 0, 0, size.width, size.height });
        cell->label->setCenter(center);
        if (m_delegate) {
            m_delegate->configureLabel(*this, *cell->label, path.item);
            if (auto margin = m_delegate->marginForItem(*this, path.item)) {
                auto frame = cell->label->frame();
                // Grows the label equally on both sides, matching the double margin in itemSize. A
                // 44 x 20 label with margins 5 and 3 becomes 54 x 26 around the same centre.
                cell->label->setFrame({ frame.origin.x - margin->width, frame.origin.y - margin->height,
                    frame.size.width + 2 * margin->width, frame.size.height + 2 * margin->height });
            }
        }
    } else if (auto image = m_dataSource->imageForItem(*this, path.item)) {
        cell->imageView->setImage(image);
    }
    // Runs after the fonts have been stored, because it chooses between them. It also sets the
    // label's font last, so that choice replaces a font set in configureLabel.
    cell->setWheelSelected(path.item == m_selectedItem);
    return cell;
}

void WheelPickerView::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    // A tap notifies the delegate but gives no haptic tick, unlike an item reached by scrolling.
    selectItem(path.item, true, true, false);
}

std::optional<gfx::Size> WheelPickerView::collectionViewSizeForItem(
    ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath path)
{
    return itemSize(path.item);
}

std::optional<gfx::EdgeInsets> WheelPickerView::collectionViewInsetForSection(
    ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    return sectionInsets();
}

std::optional<double> WheelPickerView::collectionViewMinimumLineSpacingForSection(
    ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    // Zero, as is the spacing between items below, because itemSize already includes the spacing;
    // a gap here would shift the items away from the computed offsets.
    return 0;
}

std::optional<double> WheelPickerView::collectionViewMinimumInteritemSpacingForSection(
    ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    return 0;
}

void WheelPickerView::scrollViewDidScroll(ui::ScrollView& scrollView)
{
    if (m_delegate)
        m_delegate->scrollViewDidScroll(scrollView);
    // Without this, changes to the mask layer would animate by default and the fade would trail
    // behind the scroll.
    ui::Transaction::performWithoutActions([this] { updateMaskFrame(); });
}

void WheelPickerView::scrollViewWillBeginDragging(ui::ScrollView& scrollView)
{
    if (m_delegate)
        m_delegate->scrollViewWillBeginDragging(scrollView);
}

void WheelPickerView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool willDecelerate)
{
    if (m_delegate)
        m_delegate->scrollViewDidEndDragging(scrollView, willDecelerate);
    // A drag that ends without momentum is already at rest. Otherwise the choice waits for
    // scrollViewDidEndDecelerating, so each scroll settles once.
    if (!willDecelerate)
        selectCenteredItem();
}

void WheelPickerView::scrollViewWillBeginDecelerating(ui::ScrollView& scrollView)
{
    if (m_delegate)
        m_delegate->scrollViewWillBeginDecelerating(scrollView);
}

void WheelPickerView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView)
{
    if (m_delegate)
        m_delegate->scrollViewDidEndDecelerating(scrollView);
    selectCenteredItem();
}

// Only passes the event on. The animation usually comes from selectItem itself, and choosing the
// centred item again here would start another scroll and a second notification.
void WheelPickerView::scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView)
{
    if (m_delegate)
        m_delegate->scrollViewDidEndScrollingAnimation(scrollView);
}

} // namespace controls

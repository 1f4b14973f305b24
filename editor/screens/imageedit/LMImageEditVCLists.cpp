// The adjust, effect and touch-up lists of the photo editing panel.

#include <map>

#include "controls/RoundView.h"
#include "editor/screens/imageedit/LMImageEditVC.h"
#include "photoedit/LMAdjustItem.h"
#include "photoedit/LMTouchupItem.h"
#include "platform/base/Bundle.h"
#include "platform/base/Json.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "text/TextPanelSupport.h"

namespace {

// A bundle picture "images/<name>.jpg"; none when missing.
Ref<gfx::Image> bundleJpeg(const std::string& name)
{
    // Lives as long as the program and keeps misses as well: a name whose file is missing or
    // cannot be decoded is stored as null and not looked up again. There is no lock, so calls must
    // stay on one thread.
    static std::map<std::string, Ref<gfx::Image>> cache;
    if (auto found = cache.find(name); found != cache.end())
        return found->second;
    Ref<gfx::Image> picture;
    if (auto path = base::Bundle::main().pathForResource(name, "jpg", "images")) {
        if (auto decoded = gfx::decodeImageFile(*path); decoded.hasValue())
            picture = decoded.value();
    }
    cache[name] = picture;
    return picture;
}

// Sets picture, title, colour and ring on each call, even with a null picture, because a reused
// cell still carries the values of its former item. A subview whose tag or type does not match is
// skipped.
void configureCell(ui::CollectionViewCell& cell, Ref<gfx::Image> picture, const std::string& title, bool current)
{
    auto& content = cell.contentView();
    if (auto* image = dynamic_cast<ui::ImageView*>(content.viewWithTag(LMImageEditVC::kImageTag)))
        image->setImage(std::move(picture));
    if (auto* label = dynamic_cast<ui::Label*>(content.viewWithTag(LMImageEditVC::kLabelTag))) {
        label->setText(title);
        label->setTextColor(text_panels::panelColor(
            current ? "textWhite" : "textLightWhite", current ? gfx::Color::white() : gfx::Color::fromWhite(1, 0.6)));
    }
    // A width of 2 fills the space the ring has around the picture; 0 makes it vanish without
    // removing the view.
    if (auto* ring = dynamic_cast<controls::RoundView*>(content.viewWithTag(LMImageEditVC::kRingTag)))
        ring->setBorderWidth(current ? 2 : 0);
}

} // namespace

size_t LMImageEditVC::numberOfItems(ui::CollectionView& view, size_t)
{
    if (&view == m_adjustCollectionView.get())
        return m_adjustItems.size();
    // Cell 0 is "Normal" and the effects follow: with an m_filterCount of 12 there are 13 cells,
    // and cell 12 shows effect 11.
    if (&view == m_filterCollectionView.get())
        return m_filterCount + 1;
    if (&view == m_touchupCollectionView.get())
        return m_touchupItems.size();
    return 0;
}

Ref<ui::CollectionViewCell> LMImageEditVC::cellForItem(ui::CollectionView& view, ui::IndexPath path)
{
    if (&view == m_adjustCollectionView.get())
        return adjustCell(view, path);
    if (&view == m_filterCollectionView.get())
        return filterCell(view, path);
    if (&view == m_touchupCollectionView.get() && path.item < m_touchupItems.size()) {
        auto cell = view.dequeueReusableCell("itemCell", path);
        cell->setAccessibilityIdentifier("touchup" + std::to_string(path.item));
        const auto& item = *m_touchupItems[path.item];
        // The false means that a touch-up cell is never drawn as the current one.
        configureCell(*cell, item.icon, item.title.value_or(""), false);
        return cell;
    }
    // Reached for an unknown list or a touch-up index past the end; the caller still gets an empty
    // cell and not null.
    return std::make_shared<ui::CollectionViewCell>();
}

Ref<ui::CollectionViewCell> LMImageEditVC::adjustCell(ui::CollectionView& view, ui::IndexPath path)
{
    auto cell = view.dequeueReusableCell("adjustCell", path);
    cell->setAccessibilityIdentifier("adjust" + std::to_string(path.item));
    // Written in both directions on each use, since a reused cell may still be hidden from an
    // earlier index out of range.
    cell->contentView().setHidden(path.item >= m_adjustItems.size());
    if (path.item >= m_adjustItems.size())
        return cell;
    const auto& item = *m_adjustItems[path.item];
    // Compared by type and not by pointer, so an item of the same type held in another object
    // still counts as current.
    bool current = m_selectedAdjustItem && m_selectedAdjustItem->type == item.type;
    configureCell(*cell, item.icon, item.title.value_or(""), current);
    return cell;
}

Ref<ui::CollectionViewCell> LMImageEditVC::filterCell(ui::CollectionView& view, ui::IndexPath path)
{
    auto cell = view.dequeueReusableCell("filterCell", path);
    cell->setAccessibilityIdentifier("filter" + std::to_string(path.item));
    cell->contentView().setHidden(false);
    if (path.item == 0) {
        // An unset selection and a JSON null both mean that no effect is chosen.
        bool none = !m_selectedFilter || m_selectedFilter->is_null();
        configureCell(*cell, bundleJpeg("filter-normal"), "Normal", none);
        return cell;
    }
    auto effect = effectDescription(path.item - 1);
    // Without a description the cell is hidden, so it cannot show the effect it held before.
    if (!effect) {
        cell->contentView().setHidden(true);
        return cell;
    }
    auto name = base::stringOr(*effect, "Name");
    // The member test matters when names are missing: an effect and a selection without "Name"
    // would both read as the same default and compare equal.
    bool current = m_selectedFilter && m_selectedFilter->is_object()
        && base::stringOr(*m_selectedFilter, "Name") == name && base::member(*m_selectedFilter, "Name");
    configureCell(*cell, name.empty() ? nullptr : bundleJpeg(thumbnailName(name)), name, current);
    return cell;
}

void LMImageEditVC::collectionViewDidSelectItem(ui::CollectionView& view, ui::IndexPath path)
{
    if (&view == m_adjustCollectionView.get()) {
        if (path.item < m_adjustItems.size()) {
            selectAdjustItem(m_adjustItems[path.item]);
            markEdited();
        }
    } else if (&view == m_filterCollectionView.get()) {
        // Passes the cell index unshifted, with 0 still standing for "Normal".
        selectEffectCell(path.item);
    } else if (&view == m_touchupCollectionView.get()) {
        selectTouchupItem(path.item);
    }
}

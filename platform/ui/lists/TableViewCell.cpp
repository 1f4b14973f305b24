/*
 * Lays out and paints one list row: a content view fills the cell, an optional label sits inside
 * it, and a thin separator, added last, runs along the bottom edge. The state setters record a
 * value and ask for a redraw, and the later draw reads that state to decide on the grey fill.
 */
#include "platform/ui/lists/TableViewCell.h"

#include "platform/gfx/GraphicsContext.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/window/DynamicBackground.h"

namespace ui {

TableViewCell::TableViewCell(gfx::Rect frame)
    : View(frame)
    , m_contentView(View::create({ { 0, 0 }, frame.size }))
    , m_separator(View::create())
{
    m_contentView->setAutoresizingMask(AutoresizingMask::FlexibleWidth | AutoresizingMask::FlexibleHeight);
    addSubview(m_contentView);
    m_separator->setUserInteractionEnabled(false);
    m_separator->setHidden(true);
    addSubview(m_separator);
}

Label& TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = Label::create();
        m_contentView->addSubview(m_textLabel);
        // A label made late has no frame yet, so a layout pass is requested to place it.
        setNeedsLayout();
    }
    return *m_textLabel;
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style)
{
    m_selectionStyle = style;
    setNeedsDisplay();
}

void TableViewCell::setSelected(bool selected)
{
    m_selected = selected;
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void TableViewCell::setShowsSeparator(base::PassKey<TableView>, bool shows, DynamicColor color)
{
    m_separator->setHidden(!shows);
    DynamicBackground::set(*m_separator, color);
}

void TableViewCell::layoutSubviews()
{
    gfx::Rect b { { 0, 0 }, bounds().size };
    m_contentView->setFrame(b);
    if (m_textLabel)
        m_textLabel->setFrame(b.insetBy(kSeparatorInset, 0));
    // In a cell 320 wide and 44 high the line starts at x 16, y 43.5 and is 304 wide; a cell
    // narrower than the inset gets width 0, not a negative one.
    m_separator->setFrame({ kSeparatorInset, b.height() - 0.5, std::max(0.0, b.width() - kSeparatorInset), 0.5 });
}

void TableViewCell::draw(gfx::GraphicsContext& context, gfx::Rect)
{
    if (m_selectionStyle == TableViewCellSelectionStyle::None || (!m_selected && !m_highlighted))
        return;
    context.setFillColor(DynamicColor::systemGray4().resolved());
    context.fillRect(bounds());
}

} // namespace ui

/*
 * Builds the tool buttons, colour swatches and width slider and keeps a drawing view's settings in
 * step with them. Taps, slider moves and the select methods all end in apply, which hands tool,
 * colour and width to the view if it is still alive and then updates the highlights.
 * setDrawingView works the other way and takes the settings from the view. Tool and colour are
 * members, while the width lives only in the slider. showIn and hide run the callback only when
 * the panel goes from hidden to shown or back.
 */
#include "platform/kit/DrawingToolPanel.h"

#include <algorithm>
#include <cmath>

#include "platform/kit/DrawingView.h"
#include "platform/kit/RangeSlider.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"

namespace kit {

namespace {

    constexpr double kMargin = 12;
    constexpr double kRowHeight = 32;
    constexpr double kSwatchSide = 26;

    struct ToolEntry {
        DrawingTool tool;
        const char* title;
        const char* identifier;
    };

    // The buttons are created in this order, so an index into this table also finds the button in
    // m_toolButtons; refreshSelection and toolButton rely on that.
    constexpr ToolEntry kTools[] = {
        { DrawingTool::Pen, "Pen", "drawingTools.pen" },
        { DrawingTool::Marker, "Marker", "drawingTools.marker" },
        { DrawingTool::Eraser, "Eraser", "drawingTools.eraser" },
    };

    // A tool without an entry falls back to index 0, the pen.
    size_t indexOf(DrawingTool tool)
    {
        for (size_t i = 0; i < std::size(kTools); ++i) {
            if (kTools[i].tool == tool)
                return i;
        }
        return 0;
    }

} // namespace

// Built on the first call and shared from then on. The position in this list is the index that
// selectColor takes and that ends each swatch's accessibility identifier, so a new order changes
// both.
const std::vector<gfx::Color>& DrawingToolPanel::colors()
{
    static const std::vector<gfx::Color> list {
        gfx::Color::black(),
        gfx::Color::white(),
        gfx::Color::fromRGBA8(255, 59, 48),
        gfx::Color::fromRGBA8(255, 149, 0),
        gfx::Color::fromRGBA8(255, 204, 0),
        gfx::Color::fromRGBA8(52, 199, 89),
        gfx::Color::fromRGBA8(0, 122, 255),
        gfx::Color::fromRGBA8(175, 82, 222),
    };
    return list;
}

Ref<DrawingToolPanel> DrawingToolPanel::create()
{
    return base::makeRef<DrawingToolPanel>();
}

DrawingToolPanel::DrawingToolPanel()
    : View({ 0, 0, 320, kHeight })
{
    setAccessibilityIdentifier("drawingTools");
    setBackgroundColor(gfx::Color::fromWhite(0.96));
    for (auto& entry : kTools) {
        auto button = ui::Button::create(ui::ButtonType::System);
        button->setTitle(std::string(entry.title));
        button->setAccessibilityIdentifier(entry.identifier);
        button->layer().setCornerRadius(8);
        DrawingTool tool = entry.tool;
        // The action holds a plain pointer to the panel, because the panel owns the button and a
        // counted reference back would keep both alive for good.
        button->addAction([this, tool](ui::Control&) { selectTool(tool); }, ui::ControlEvent::TouchUpInside);
        addSubview(button);
        m_toolButtons.push_back(button);
    }
    for (size_t index = 0; index < colors().size(); ++index) {
        auto swatch = ui::Button::create(ui::ButtonType::Custom);
        swatch->setBackgroundColor(colors()[index]);
        swatch->setAccessibilityIdentifier("drawingTools.color" + std::to_string(index));
        swatch->layer().setCornerRadius(kSwatchSide / 2);
        swatch->layer().setBorderColor(gfx::Color::fromWhite(0, 0.25));
        swatch->layer().setBorderWidth(1);
        swatch->addAction([this, index](ui::Control&) { selectColor(index); }, ui::ControlEvent::TouchUpInside);
        addSubview(swatch);
        m_colorButtons.push_back(swatch);
    }
    m_widthSlider = RangeSlider::create();
    m_widthSlider->setAccessibilityIdentifier("drawingTools.width");
    m_widthSlider->setMinValue(kMinimumWidth);
    m_widthSlider->setMaxValue(kMaximumWidth);
    // The lower end stays at the minimum with its handle hidden, so the upper end alone stands for
    // the width.
    m_widthSlider->setSelectedMinimum(kMinimumWidth);
    m_widthSlider->setSelectedMaximum(5);
    m_widthSlider->setLeftHandleHidden(true);
    m_widthSlider->addAction([this](ui::Control&) { apply(); }, ui::ControlEvent::ValueChanged);
    addSubview(m_widthSlider);
    refreshSelection();
}

DrawingToolPanel::~DrawingToolPanel() = default;

// A null view detaches the panel, which keeps its last settings. With a view, nothing is written
// back to it: only the panel changes.
void DrawingToolPanel::setDrawingView(const Ref<DrawingView>& view)
{
    m_drawingView = view;
    if (!view)
        return;
    m_tool = view->tool();
    m_color = view->lineColor();
    m_widthSlider->setSelectedMaximum(view->lineWidth());
    refreshSelection();
}

void DrawingToolPanel::showIn(ui::View& container)
{
    // Read before addSubview, which would already make the panel count as shown.
    bool wasShown = isShown();
    gfx::Rect b = container.bounds();
    // In a container 400 wide and 800 high the panel lands at y 688. The flexible width and top
    // margin then keep it along the bottom edge when the container changes size.
    setFrame({ b.minX(), b.maxY() - kHeight, b.width(), kHeight });
    setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleTopMargin);
    container.addSubview(shared_from_this());
    setHidden(false);
    if (!wasShown && m_visibilityDidChange)
        m_visibilityDidChange(*this);
}

void DrawingToolPanel::hide()
{
    if (!isShown())
        return;
    // The superview may hold the last reference, so this one keeps the panel alive until the
    // callback has returned.
    Ref<View> protect = shared_from_this();
    removeFromSuperview();
    if (m_visibilityDidChange)
        m_visibilityDidChange(*this);
}

gfx::Rect DrawingToolPanel::coveredFrame(const ui::View& view) const
{
    if (!isShown())
        return gfx::Rect::null();
    return convertRectToView(bounds(), &view).intersection(view.bounds());
}

void DrawingToolPanel::selectTool(DrawingTool tool)
{
    m_tool = tool;
    apply();
}

// An index past the end is ignored. A marker stays a marker.
void DrawingToolPanel::selectColor(size_t index)
{
    if (index >= colors().size())
        return;
    m_color = colors()[index];
    // Picking a colour while erasing goes back to the pen, which is what the user means.
    if (m_tool == DrawingTool::Eraser)
        m_tool = DrawingTool::Pen;
    apply();
}

void DrawingToolPanel::selectWidth(double width)
{
    // The slider has to be set first, because apply reads the width back from it.
    m_widthSlider->setSelectedMaximum(width);
    apply();
}

double DrawingToolPanel::selectedWidth() const
{
    return m_widthSlider->selectedMaximum();
}

ui::Button& DrawingToolPanel::toolButton(DrawingTool tool) const
{
    return *m_toolButtons[indexOf(tool)];
}

// Sends all three settings whichever one changed, so the view cannot keep an old one. Without a
// view the highlights still follow the choice.
void DrawingToolPanel::apply()
{
    if (auto* view = drawingView()) {
        view->setTool(m_tool);
        view->setLineColor(m_color);
        view->setLineWidth(selectedWidth());
    }
    refreshSelection();
}

void DrawingToolPanel::refreshSelection()
{
    for (size_t i = 0; i < m_toolButtons.size(); ++i) {
        bool selected = kTools[i].tool == m_tool;
        m_toolButtons[i]->setSelected(selected);
        m_toolButtons[i]->setBackgroundColor(selected ? gfx::Color::fromWhite(0, 0.1) : gfx::Color::clear());
    }
    for (size_t i = 0; i < m_colorButtons.size(); ++i) {
        // Compared by value, so a colour taken from a view that is not on offer leaves every
        // swatch unmarked.
        bool selected = colors()[i] == m_color;
        m_colorButtons[i]->layer().setBorderWidth(selected ? 3 : 1);
        m_colorButtons[i]->layer().setBorderColor(
            selected ? gfx::Color::fromRGBA8(0, 122, 255) : gfx::Color::fromWhite(0, 0.25));
    }
}

void DrawingToolPanel::layoutSubviews()
{
    gfx::Rect b = bounds();
    double width = b.width() - kMargin * 2;
    // On a panel 600 wide, 576 remain between the margins; the tools take 90 each and the slider
    // runs from 282 to 588. On a narrow panel the tools share the whole width and the slider
    // shrinks to 0.
    double toolWidth = std::min(90.0, width / 3);
    for (size_t i = 0; i < m_toolButtons.size(); ++i)
        m_toolButtons[i]->setFrame({ kMargin + double(i) * toolWidth, kMargin / 2, toolWidth - 4, kRowHeight });
    double sliderX = kMargin + toolWidth * 3;
    m_widthSlider->setFrame({ sliderX, kMargin / 2, std::max(0.0, b.maxX() - kMargin - sliderX), kRowHeight });
    // Each swatch is centred in an equal share of the row. At a width of 320 the share is 296 / 8
    // = 37, so the first swatch starts at 12 + 5.5 = 17.5, rounded to 18.
    double step = colors().empty() ? 0 : width / double(colors().size());
    double y = kMargin + kRowHeight + (b.height() - kMargin - kRowHeight - kSwatchSide) / 2;
    for (size_t i = 0; i < m_colorButtons.size(); ++i)
        m_colorButtons[i]->setFrame(
            { std::round(kMargin + step * double(i) + (step - kSwatchSide) / 2), y, kSwatchSide, kSwatchSide });
}

} // namespace kit

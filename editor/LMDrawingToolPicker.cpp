/*
 * Builds a bottom-docked palette of tool, width and colour buttons and passes the current choice
 * to the drawing surfaces registered with it. A tap runs one of three setters, which stores the
 * value, sends tool, colour and width together to the living surfaces and then redraws the
 * selection rings, so a choice made by tap and one made in code end in the same state. The button
 * vectors keep the order of the constant tables, because rings are matched by index. Geometry is
 * worked out when the palette is shown, and visibility is read from the view tree.
 */
#include "editor/LMDrawingToolPicker.h"

#include <algorithm>
#include <string>

#include "platform/kit/DrawingView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"

namespace {

const gfx::Color kPaletteBackground { 0.13, 0.135, 0.15, 1 };
const gfx::Color kSelectedRing { 0.02, 0.85, 0.87, 1 };

struct ToolChoice {
    kit::DrawingTool tool;
    const char* title;
    const char* identifier;
};
// build creates the tool buttons in this order and refreshButtons compares entry i with button i,
// so the two must stay in step.
constexpr ToolChoice kTools[] = {
    { kit::DrawingTool::Pen, "Pen", "drawToolPen" },
    { kit::DrawingTool::Marker, "Marker", "drawToolMarker" },
    { kit::DrawingTool::Eraser, "Eraser", "drawToolEraser" },
};
// Each value is both the line width sent to the surfaces and the diameter of the dot drawn on its
// button.
constexpr double kWidths[] = { 3, 5, 10, 20 };

} // namespace

const std::vector<gfx::Color>& LMDrawingToolPicker::paletteColors()
{
    // Built once, on the first call. A colour's index is also its button's index and the number in
    // its accessibility identifier, so inserting a colour in the middle renumbers the later ones.
    static const std::vector<gfx::Color> colors {
        gfx::Color::black(),
        gfx::Color::white(),
        { 0.93, 0.20, 0.22, 1 },
        { 1.0, 0.62, 0.10, 1 },
        { 1.0, 0.87, 0.18, 1 },
        { 0.20, 0.78, 0.35, 1 },
        { 0.16, 0.55, 0.96, 1 },
        { 0.60, 0.32, 0.90, 1 },
    };
    return colors;
}

Ref<LMDrawingToolPicker> LMDrawingToolPicker::create()
{
    // Construction leaves m_palette null and the other methods use it unchecked, so build must run
    // before the picker is handed out.
    auto picker = Ref<LMDrawingToolPicker>(new LMDrawingToolPicker());
    picker->build();
    return picker;
}

LMDrawingToolPicker::LMDrawingToolPicker() = default;

LMDrawingToolPicker::~LMDrawingToolPicker()
{
    if (m_palette)
        m_palette->removeFromSuperview();
}

void LMDrawingToolPicker::build()
{
    // The width is provisional: layoutIn replaces this frame and places the buttons, which are
    // created here with empty frames.
    m_palette = ui::View::create({ 0, 0, 390, kPaletteHeight });
    m_palette->setAccessibilityIdentifier("drawingToolPicker");
    m_palette->setBackgroundColor(kPaletteBackground);
    // Buttons capture a raw pointer: the palette view never outlives its picker (the destructor takes it away).
    for (const auto& choice : kTools) {
        auto button = ui::Button::create(ui::ButtonType::System, {});
        button->setAccessibilityIdentifier(choice.identifier);
        button->setTitle(std::string(choice.title));
        button->setTitleColor(ui::DynamicColor(gfx::Color::white()));
        auto tool = choice.tool;
        button->addAction([this, tool](ui::Control&) { setTool(tool); }, ui::ControlEvent::TouchUpInside);
        m_palette->addSubview(button);
        m_toolButtons.push_back(button);
    }
    for (double width : kWidths) {
        auto button = ui::Button::create(ui::ButtonType::Custom, {});
        // The cast drops the decimals std::to_string writes for a double, giving drawWidth3
        // instead of drawWidth3.000000.
        button->setAccessibilityIdentifier("drawWidth" + std::to_string(int(width)));
        auto dot = ui::View::create({ 0, 0, width, width });
        // With interaction off, a tap on the dot goes to the button beneath it.
        dot->setUserInteractionEnabled(false);
        dot->setBackgroundColor(gfx::Color::white());
        dot->layer().setCornerRadius(width / 2);
        button->addSubview(dot);
        m_widthDots.push_back(dot);
        button->addAction([this, width](ui::Control&) { setLineWidth(width); }, ui::ControlEvent::TouchUpInside);
        m_palette->addSubview(button);
        m_widthButtons.push_back(button);
    }
    const auto& colors = paletteColors();
    for (size_t i = 0; i < colors.size(); ++i) {
        auto button = ui::Button::create(ui::ButtonType::Custom, {});
        button->setAccessibilityIdentifier("drawColor" + std::to_string(i));
        button->setBackgroundColor(colors[i]);
        auto color = colors[i];
        button->addAction([this, color](ui::Control&) { setColor(color); }, ui::ControlEvent::TouchUpInside);
        m_palette->addSubview(button);
        m_colorButtons.push_back(button);
    }
    // Rings the default pen, width 5 and black before any setter has run.
    refreshButtons();
}

void LMDrawingToolPicker::layoutIn(ui::View& host)
{
    auto bounds = host.bounds();
    m_palette->setFrame({ 0, bounds.size.height - kPaletteHeight, bounds.size.width, kPaletteHeight });
    double width = bounds.size.width;
    double toolWidth = std::min(80.0, width / 6);
    // Eight swatches share the width less 16, each giving up 6 for its gap, with a cap of 36. A
    // width of 390 gives 40.75, cut to 36; a width of 320 gives 304 / 8 - 6 = 32.
    double swatch = std::min(36.0, (width - 16) / double(m_colorButtons.size()) - 6);
    double toolsRow = double(m_toolButtons.size()) * toolWidth + 8 + double(m_widthButtons.size()) * 36;
    double coloursRow = double(m_colorButtons.size()) * (swatch + 6) - 6;
    // A wide screen (a tablet) centres each row rather than crowding both into its left side; a phone's rows
    // nearly fill it and start at the margin.
    bool centred = std::max(toolsRow, coloursRow) < width * 0.6;
    // At width 390 the tools row is 3 * 65 + 8 + 4 * 36 = 347, above the limit of 234, so it
    // starts at 8. At 1024 it is 392, below 614.4, so it starts at 316.
    double toolsX = centred ? (width - toolsRow) / 2 : 8;
    for (size_t i = 0; i < m_toolButtons.size(); ++i)
        m_toolButtons[i]->setFrame({ toolsX + double(i) * toolWidth, 6, toolWidth, 36 });
    double x = toolsX + double(m_toolButtons.size()) * toolWidth + 8;
    for (size_t i = 0; i < m_widthButtons.size(); ++i) {
        m_widthButtons[i]->setFrame({ x + double(i) * 36, 6, 34, 36 });
        // The middle of the 34 by 36 button.
        m_widthDots[i]->setCenter({ 17, 18 });
    }
    double coloursX = centred ? (width - coloursRow) / 2 : 8;
    for (size_t i = 0; i < m_colorButtons.size(); ++i) {
        m_colorButtons[i]->setFrame({ coloursX + double(i) * (swatch + 6), 54, swatch, swatch });
        m_colorButtons[i]->layer().setCornerRadius(swatch / 2);
    }
}

void LMDrawingToolPicker::addObserver(const Ref<kit::DrawingView>& surface)
{
    if (!surface)
        return;
    // Held weakly, so the palette does not keep a closed surface alive; applyToSurfaces drops the
    // entry once it has expired.
    m_surfaces.push_back(surface);
    applyToSurfaces();
}

void LMDrawingToolPicker::setVisible(bool visible, ui::View& host)
{
    bool was = isVisible();
    // Must be measured before layoutIn moves the palette, as it is the old value the new frame is
    // compared with.
    auto covered = was ? frameObscuredInView(host) : gfx::Rect::null();
    if (visible) {
        // A palette already in this host is only laid out again, keeping its place among the
        // subviews.
        if (m_palette->superview() != &host) {
            m_palette->removeFromSuperview();
            host.addSubview(m_palette);
        }
        layoutIn(host);
    } else {
        m_palette->removeFromSuperview();
    }
    // Repeating the call at an unchanged host size gives equal frames and no notice. If the host
    // has turned from 390 by 844 to 844 by 390, the old frame at y 744 lies outside the new bounds
    // and the new one starts at y 290, so the observer is told.
    bool moved = visible && was && frameObscuredInView(host) != covered;
    if ((was != visible || moved) && m_observer)
        m_observer(*this);
}

bool LMDrawingToolPicker::isVisible() const
{
    return m_palette->superview() != nullptr;
}

gfx::Rect LMDrawingToolPicker::frameObscuredInView(const ui::View& view) const
{
    auto* host = m_palette->superview();
    if (!host)
        return gfx::Rect::null();
    // The palette's frame is in its superview's coordinates, so it is converted from there,
    // whichever view asks.
    auto frame = view.convertRectFromView(m_palette->frame(), host);
    auto covered = frame.intersection(view.bounds());
    return covered.isEmpty() ? gfx::Rect::null() : covered;
}

void LMDrawingToolPicker::setTool(kit::DrawingTool tool)
{
    m_tool = tool;
    applyToSurfaces();
}

void LMDrawingToolPicker::setColor(gfx::Color color)
{
    m_color = color;
    applyToSurfaces();
}

void LMDrawingToolPicker::setLineWidth(double width)
{
    m_width = width;
    applyToSurfaces();
}

void LMDrawingToolPicker::applyToSurfaces()
{
    // Expired entries must go first, because the loop uses the result of lock() without a null
    // check.
    std::erase_if(m_surfaces, [](const WeakRef<kit::DrawingView>& weak) { return weak.expired(); });
    for (const auto& weak : m_surfaces) {
        auto surface = weak.lock();
        surface->setTool(m_tool);
        surface->setLineColor(m_color);
        surface->setLineWidth(m_width);
    }
    refreshButtons();
}

void LMDrawingToolPicker::refreshButtons()
{
    // Ring widths are recomputed for every button, which also clears the previous selection.
    for (size_t i = 0; i < m_toolButtons.size(); ++i)
        m_toolButtons[i]->layer().setBorderWidth(kTools[i].tool == m_tool ? 2 : 0);
    for (auto& button : m_toolButtons)
        button->layer().setBorderColor(kSelectedRing);
    for (size_t i = 0; i < m_widthButtons.size(); ++i) {
        // An exact comparison: a width set in code that is not in kWidths, such as 7, still
        // reaches the surfaces but leaves no width button ringed.
        m_widthButtons[i]->layer().setBorderWidth(kWidths[i] == m_width ? 2 : 0);
        m_widthButtons[i]->layer().setBorderColor(kSelectedRing);
    }
    const auto& colors = paletteColors();
    for (size_t i = 0; i < m_colorButtons.size(); ++i) {
        // Unselected swatches keep a thin grey edge, which sets the black one apart from the dark
        // palette.
        m_colorButtons[i]->layer().setBorderWidth(colors[i] == m_color ? 3 : 1);
        m_colorButtons[i]->layer().setBorderColor(
            colors[i] == m_color ? kSelectedRing : gfx::Color { 0.5, 0.5, 0.5, 1 });
    }
}

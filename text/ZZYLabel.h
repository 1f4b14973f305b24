#pragma once

#include <memory>
#include <optional>

#include "platform/gfx/Color.h"
#include "platform/ui/controls/Label.h"

// The label that draws the words of plain and bubble text: an outline stroked in its own colour and width
// under the normal fill, and a font fit that finds the size at which the wrapped text fills the label's
// height. Owned by its text object; main thread only.
class ZZYLabel : public ui::Label {
public:
    static Ref<ZZYLabel> create(gfx::Rect frame = {});
    explicit ZZYLabel(gfx::Rect frame = {});

    // None: the label's text colour.
    std::optional<gfx::Color> outlineColor { gfx::Color::black() };
    double outlineWidth { 0 };
    double adjustMinimumFontSize { 10 };
    double adjustMaximumFontSize { 300 };

    // The height the text needs at `fontSize` points when wrapped to the current width.
    virtual double textHeight(double fontSize) const;
    // The current face at the fitted size; the caller assigns it.
    text::Font fittingFont() const;

    void drawText(gfx::GraphicsContext&, gfx::Rect rect) override;

private:
    // The stroke pass's layout, made again only when the label's own layout or the outline colour changes.
    std::shared_ptr<const text::TextLayout> m_strokeSource;
    gfx::Color m_strokeColor;
    std::unique_ptr<text::TextLayout> m_strokeLayout;
};

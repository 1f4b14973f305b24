#pragma once

#include <array>
#include <vector>

#include "platform/ui/View.h"

// The crop box's outline, corner handles, rule-of-thirds grid (while editing) and finer straighten grid
// (while the dial turns). Every line is a plain coloured subview; the overlay takes no touches and the crop
// view keeps its frame equal to the crop box. Main thread only.
class LMCropOverlayView : public ui::View {
public:
    static Ref<LMCropOverlayView> create(gfx::Rect frame);
    explicit LMCropOverlayView(gfx::Rect frame);

    bool gridHidden() const { return m_gridHidden; }
    void setGridHidden(bool hidden);
    void setGridHidden(bool hidden, bool animated);
    bool straightenGridHidden() const { return m_straightenGridHidden; }
    void setStraightenGridHidden(bool hidden);

    bool displayHorizontalGridLines() const { return m_displayHorizontalGridLines; }
    void setDisplayHorizontalGridLines(bool);
    bool displayVerticalGridLines() const { return m_displayVerticalGridLines; }
    void setDisplayVerticalGridLines(bool);

    const std::vector<Ref<ui::View>>& horizontalGridLines() const { return m_horizontalGridLines; }
    const std::vector<Ref<ui::View>>& verticalGridLines() const { return m_verticalGridLines; }

    void layoutLines();
    void didMoveToSuperview() override;
    void layoutSubviews() override;

    // Line i of n spread evenly across `length` with one device pixel `thickness`: its offset.
    static double gridLineOffset(double length, int count, int index, double thickness);

private:
    void setup();
    Ref<ui::View> createNewLineView();
    std::vector<Ref<ui::View>> makeLines(int count);
    void layoutGrid(const std::vector<Ref<ui::View>>& lines, bool horizontal);

    bool m_gridHidden { false };
    bool m_straightenGridHidden { false };
    bool m_displayHorizontalGridLines { false };
    bool m_displayVerticalGridLines { false };
    std::vector<Ref<ui::View>> m_horizontalGridLines;
    std::vector<Ref<ui::View>> m_verticalGridLines;
    std::vector<Ref<ui::View>> m_outerLineViews;
    std::array<std::vector<Ref<ui::View>>, 4> m_cornerLineViews;
    std::vector<Ref<ui::View>> m_straightenHorizontal;
    std::vector<Ref<ui::View>> m_straightenVertical;
};

/*
 * Builds the lines over the crop box out of thin subviews and keeps them placed. setup makes the
 * lines in groups and then hides both grids, while later layout passes and moves to a superview go
 * through layoutLines, which recomputes the frames from the current bounds. Both grids stay in the
 * view tree while hidden, as hiding sets their alpha to 0. Two flags record which grid is shown,
 * and the one-argument setters call each other so that showing the straighten grid puts the thirds
 * grid away.
 */
#include "photoedit/crop/LMCropOverlayView.h"

#include "photoedit/SetUpAfterMaking.h"
#include "platform/gfx/Color.h"
#include "platform/ui/window/Screen.h"

namespace {

constexpr double kCornerLength = 20;
constexpr double kCornerThickness = 3;
// Eight lines each way cut the box into nine bands.
constexpr int kStraightenLineCount = 8;

} // namespace

Ref<LMCropOverlayView> LMCropOverlayView::create(gfx::Rect frame)
{
    return setUpAfterMaking(base::makeRef<LMCropOverlayView>(frame), &LMCropOverlayView::setup);
}

LMCropOverlayView::LMCropOverlayView(gfx::Rect frame)
    : View(frame)
{
    // The handles stick out of the box.
    setClipsToBounds(false);
}

void LMCropOverlayView::setup()
{
    // The outline comes first because layoutSubviews and didMoveToSuperview take a non-empty
    // m_outerLineViews as the sign that there are lines to lay out.
    m_outerLineViews = makeLines(4);
    for (auto& corner : m_cornerLineViews)
        corner = makeLines(2);
    setDisplayHorizontalGridLines(true);
    setDisplayVerticalGridLines(true);
    m_straightenHorizontal = makeLines(kStraightenLineCount);
    m_straightenVertical = makeLines(kStraightenLineCount);
    for (auto* lines : { &m_straightenHorizontal, &m_straightenVertical }) {
        for (auto& line : *lines)
            line->setBackgroundColor(gfx::Color::lightGray());
    }
    // Leaves both grids hidden: m_gridHidden starts false, so this call goes through
    // setGridHidden(true) first. It has to follow the making of the lines, since hiding changes
    // the alpha of lines that already exist.
    setStraightenGridHidden(true);
    layoutLines();
}

Ref<ui::View> LMCropOverlayView::createNewLineView()
{
    auto line = ui::View::create({});
    line->setBackgroundColor(gfx::Color::white());
    addSubview(line);
    return line;
}

std::vector<Ref<ui::View>> LMCropOverlayView::makeLines(int count)
{
    std::vector<Ref<ui::View>> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back(createNewLineView());
    return lines;
}

void LMCropOverlayView::layoutSubviews()
{
    View::layoutSubviews();
    if (!m_outerLineViews.empty())
        layoutLines();
}

void LMCropOverlayView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    if (!m_outerLineViews.empty())
        layoutLines();
}

double LMCropOverlayView::gridLineOffset(double length, int count, int index, double thickness)
{
    // The gap is the same before, between and after the lines. Length 302 with 2 lines of
    // thickness 1 gives a gap of 300 / 3 = 100 and offsets 100 and 201, leaving 100 after the last
    // line.
    double gap = (length - count * thickness) / (count + 1);
    return gap * (index + 1) + thickness * index;
}

void LMCropOverlayView::layoutGrid(const std::vector<Ref<ui::View>>& lines, bool horizontal)
{
    double w = bounds().width();
    double h = bounds().height();
    // One device pixel in points, for example 0.5 at scale 2.
    double t = 1 / ui::Screen::main().scale();
    int n = int(lines.size());
    for (int i = 0; i < n; ++i) {
        if (horizontal)
            lines[i]->setFrame({ 0, gridLineOffset(h, n, i, t), w, t });
        else
            lines[i]->setFrame({ gridLineOffset(w, n, i, t), 0, t, h });
    }
}

// Needs setup to have run, because the outline and corner lines are indexed without a check. The
// outline lies just outside the bounds, so it covers none of the picture inside the crop box.
void LMCropOverlayView::layoutLines()
{
    double w = bounds().width();
    double h = bounds().height();
    m_outerLineViews[0]->setFrame({ 0, -1, w + 2, 1 });
    m_outerLineViews[1]->setFrame({ w, 0, 1, h });
    m_outerLineViews[2]->setFrame({ -1, h, w + 2, 1 });
    m_outerLineViews[3]->setFrame({ -1, 0, 1, h + 1 });

    constexpr double l = kCornerLength;
    constexpr double t = kCornerThickness;
    // Corners run clockwise from the top left, each with its upright at [0] and its level line at
    // [1]. One of the two is longer by the thickness to fill the corner square: at the top left
    // the upright spans y -3 to 20 and the level line starts at x 0.
    m_cornerLineViews[0][0]->setFrame({ -t, -t, t, l + t });
    m_cornerLineViews[0][1]->setFrame({ 0, -t, l, t });
    m_cornerLineViews[1][0]->setFrame({ w, -t, t, l + t });
    m_cornerLineViews[1][1]->setFrame({ w - l, -t, l, t });
    m_cornerLineViews[2][0]->setFrame({ w, h - l, t, l + t });
    m_cornerLineViews[2][1]->setFrame({ w - l, h, l, t });
    m_cornerLineViews[3][0]->setFrame({ -t, h - l, t, l });
    m_cornerLineViews[3][1]->setFrame({ -t, h, l + t, t });

    layoutGrid(m_horizontalGridLines, true);
    layoutGrid(m_verticalGridLines, false);
    layoutGrid(m_straightenHorizontal, true);
    layoutGrid(m_straightenVertical, false);
}

void LMCropOverlayView::setDisplayHorizontalGridLines(bool display)
{
    m_displayHorizontalGridLines = display;
    // The old lines leave the superview before the vector is replaced, since afterwards no member
    // refers to them.
    for (auto& line : m_horizontalGridLines)
        line->removeFromSuperview();
    m_horizontalGridLines = display ? makeLines(2) : std::vector<Ref<ui::View>> {};
    setNeedsDisplay();
}

void LMCropOverlayView::setDisplayVerticalGridLines(bool display)
{
    m_displayVerticalGridLines = display;
    for (auto& line : m_verticalGridLines)
        line->removeFromSuperview();
    m_verticalGridLines = display ? makeLines(2) : std::vector<Ref<ui::View>> {};
    setNeedsDisplay();
}

// Touches the thirds grid alone. The flag changes at once, even while an animated fade is still
// running.
void LMCropOverlayView::setGridHidden(bool hidden, bool animated)
{
    m_gridHidden = hidden;
    auto apply = [this, hidden] {
        for (auto* lines : { &m_horizontalGridLines, &m_verticalGridLines }) {
            for (auto& line : *lines)
                line->setAlpha(hidden ? 0 : 1);
        }
    };
    if (!animated) {
        ui::View::performWithoutAnimation(apply);
        return;
    }
    ui::View::animate(hidden ? 0.35 : 0.2, apply);
}

void LMCropOverlayView::setGridHidden(bool hidden)
{
    setGridHidden(hidden, false);
    if (!m_straightenGridHidden)
        setStraightenGridHidden(true);
}

// Either value first hides the thirds grid if it is shown. The calls between the two setters come
// to an end because setGridHidden(true) records m_gridHidden before it calls back here, so the
// inner call skips this branch.
void LMCropOverlayView::setStraightenGridHidden(bool hidden)
{
    // The two grids are never shown together.
    if (!m_gridHidden)
        setGridHidden(true);
    m_straightenGridHidden = hidden;
    ui::View::performWithoutAnimation([this, hidden] {
        for (auto* lines : { &m_straightenHorizontal, &m_straightenVertical }) {
            for (auto& line : *lines)
                line->setAlpha(hidden ? 0 : 1);
        }
    });
}

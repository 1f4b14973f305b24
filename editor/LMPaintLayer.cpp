/*
 * Manages the freehand paint board that lies among the canvas's layers, and saves and restores it
 * with the project. The board is a drawing view inside the canvas's image view, and the other
 * methods do little or nothing until setupPaintBoard has made it. On saving, paintToDictionary
 * stores the picture as a PNG asset and remembers its address, which paintImageObjectRecord then
 * uses. The document registry reaches both directions through PaintSection.
 */
#include "editor/LMPaintLayer.h"

#include <algorithm>

#include "editor/DocumentFields.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMEditorView.h"

#include "editor/LMImageObjectView.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/DrawingView.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppUtils.h"
#include "shell/HexColor.h"

namespace {

// Null when there is no board yet or the view is of another type, so callers check the result.
kit::DrawingView* paintBoardOf(const Ref<ui::View>& board)
{
    return dynamic_cast<kit::DrawingView*>(board.get());
}

} // namespace

LMPaintLayer::LMPaintLayer(LMEditorView& canvas)
    : m_canvas(canvas)
{
}

LMPaintLayer::~LMPaintLayer() = default;

void LMPaintLayer::setupPaintBoard()
{
    if (!m_canvas.imgView())
        return;
    auto board = kit::DrawingView::create(m_canvas.imgView()->bounds());
    board->setAccessibilityIdentifier("imgPaintBoard");
    // Touches pass the board by until setPaintMode turns painting on.
    board->setUserInteractionEnabled(false);
    board->setLineWidth(5);
    board->setLineColor(gfx::Color::white());
    board->setDrawMode(kit::DrawingMode::Scaled);
    // A relayout makes the board again: it keeps what was painted, the brush and its place among the layers.
    std::optional<size_t> formerIndex;
    if (auto* former = paintBoardOf(m_imgPaintBoard)) {
        if (former->holdsAnything()) {
            if (auto picture = former->image())
                board->startFromPicture(picture);
        }
        board->setLineWidth(former->lineWidth());
        board->setLineColor(former->lineColor());
        board->setTool(former->tool());
        // The index is looked up before the former board is removed, as it could not be found
        // afterwards.
        const auto& subviews = m_canvas.imgView()->subviews();
        auto it
            = std::find_if(subviews.begin(), subviews.end(), [&](const Ref<ui::View>& v) { return v.get() == former; });
        if (it != subviews.end())
            formerIndex = size_t(it - subviews.begin());
        former->removeFromSuperview();
    }
    // Removing the former board shortened the list by one. As the last of three layers it had
    // index 2, and with two left, inserting at 2 puts the new one on top again; the minimum keeps
    // the index valid in any case.
    if (formerIndex)
        m_canvas.imgView()->insertSubview(board, std::min(*formerIndex, m_canvas.imgView()->subviews().size()));
    else
        m_canvas.imgView()->addSubview(board);
    m_imgPaintBoard = board;
}

void LMPaintLayer::setPaintMode(bool on)
{
    // Selected objects are let go even when there is no board to paint on.
    if (on)
        m_canvas.deselectAll();
    if (!m_imgPaintBoard || !m_canvas.imgView())
        return;
    m_imgPaintBoard->setUserInteractionEnabled(on);
    // Runs when painting is switched off as well, so the board stays in front after painting.
    if (m_imgPaintBoard->superview() == m_canvas.imgView().get())
        m_canvas.imgView()->bringSubviewToFront(*m_imgPaintBoard);
}

// Saves the picture, the brush and the board's place among the layers. With nothing painted, or
// when encoding fails, no asset is saved and dataUrl stays empty. Without a board the record holds
// a white brush, size 0 and place 1.
base::Json LMPaintLayer::paintToDictionary(const std::string& projectId)
{
    auto* board = paintBoardOf(m_imgPaintBoard);
    std::string dataUrl;
    if (board && board->holdsAnything()) {
        if (auto picture = board->image()) {
            auto png = gfx::encodePng(*picture);
            if (png.hasValue())
                dataUrl = LMProjectManager::shared().saveAssetData(
                    projectId, std::span<const std::uint8_t>(png.value()), "png");
        }
    }
    gfx::Color colour = board ? board->lineColor() : gfx::Color::white();
    double size = 0;
    std::int64_t zIndex = 1;
    if (board) {
        size = board->lineWidth();
        if (m_canvas.imgView()) {
            const auto& subviews = m_canvas.imgView()->subviews();
            auto it = std::find_if(
                subviews.begin(), subviews.end(), [&](const Ref<ui::View>& v) { return v.get() == board; });
            if (it != subviews.end())
                zIndex = it - subviews.begin();
        }
    }
    base::Json record = base::Json::object();
    record["dataUrl"] = dataUrl;
    record["brushColor"] = shell::hexString(colour);
    record["brushSize"] = size;
    record["zIndex"] = zIndex;
    // Kept for paintImageObjectRecord, which reads it instead of saving the picture a second time.
    m_paintImageLocalUrl = dataUrl;
    return record;
}

void LMPaintLayer::restorePaint(const std::string& projectId, const base::Json& record)
{
    auto* board = paintBoardOf(m_imgPaintBoard);
    std::optional<std::string> path;
    if (auto* value = base::member(record, "dataUrl"); value && base::isString(*value))
        path = value->get<std::string>();
    // A picture that cannot be loaded leaves the board's content as it is, while the brush and the
    // place are still restored.
    if (auto picture = LMProjectManager::shared().loadAssetImage(projectId, path); picture && board)
        board->startFromPicture(picture);
    if (!board)
        return;
    if (auto* colour = base::member(record, "brushColor"))
        board->setLineColor(shell::colorFromJsonValue(colour));
    board->setLineWidth(document_fields::number(record, "brushSize"));
    auto* zIndex = base::member(record, "zIndex");
    if (zIndex && base::isInteger(*zIndex) && m_canvas.imgView()) {
        // The stored place may lie outside today's layers: it is kept within them.
        auto keep = m_imgPaintBoard;
        keep->removeFromSuperview();
        // The board is already out of the list here, so the count covers the other layers only.
        // With four of them, a stored place of 9 becomes 4, which is the top.
        auto index = std::clamp<std::int64_t>(
            zIndex->get<std::int64_t>(), 0, std::int64_t(m_canvas.imgView()->subviews().size()));
        m_canvas.imgView()->insertSubview(keep, size_t(index));
    }
}

// Describes the painting as an image object, using a temporary view that is never put on the
// canvas. Call it after paintToDictionary, so that the address belongs to the current picture.
// Gives nothing when the board is absent or empty.
std::optional<base::Json> LMPaintLayer::paintImageObjectRecord(const std::string& projectId)
{
    auto* board = paintBoardOf(m_imgPaintBoard);
    if (!board || !board->holdsAnything())
        return std::nullopt;
    auto size = board->bounds().size;
    auto object = LMImageObjectView::create({ 0, 0, size.width + 30, size.height + 30 });
    object->setImage(board->image(), std::nullopt, false);
    object->setImageLocalUrl(m_paintImageLocalUrl);
    return object->toDictionary(projectId, false);
}

namespace {

// Holds no state of its own; each call goes to the paint layer of the canvas passed in, so one
// instance serves any canvas.
class PaintSection final : public LMDocumentSection {
public:
    PaintSection()
        : LMDocumentSection("paint", InWebForm::No, ReadWithStageChildren::No)
    {
    }
    std::optional<base::Json> write(CanvasDocumentHost& canvas, const std::string& projectId, bool) const override
    {
        return canvas.paintLayer().paintToDictionary(projectId);
    }
    void read(CanvasDocumentHost& canvas, const std::string& projectId, const base::Json& value,
        const base::Json&) const override
    {
        // A value that is not an object is ignored and the board stays unchanged.
        if (base::isObject(value))
            canvas.paintLayer().restorePaint(projectId, value);
    }
};

} // namespace

void registerPaintLayer(LMDocumentRegistry& registry)
{
    registry.registerSection(std::make_unique<PaintSection>());
}

/*
 * Keeps the freehand drawing layer of the canvas, a DrawingView held in imgPaintBoard and placed
 * among the subviews of imgView. The board is made first, then filled by the user in paint mode or
 * by restorePaint from a saved record. Saving goes the other way: paintToDictionary stores the
 * picture as a project asset and leaves its path in paintImageLocalUrl, which
 * paintImageObjectRecord then reads. registerPaintLayer hooks these steps into the document
 * registry, through which saving and loading reach them.
 */
#include "editor/LMEditorView.h"

#include <algorithm>

#include "editor/LMImageObjectView.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/DrawingView.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppUtils.h"
#include "shell/HexColor.h"

namespace {

// The cast gives null both when no board has been made and when imgPaintBoard holds another kind
// of view, so callers test one pointer for both cases.
kit::DrawingView* paintBoardOf(const LMEditorView& canvas)
{
    return dynamic_cast<kit::DrawingView*>(canvas.imgPaintBoard.get());
}

} // namespace

void LMEditorView::setupPaintBoard()
{
    if (!imgView)
        return;
    auto board = kit::DrawingView::create(imgView->bounds());
    board->setAccessibilityIdentifier("imgPaintBoard");
    // The board takes no touches until setPaintMode turns them on, so objects beneath it stay
    // reachable.
    board->setUserInteractionEnabled(false);
    board->setLineWidth(5);
    board->setLineColor(gfx::Color::white());
    board->setDrawMode(kit::DrawingMode::Scaled);
    // A relayout makes the board again: it keeps what was painted, the brush and its place among the layers.
    std::optional<size_t> formerIndex;
    if (auto* former = paintBoardOf(*this)) {
        if (former->holdsAnything()) {
            if (auto picture = former->image())
                board->startFromPicture(picture);
        }
        board->setLineWidth(former->lineWidth());
        board->setLineColor(former->lineColor());
        board->setTool(former->tool());
        const auto& subviews = imgView->subviews();
        auto it
            = std::find_if(subviews.begin(), subviews.end(), [&](const Ref<ui::View>& v) { return v.get() == former; });
        if (it != subviews.end())
            formerIndex = size_t(it - subviews.begin());
        former->removeFromSuperview();
    }
    // The index was taken while the former board still counted as a subview. A board that was last
    // of five, at index 4, goes back in at 4, which is the end now that four are left; the min
    // keeps the index valid for the insert.
    if (formerIndex)
        imgView->insertSubview(board, std::min(*formerIndex, imgView->subviews().size()));
    else
        imgView->addSubview(board);
    imgPaintBoard = board;
}

void LMEditorView::setPaintMode(bool on)
{
    if (on)
        deselectAll();
    if (!imgPaintBoard || !imgView)
        return;
    imgPaintBoard->setUserInteractionEnabled(on);
    // Only a board that sits directly in imgView is raised. This happens on leaving paint mode
    // too, so the drawing ends up above the other layers either way.
    if (imgPaintBoard->superview() == imgView.get())
        imgView->bringSubviewToFront(*imgPaintBoard);
}

base::Json LMEditorView::paintToDictionary(const std::string& projectId)
{
    auto* board = paintBoardOf(*this);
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
    // Place 1 stands when there is no board or when the board is not found in imgView.
    std::int64_t zIndex = 1;
    if (board) {
        size = board->lineWidth();
        if (imgView) {
            const auto& subviews = imgView->subviews();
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
    // The path is stored even when it is empty, so the address of an earlier drawing does not
    // linger once nothing is painted.
    paintImageLocalUrl = dataUrl;
    return record;
}

void LMEditorView::restorePaint(const std::string& projectId, const base::Json& record)
{
    auto* board = paintBoardOf(*this);
    std::optional<std::string> path;
    if (auto* value = base::member(record, "dataUrl"); value && base::isString(*value))
        path = value->get<std::string>();
    if (auto picture = LMProjectManager::shared().loadAssetImage(projectId, path); picture && board)
        board->startFromPicture(picture);
    if (!board)
        return;
    if (auto* colour = base::member(record, "brushColor"))
        board->setLineColor(shell::colorFromJsonValue(colour));
    board->setLineWidth(shell::AppUtils::cgFloatValue(base::member(record, "brushSize")));
    auto* zIndex = base::member(record, "zIndex");
    if (zIndex && base::isInteger(*zIndex) && imgView) {
        // The stored place may lie outside today's layers: it is kept within them.
        auto keep = imgPaintBoard;
        // The board is taken out before the layers are counted, so the limit is the number of
        // other layers: with three of them a stored 7 becomes 3, on top, and a stored -2 becomes
        // 0, at the bottom.
        keep->removeFromSuperview();
        auto index = std::clamp<std::int64_t>(zIndex->get<std::int64_t>(), 0, std::int64_t(imgView->subviews().size()));
        imgView->insertSubview(keep, size_t(index));
    }
}

std::optional<base::Json> LMEditorView::paintImageObjectRecord(const std::string& projectId)
{
    auto* board = paintBoardOf(*this);
    if (!board || !board->holdsAnything())
        return std::nullopt;
    auto size = board->bounds().size;
    auto object = LMImageObjectView::create({ 0, 0, size.width + 30, size.height + 30 });
    object->setImage(board->image(), std::nullopt, false);
    object->imageLocalUrl = paintImageLocalUrl;
    return object->toDictionary(projectId, false);
}

void registerPaintLayer(LMDocumentRegistry& registry)
{
    LMDocumentSection section;
    section.key = "paint";
    section.write = [](LMEditorView& canvas, const std::string& projectId, bool) -> std::optional<base::Json> {
        return canvas.paintToDictionary(projectId);
    };
    section.read = [](LMEditorView& canvas, const std::string& projectId, const base::Json& value, const base::Json&) {
        // A value that is not an object is ignored, and the board stays as it is.
        if (base::isObject(value))
            canvas.restorePaint(projectId, value);
    };
    registry.registerSection(std::move(section));
    registry.stageHooks.setupPaintBoard = [](LMEditorView& canvas) { canvas.setupPaintBoard(); };
    registry.stageHooks.paintImageRecord
        = [](LMEditorView& canvas, const std::string& projectId) { return canvas.paintImageObjectRecord(projectId); };
}

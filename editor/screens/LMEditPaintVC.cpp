/*
 * Runs the brush panel, which draws on the paint board belonging to the current canvas. Loading
 * makes the panel the board's delegate, turns any drawing already there into an image object and
 * empties the board; Done makes the same transfer for the new strokes. While the panel is showing
 * it is the editing screen's undo source, so the header buttons step through strokes. The board is
 * held weakly and locked at each use, so the controls do nothing to it once it is gone.
 */
#include "editor/screens/LMEditPaintVC.h"

#include "controls/LMColorButton.h"
#include "controls/LMMainColorPicker.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMPaintLayer.h"
#include "editor/screens/ToolPanelParts.h"
#include "photoedit/ImageTrimming.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/screens/NavigationController.h"
#include "shell/AnalyticsEvents.h"
#include "text/TextPanelEdits.h"
#include "text/TextPanelSupport.h"

LMEditPaintVC::~LMEditPaintVC()
{
    // The delegate is cleared only if it is still this panel, since another panel may have taken
    // over the board. Left set, it would point to a destroyed object.
    if (auto board = drawingBoard.lock(); board && board->delegate() == this)
        board->setDelegate(nullptr);
}

void LMEditPaintVC::loadView()
{
    auto root = tool_panels::makePanelRoot();
    setView(root);
    double width = root->bounds().width();
    segmentBrush = tool_panels::addBrushHeader(
        *root, "btnDeleteAll", "Clear", [this] { onDeleteAll(); }, [this] { onDone(); }, [this] { onChangeBrush(); });
    btnPaintColor = controls::LMColorButton::create({ 16, 64, 44, 44 });
    btnPaintColor->setAccessibilityIdentifier("btnPaintColor");
    btnPaintColor->addAction([this](ui::Control&) { onBrushColor(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(btnPaintColor);
    root->addSubview(tool_panels::makeLabel("Size", { 72, 70, 40, 32 }));
    // The slider starts at 112 and leaves 16 points free on the right: a root 320 wide gives a
    // slider 192 wide that ends at 304.
    sizeSlider = text_panels::addSlider(*root, "sizeSlider", { 112, 70, width - 128, 32 });
}

void LMEditPaintVC::viewDidLoad()
{
    controls::LMToolBaseVC::viewDidLoad();
    auto canvas = LMEditorView::current();
    // The board is null without a canvas or when the view is not a DrawingView. The panel still
    // loads then, with white, the second segment and width 0.
    auto board = canvas ? std::dynamic_pointer_cast<kit::DrawingView>(canvas->paintLayer().imgPaintBoard()) : nullptr;
    drawingBoard = board;
    if (board) {
        board->setDelegate(this);
        // The panel paints on an empty board; a drawing already there is kept as an image object.
        if (board->holdsAnything() && addBoardDrawingToCanvas(*canvas, *board))
            markCanvasEdited(*canvas);
    }
    // Clearing follows the transfer because the picture is read from the board.
    clearBoard();
    text_panels::showColor(*btnPaintColor, board ? board->lineColor() : gfx::Color::white());
    // Segment 0 is the pen and segment 1 the eraser, the same mapping onChangeBrush uses.
    segmentBrush->setSelectedSegmentIndex(board && board->tool() == kit::DrawingTool::Pen ? 0 : 1);
    tool_panels::configureValueSlider(*sizeSlider, 0, kMaximumWidth, 1, board ? board->lineWidth() : 0);
    // Set after the slider is configured, so its starting value does not come back through
    // rangeSliderDidChange.
    sizeSlider->setDelegate(this);
}

void LMEditPaintVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    if (auto canvas = LMEditorView::current())
        canvas->paintLayer().setPaintMode(true);
    if (auto main = editMainVC()) {
        // The screen keeps only a weak reference to its source, so the panel passes one made from
        // its own shared ownership. Setting the source does not update the buttons, hence the
        // refresh after it.
        main->setUndoRedoDelegate(std::dynamic_pointer_cast<LMUndoRedoDelegate>(shared_from_this()));
        main->refreshUndoRedoMenu();
    }
    shell::logScreenView("LMEditPaintVC");
}

void LMEditPaintVC::viewWillDisappear(bool animated)
{
    controls::LMToolBaseVC::viewWillDisappear(animated);
    if (auto main = editMainVC()) {
        // Once the source is empty, the refresh shows the canvas history or active manager again.
        // viewWillAppear registers the panel anew if it returns.
        main->setUndoRedoDelegate({});
        main->refreshUndoRedoMenu();
    }
}

void LMEditPaintVC::viewDidDisappear(bool animated)
{
    controls::LMToolBaseVC::viewDidDisappear(animated);
    auto board = drawingBoard.lock();
    if (!board)
        return;
    // The board goes in front of its siblings but no longer accepts touches itself.
    board->setUserInteractionEnabled(false);
    if (auto* holder = board->superview())
        holder->bringSubviewToFront(*board);
}

Ref<LMEditMainVC> LMEditPaintVC::editMainVC() const
{
    // The screen is reached through the current canvas's host; a host of another type gives null,
    // and callers skip their work.
    auto canvas = LMEditorView::current();
    auto* host = canvas ? dynamic_cast<LMEditMainVC*>(canvas->host()) : nullptr;
    return host ? std::static_pointer_cast<LMEditMainVC>(host->shared_from_this()) : nullptr;
}

void LMEditPaintVC::refreshUndoRedo() const
{
    if (auto main = editMainVC())
        main->refreshUndoRedoMenu();
}

void LMEditPaintVC::clearBoard()
{
    if (auto board = drawingBoard.lock())
        board->clear();
}

void LMEditPaintVC::onChangeBrush()
{
    if (auto board = drawingBoard.lock())
        board->setTool(segmentBrush->selectedSegmentIndex() == 0 ? kit::DrawingTool::Pen : kit::DrawingTool::Eraser);
}

void LMEditPaintVC::rangeSliderDidChange(kit::RangeSlider&, double, double value)
{
    // The width applies while the slider is still moving. The preview gets false during the drag
    // and true when the touch ends.
    if (auto board = drawingBoard.lock())
        board->setLineWidth(value);
    if (auto canvas = LMEditorView::current())
        canvas->showBrushSizePreview(false, value);
}

void LMEditPaintVC::rangeSliderDidEndTouches(kit::RangeSlider& slider)
{
    if (auto canvas = LMEditorView::current())
        canvas->showBrushSizePreview(true, slider.selectedMaximum());
}

void LMEditPaintVC::onBrushColor()
{
    auto board = drawingBoard.lock();
    // The callback captures nothing and works on the panel it is handed. The static_cast relies on
    // that being the panel passed in here.
    text_panels::pushColorPicker(*this, board ? board->lineColor() : gfx::Color::white(),
        [](ui::ViewController& panel, gfx::Color color) { static_cast<LMEditPaintVC&>(panel).pickedColor(color); });
}

void LMEditPaintVC::pickedColor(gfx::Color color)
{
    text_panels::showColor(*btnPaintColor, color);
    if (auto board = drawingBoard.lock())
        board->setLineColor(color);
}

void LMEditPaintVC::drawingViewDidEndStroke(kit::DrawingView&)
{
    markCanvasEdited();
    refreshUndoRedo();
}

bool LMEditPaintVC::canUndo() const
{
    auto board = drawingBoard.lock();
    return board && board->canUndo();
}

bool LMEditPaintVC::canRedo() const
{
    auto board = drawingBoard.lock();
    return board && board->canRedo();
}

void LMEditPaintVC::undo()
{
    // No refresh is needed here, because LMEditMainVC::undo refreshes the menu after calling its
    // source; redo works the same way.
    if (auto board = drawingBoard.lock(); board && board->canUndo())
        board->undo();
}

void LMEditPaintVC::redo()
{
    if (auto board = drawingBoard.lock(); board && board->canRedo())
        board->redo();
}

void LMEditPaintVC::onDeleteAll()
{
    // The strokes are dropped without becoming an image object. No stroke ends here, so the menu
    // has to be refreshed explicitly.
    clearBoard();
    refreshUndoRedo();
}

void LMEditPaintVC::onDone()
{
    // Popping first: the editing screen's undo buttons leave the board before the strokes go.
    auto self = shared_from_this();
    // The pop can release the navigation's hold on this panel; self keeps it alive until the
    // function ends.
    if (auto* navigation = navigationController())
        navigation->popViewController(false);
    auto canvas = LMEditorView::current();
    auto board = drawingBoard.lock();
    // The canvas is marked as edited only if an object was really added; an empty board changes
    // nothing.
    if (canvas && board && board->holdsAnything() && addBoardDrawingToCanvas(*canvas, *board))
        markCanvasEdited(*canvas);
    clearBoard();
}

bool LMEditPaintVC::addBoardDrawingToCanvas(LMEditorView& canvas, kit::DrawingView& board)
{
    auto picture = board.image();
    // A width of zero is rejected here because the scale below divides by it.
    if (!picture || picture->pixelWidth() == 0)
        return false;
    auto trimmed = photoedit::trimmedToContent(false, picture);
    if (!trimmed.hasContent || !trimmed.image)
        return false;
    // From the picture's pixels to the board's points.
    double r = board.frame().width() / picture->pixelWidth();
    auto box = trimmed.rectInPixels;
    // With a board 300 points wide and a picture 600 pixels wide, r is 0.5, so a box at 100, 40
    // sized 200 by 80 becomes a frame at 50, 20 sized 100 by 40. One factor serves both axes,
    // which relies on picture and board having the same proportions.
    gfx::Rect frame { box.x * r, box.y * r, box.width * r, box.height * r };
    return canvas.objects().addGraphicImage(trimmed.image, false, false, std::nullopt, frame) != nullptr;
}

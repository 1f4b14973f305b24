/*
 * Puts text objects on an editing canvas and connects them with the dialogs that enter their text.
 * The add functions end in addTextObject, which builds the object, gives plain text the look of
 * the last added one, adjusts colours that would vanish against the canvas and records the
 * addition. The entry functions open a full-screen dialog and do their work later, in its
 * completion, so what they need must be captured until then. The panel commands look up the
 * current canvas each time they run. startMemeText chooses between editing a template's own two
 * lines and the canvas's meme captions.
 */
#include "text/LMCanvasText.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "editor/LMBackupItem.h"
#include "editor/LMBackupManager.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMMemeCaptions.h"
#include "platform/text/Font.h"
#include "platform/ui/screens/ViewController.h"
#include "shell/AppData.h"
#include "text/FullScreenDialog.h"
#include "text/LMEditTextVC.h"
#include "text/LMEnterMemeTextVC.h"
#include "text/LMEnterTextVC.h"
#include "text/LMTextObjectView.h"
#include "text/ZZYLabel.h"

namespace LMCanvasText {

namespace {

    bool isPad()
    {
        return !shell::AppData::shared().iphoneFlag;
    }

    // Two missing colours count as the same, one missing and one present as different. The
    // comparison is exact, so nearly equal shades are different.
    bool sameColour(const std::optional<gfx::Color>& a, const std::optional<gfx::Color>& b)
    {
        if (!a || !b)
            return !a && !b;
        return *a == *b;
    }

} // namespace

// Order matters here: the object is set up and placed on the canvas, then takes over the last
// text's look, then has its contrast checked, and only after that is it recorded. The caller gets
// null when the canvas admits no further object.
Ref<LMTextObjectView> addTextObject(LMEditorView& canvas, const std::string& text, LM_BUBBLE_TYPE bubble,
    const std::optional<std::string>& fontName, text::TextAlignment alignment, bool underline, double fontSize)
{
    // Asked before anything is touched, so a refused addition neither marks the canvas as edited
    // nor drops the selection.
    if (!canvas.objects().admitsNewObject())
        return nullptr;
    markCanvasEdited(canvas);
    canvas.deselectAll();
    auto box = canvas.imgView()->bounds();
    double W = box.width();
    double H = box.height();
    bool plain = bubble == LM_BUBBLE_TYPE::none;
    // Plain text starts with the whole canvas as its frame, a bubble with a third of each side:
    // 300 by 200 on a canvas of 900 by 600. Both are centred further down.
    gfx::Rect frame = plain ? box : gfx::Rect { 0, 0, W / 3, H / 3 };
    auto object = LMTextObjectView::create(frame);
    auto self = std::static_pointer_cast<LMEditorView>(canvas.shared_from_this());
    object->setDelegate(std::static_pointer_cast<LMObjectViewDelegate>(self));
    object->setTextDelegate(textDelegateFor(canvas));
    object->setEnableMoveRestriction(false);
    object->setSuperViewSize({ W - 2 * object->globalInset, H - 2 * object->globalInset });
    object->setBubbleType(bubble);
    object->updateBubbleType();
    object->setFontName(fontName);
    // Keeps the face chosen by the font name and changes only its size.
    if (auto font = object->font())
        object->setFont(font->withSize(fontSize));
    object->updateText(true);
    object->setTextAlignment(alignment);
    object->updateText(false);
    object->setUnderlineEnabled(underline);
    object->updateText(false);
    object->setText(text);
    canvas.imgView()->addSubview(object);
    object->setCenter(box.center());
    canvas.objects().addToArrayObjects(object);

    if (plain) {
        // Once there is a last added text, its alignment and underline replace the ones passed in,
        // and so does its face if it has a font. The arguments decide the look only for the first
        // plain text. The size is not copied.
        if (auto* last = dynamic_cast<LMTextObjectView*>(canvas.objects().lastAddedTextObject().get())) {
            // The face of the last text, at this text's own size.
            if (auto face = last->font())
                object->setFontName(face->fontName());
            object->setFillColor(last->fillColor());
            object->setFillImage(last->fillImage());
            object->setFillImageUrl(last->fillImageUrl());
            object->updateFill();
            object->setOutlineColor(last->outlineColor());
            object->updateOutline();
            object->setOutlineWidth(last->outlineWidth());
            object->updateOutline();
            object->setEnableBackground(last->enableBackground());
            object->setTextBackgroundColor(last->textBackgroundColor());
            object->setShadowColor(last->shadowColor());
            object->setShadowDistance(last->shadowDistance());
            object->updateShadow();
            object->setTextAlignment(last->textAlignment());
            object->updateText(false);
            object->setUnderlineEnabled(last->underlineEnabled());
            object->updateText(false);
        }
        // Has to follow the copying, since the copied fill may be the very colour of the canvas.
        ensureTextContrast(canvas, *object);
        // Bubbles do not get here, so a later plain text never takes its look from one. The object
        // itself is handed over, not a copy of its style.
        canvas.objects().setLastAddedTextObject(object);
    } else {
        ensureBubbleContrast(canvas, *object);
    }
    // Left until the look is final, so that the object is recorded with its copied style and
    // corrected colours already in place.
    canvas.objects().recordAdded(object);
    object->showEditingHandles(true);
    return object;
}

Ref<LMTextObjectView> addText(LMEditorView& canvas, const std::string& text, const std::optional<std::string>& fontName,
    text::TextAlignment alignment, bool underline, LM_BUBBLE_TYPE bubble)
{
    // Free text starts at 75 points on a pad and 35 elsewhere.
    return addTextObject(canvas, text, bubble, fontName, alignment, underline, isPad() ? 75 : 35);
}

// The kind sets the size and proposes a face; as with any plain text, the face of the last added
// one takes precedence.
Ref<LMTextObjectView> addFixedText(
    LMEditorView& canvas, FixedKind kind, const std::string& text, text::TextAlignment alignment, bool underline)
{
    switch (kind) {
    case FixedKind::Heading:
        return addTextObject(
            canvas, text, LM_BUBBLE_TYPE::none, "Arial-BoldMT", alignment, underline, isPad() ? 80 : 50);
    case FixedKind::Subheading:
        return addTextObject(
            canvas, text, LM_BUBBLE_TYPE::none, "Arial-BoldMT", alignment, underline, isPad() ? 50 : 30);
    case FixedKind::SmallText:
        return addTextObject(canvas, text, LM_BUBBLE_TYPE::none, "Arial", alignment, underline, isPad() ? 32 : 17);
    }
    // Reached only with a value outside the enumeration.
    return nullptr;
}

// Applies to a design canvas without a picture, where the background is one flat colour to compare
// with.
void ensureTextContrast(LMEditorView& canvas, LMTextObjectView& object)
{
    if (canvas.inputs().mEditMode != shell::LM_MODE::_DESIGN || canvas.inputs().image)
        return;
    if (!sameColour(object.fillColor(), canvas.imgView()->backgroundColor()))
        return;
    // As fill and background are equal here, white turns black and any other colour turns white,
    // so the result always differs from the background. Red text on red becomes white.
    object.setFillColor(object.fillColor() == gfx::Color::white() ? gfx::Color::black() : gfx::Color::white());
    // The fill image and its URL go too, which leaves the flat colour as the object's only fill.
    object.setFillImage(nullptr);
    object.setFillImageUrl(std::nullopt);
    object.updateFill();
}

// The bubble keeps its own colour and is set off by an outline instead, under the same canvas
// conditions as for plain text.
void ensureBubbleContrast(LMEditorView& canvas, LMTextObjectView& object)
{
    if (canvas.inputs().mEditMode != shell::LM_MODE::_DESIGN || canvas.inputs().image)
        return;
    auto background = canvas.imgView()->backgroundColor();
    // A bubble that already has an outline is left as it is.
    if (!sameColour(object.bubbleColor(), background) || object.outlineWidth() != 0)
        return;
    // The outline the bubble chooser shows its bubbles with.
    constexpr double kOutlineWidth = 2;
    object.setOutlineWidth(kOutlineWidth);
    // An outline in the background's colour would not show either. Black changes to white and
    // anything else to black, so a white bubble with a white outline on white gets a black one.
    if (sameColour(object.outlineColor(), background))
        object.setOutlineColor(
            object.outlineColor() == gfx::Color::black() ? gfx::Color::white() : gfx::Color::black());
    object.updateOutline();
}

// The canvas comes first if it implements the delegate itself; otherwise the main editing
// controller is tried. If that one is gone or is no such delegate, the cast gives null and the
// result is an empty reference.
WeakRef<LMTextObjectViewDelegate> textDelegateFor(CanvasDocumentHost& canvas)
{
    auto self = canvas.sharedCanvas();
    if (auto own = std::dynamic_pointer_cast<LMTextObjectViewDelegate>(self))
        return own;
    return std::dynamic_pointer_cast<LMTextObjectViewDelegate>(canvas.inputs().mEditMainVC.lock());
}

// Without a presenter the dialog is still created and returned with its completion set, but not
// shown.
Ref<LMEnterTextVC> presentTextEntry(ui::ViewController* presenter, EntryCompletion completion)
{
    auto entry = makeFullScreenDialog<LMEnterTextVC>();
    if (presenter)
        presenter->present(entry, true);
    entry->setOnCompletion(std::move(completion));
    return entry;
}

// The completion is left to the caller. The object's current values go in before the dialog is
// presented; with no object the dialog keeps its own starting values.
Ref<LMEnterTextVC> presentTextEntryForObject(ui::ViewController* presenter, LMTextObjectView* object)
{
    auto entry = makeFullScreenDialog<LMEnterTextVC>();
    if (object) {
        entry->setInputs({ object->text(), object->font(), object->textAlignment(), object->underlineEnabled() });
    }
    if (presenter)
        presenter->present(entry, true);
    return entry;
}

void editTextObject(ui::ViewController* presenter, LMEditorView& canvas, LMTextObjectView& object)
{
    auto entry = presentTextEntryForObject(presenter, &object);
    // Both held until the entry screen goes away.
    auto edited = std::static_pointer_cast<LMTextObjectView>(object.shared_from_this());
    auto board = std::static_pointer_cast<LMEditorView>(canvas.shared_from_this());
    // The canvas is marked as edited in here and not when the dialog opens, so opening it alone
    // does not count as a change.
    entry->setOnCompletion([edited, board](const std::string& text, const std::string& fontName,
                               text::TextAlignment alignment, bool underline) {
        edited->setText(text);
        edited->setFontName(fontName);
        edited->setTextAlignment(alignment);
        edited->updateText(false);
        edited->setUnderlineEnabled(underline);
        edited->updateText(false);
        markCanvasEdited(*board);
    });
}

void addFixedTextFromEntry(
    ui::ViewController* presenter, LMEditorView& canvas, FixedKind kind, std::function<void()> beforeAdding)
{
    // Unlike editTextObject, this does not keep the canvas alive. If it is gone when the text
    // arrives, nothing is added, though `beforeAdding` still runs first.
    auto weak = base::weakSelf(&canvas);
    presentTextEntry(presenter,
        [weak, kind, beforeAdding = std::move(beforeAdding)](
            const std::string& text, const std::string&, text::TextAlignment alignment, bool underline) {
            // The font name from the dialog is ignored, because the fixed kind brings its own.
            if (beforeAdding)
                beforeAdding();
            if (auto board = weak.lock())
                addFixedText(*board, kind, text, alignment, underline);
        });
}

namespace {

    // The current canvas and its active object when both exist.
    std::pair<Ref<LMEditorView>, Ref<LMObjectView>> activeOnCurrentCanvas()
    {
        auto canvas = LMEditorView::current();
        // Either both references are set or both are null, so callers need to test only one of
        // them.
        if (!canvas || !canvas->objects().activeObjectView() || !canvas->imgView())
            return {};
        return { canvas, canvas->objects().activeObjectView() };
    }

} // namespace

namespace {

    // The commands on whichever canvas is current when they run.
    class CurrentCanvasTextActions final : public LMEditTextCanvasActions {
    public:
        // No canvas is stored, so a panel that stays open while the current canvas changes acts on
        // the new one. Without a current canvas every command does nothing.
        void duplicateActiveObject() override
        {
            if (auto canvas = LMEditorView::current())
                canvas->objects().duplicateObject();
        }
        void bringToFront() override
        {
            // Needs an active object and an image view besides the canvas; the send commands below
            // ask only for a canvas.
            if (auto canvas = activeOnCurrentCanvas().first)
                canvas->objects().placeActiveObjectOnTop();
        }
        void bringForward() override
        {
            if (auto canvas = activeOnCurrentCanvas().first)
                canvas->objects().bringObjectForwardOne();
        }
        void sendToBack() override
        {
            if (auto canvas = LMEditorView::current())
                canvas->objects().sendObjectToBack();
        }
        void sendBackward() override
        {
            if (auto canvas = LMEditorView::current())
                canvas->objects().sendObjectBackwardOne();
        }
    };

} // namespace

std::shared_ptr<LMEditTextCanvasActions> textPanelCanvasActions()
{
    return std::make_shared<CurrentCanvasTextActions>();
}

namespace {

    // A design's own caption lines, the highest text in its top third and the lowest in its bottom third.
    struct CaptionLines {
        Ref<LMTextObjectView> top;
        Ref<LMTextObjectView> bottom;
    };

    // Gives a result only when both lines exist, so the caller never has to handle half a pair.
    // Since the thirds do not overlap, one object cannot serve as both.
    std::optional<CaptionLines> ownCaptionLines(LMEditorView& canvas)
    {
        // Captions already written keep being edited as captions.
        const auto& captions = canvas.meme();
        // Only a design opened from a template qualifies, outside meme mode and with both captions
        // still empty.
        if (!canvas.document().isOpenFromTemplate() || canvas.inputs().mEditMode == shell::LM_MODE::_MEME
            || !captions.topMemeText().empty() || !captions.bottomMemeText().empty())
            return std::nullopt;
        double height = canvas.imgView()->bounds().height();
        CaptionLines lines;
        for (const auto& view : canvas.objects().arrayObjects()) {
            auto line = std::dynamic_pointer_cast<LMTextObjectView>(view);
            // Locked lines and text in bubbles are passed over.
            if (!line || line->isLocked() || line->isPermLocked() || line->bubbleType() != LM_BUBBLE_TYPE::none)
                continue;
            double y = line->center().y;
            // On a canvas 900 high the top line's centre lies above 300 and the bottom line's
            // below 600; a centre at exactly 300 or 600 counts for neither. Of two lines at the
            // same height the earlier in the array wins.
            if (y < height / 3 && (!lines.top || y < lines.top->center().y))
                lines.top = line;
            if (y > height * 2 / 3 && (!lines.bottom || y > lines.bottom->center().y))
                lines.bottom = line;
        }
        if (!lines.top || !lines.bottom)
            return std::nullopt;
        return lines;
    }

    // Writes the dialog's texts into the lines, undoably.
    class EnteredCaptionLines final : public LMEnterMemeTextVCDelegate {
    public:
        EnteredCaptionLines(Ref<LMEditorView> canvas, CaptionLines lines)
            : m_canvas(std::move(canvas))
            , m_lines(std::move(lines))
        {
        }
        void onSubmit(LMEnterMemeTextVC&, const std::optional<std::string>& top,
            const std::optional<std::string>& bottom) override
        {
            // Has to be taken before the texts are set, while the lines still hold their old
            // content and centres.
            auto before
                = placed(m_lines.top->text(), m_lines.top->center(), m_lines.bottom->text(), m_lines.bottom->center());
            // A line grows about its centre; a caption that wraps onto more lines than the template's would run
            // off the canvas's edge. The top line keeps its top edge and the bottom line its bottom edge.
            double topEdge = m_lines.top->frame().minY();
            double bottomEdge = m_lines.bottom->frame().maxY();
            // A missing text empties its line. The texts are set first because the new frames are
            // needed to work out the shift.
            m_lines.top->setText(top.value_or(""));
            m_lines.bottom->setText(bottom.value_or(""));
            auto topCenter = m_lines.top->center();
            // A line from 20 to 60 that grows to 80 high about its centre 40 would span 0 to 80.
            // The shift of 20 - 0 moves the centre to 60 and the line to 20 to 100, so its top
            // edge is where it was.
            topCenter.y += topEdge - m_lines.top->frame().minY();
            auto bottomCenter = m_lines.bottom->center();
            // The same towards the other edge: a line from 540 to 580 grows to 520 to 600, the
            // shift is 580 - 600, and the line ends at 580 again.
            bottomCenter.y += bottomEdge - m_lines.bottom->frame().maxY();
            auto after = placed(m_lines.top->text(), topCenter, m_lines.bottom->text(), bottomCenter);
            // The change is applied through the very function that goes into the backup item, so
            // running it again later gives the same texts and places.
            after();
            m_canvas->mainBackupManager()->addBackup(LMBackupItem::create(LMBackupType::meme_text, before, after));
            markCanvasEdited(*m_canvas);
        }

    private:
        // Puts the lines' texts and places back to these.
        std::function<void()> placed(std::string top, gfx::Point topCenter, std::string bottom, gfx::Point bottomCenter)
        {
            // The lines are captured by reference count, so the function stays usable after this
            // delegate and its dialog are gone.
            return [lines = m_lines, top = std::move(top), topCenter, bottom = std::move(bottom), bottomCenter] {
                lines.top->setText(top);
                lines.top->setCenter(topCenter);
                lines.bottom->setText(bottom);
                lines.bottom->setCenter(bottomCenter);
            };
        }

        Ref<LMEditorView> m_canvas;
        CaptionLines m_lines;
    };

} // namespace

// A template's own lines take precedence over the meme captions. In that case a missing presenter
// ends the call, without falling back to the captions.
void startMemeText(ui::ViewController* presenter, LMEditorView& canvas)
{
    if (auto lines = ownCaptionLines(canvas)) {
        if (!presenter)
            return;
        auto dialog = makeFullScreenDialog<LMEnterMemeTextVC>();
        dialog->memeStyle = shell::MEME_STYLE::_STANDARD;
        dialog->strTop = lines->top->text();
        dialog->strBottom = lines->bottom->text();
        // The lines are moved into the delegate here, so their texts must be read before this
        // point.
        dialog->setDelegate(base::makeRef<EnteredCaptionLines>(
            std::static_pointer_cast<LMEditorView>(canvas.shared_from_this()), std::move(*lines)));
        presenter->present(dialog, true);
        return;
    }
    auto& captions = canvas.meme();
    // The caption text is opened with a real style set: none and free are switched to standard
    // first, and other styles are kept.
    if (captions.memeStyle() == shell::MEME_STYLE::_NONE || captions.memeStyle() == shell::MEME_STYLE::_FREE) {
        captions.changeMemeStyle(shell::MEME_STYLE::_STANDARD);
    }
    captions.memeTextClicked();
}

} // namespace LMCanvasText

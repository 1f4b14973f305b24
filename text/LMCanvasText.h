#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/text/ParagraphStyle.h"
#include "text/LMBubbleType.h"

class CanvasDocumentHost;
class LMEditorView;
class LMEnterTextVC;
class LMTextObjectView;
class LMTextObjectViewDelegate;
struct LMEditTextCanvasActions;
namespace ui {
class ViewController;
}

// Putting new text on the canvas: plain text seeded by the style of the last plain text, speech-bubble text,
// and the fixed kinds of the add-text menu. Main thread.
namespace LMCanvasText {

// Makes, styles, places and selects a new text object; returns it.
Ref<LMTextObjectView> addTextObject(LMEditorView&, const std::string& text, LM_BUBBLE_TYPE bubble,
    const std::optional<std::string>& fontName, text::TextAlignment alignment, bool underline, double fontSize);
// The entry screen's result at the size of the device (75 on a tablet, 35 on a phone).
Ref<LMTextObjectView> addText(LMEditorView&, const std::string& text, const std::optional<std::string>& fontName,
    text::TextAlignment, bool underline, LM_BUBBLE_TYPE bubble);
// The fixed kinds: heading, subheading and small text keep the entered alignment and underline only.
enum class FixedKind { Heading, Subheading, SmallText };
Ref<LMTextObjectView> addFixedText(
    LMEditorView&, FixedKind, const std::string& text, text::TextAlignment, bool underline);
// On a design canvas without a photo a text filled with the canvas colour gets black or white instead.
void ensureTextContrast(LMEditorView&, LMTextObjectView&);
// There a speech bubble filled with the canvas colour and drawn without an outline gets one, so that it shows.
void ensureBubbleContrast(LMEditorView&, LMTextObjectView&);

// Who edits a canvas's texts when one asks for it: the canvas itself when it can, else its editing screen.
WeakRef<LMTextObjectViewDelegate> textDelegateFor(CanvasDocumentHost&);

using EntryCompletion = std::function<void(
    const std::string& text, const std::string& fontName, text::TextAlignment alignment, bool underline)>;
// The text entry screen over the full screen, presented animated from `presenter` (not shown without one);
// the completion is installed right after the presentation.
Ref<LMEnterTextVC> presentTextEntry(ui::ViewController* presenter, EntryCompletion);
// The same, prefilled from the object's text, alignment, underline and font; the caller installs the
// completion.
Ref<LMEnterTextVC> presentTextEntryForObject(ui::ViewController* presenter, LMTextObjectView*);
// A text asked to be edited: the entry screen, whose result sets its text, font, alignment and underline.
void editTextObject(ui::ViewController* presenter, LMEditorView&, LMTextObjectView&);
// The fixed kinds from the entry screen; `beforeAdding` runs first (the editing screen closes its panels).
// The completion holds the canvas weakly.
void addFixedTextFromEntry(ui::ViewController* presenter, LMEditorView&, FixedKind, std::function<void()> beforeAdding);
// The text panel's duplicate and layer-order commands on the active object of the current canvas (nothing
// without one).
std::shared_ptr<LMEditTextCanvasActions> textPanelCanvasActions();

// Meme text: a canvas without meme style gets the standard captions, then the caption dialog opens. A design
// opened from a template (or a project) that carries its own top and bottom text lines, as a meme template
// does, has them written instead: the dialog, presented from `presenter`, starts from their texts and its OK
// replaces them as one undo step of the canvas, with no captions laid over them.
void startMemeText(ui::ViewController* presenter, LMEditorView&);

} // namespace LMCanvasText

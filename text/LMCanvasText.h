#pragma once

#include <optional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/text/ParagraphStyle.h"
#include "text/LMBubbleType.h"

class LMEditorView;
class LMTextObjectView;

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

} // namespace LMCanvasText

#include "text/LMCanvasText.h"

#include "editor/LMEditorView.h"
#include "platform/text/Font.h"
#include "shell/AppData.h"
#include "text/LMTextObjectView.h"
#include "text/ZZYLabel.h"

namespace LMCanvasText {

namespace {

bool isPad()
{
    return !shell::AppData::shared().iphoneFlag;
}

bool sameColour(const std::optional<gfx::Color>& a, const std::optional<gfx::Color>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

} // namespace

Ref<LMTextObjectView> addTextObject(LMEditorView& canvas, const std::string& text, LM_BUBBLE_TYPE bubble,
    const std::optional<std::string>& fontName, text::TextAlignment alignment, bool underline, double fontSize)
{
    canvas.mHasEdits = true;
    canvas.deselectAll();
    auto box = canvas.imgView->bounds();
    double W = box.width();
    double H = box.height();
    bool plain = bubble == LM_BUBBLE_TYPE::none;
    gfx::Rect frame = plain ? box : gfx::Rect { 0, 0, W / 3, H / 3 };
    auto object = LMTextObjectView::create(frame);
    auto self = std::static_pointer_cast<LMEditorView>(canvas.shared_from_this());
    object->delegate = std::static_pointer_cast<LMObjectViewDelegate>(self);
    object->textDelegate = std::dynamic_pointer_cast<LMTextObjectViewDelegate>(self);
    object->enableMoveRestriction = false;
    object->superViewSize = { W - 2 * object->globalInset, H - 2 * object->globalInset };
    object->bubbleType = bubble;
    object->updateBubbleType();
    object->setFontName(fontName);
    if (auto font = object->font())
        object->setFont(font->withSize(fontSize));
    object->updateText(true);
    object->textAlignment = alignment;
    object->updateText(false);
    object->underlineEnabled = underline;
    object->updateText(false);
    object->setText(text);
    canvas.imgView->addSubview(object);
    object->setCenter(box.center());
    canvas.arrayObjects.push_back(object);

    if (plain) {
        if (auto* last = dynamic_cast<LMTextObjectView*>(canvas.mLastAddedTextObject.get())) {
            // The face of the last text, at this text's own size.
            if (auto face = last->font())
                object->setFontName(face->fontName());
            object->fillColor = last->fillColor;
            object->fillImage = last->fillImage;
            object->fillImageUrl = last->fillImageUrl;
            object->updateFill();
            object->_outlineColor = last->_outlineColor;
            object->updateOutline();
            object->_outlineWidth = last->_outlineWidth;
            object->updateOutline();
            object->setEnableBackground(last->_enableBackground);
            object->setTextBackgroundColor(last->_textBackgroundColor);
            object->setShadowColor(last->_shadowColor);
            object->_shadowDistance = last->_shadowDistance;
            object->updateShadow();
            object->textAlignment = last->textAlignment;
            object->updateText(false);
            object->underlineEnabled = last->underlineEnabled;
            object->updateText(false);
        }
        ensureTextContrast(canvas, *object);
        canvas.mLastAddedTextObject = object;
    }
    object->showEditingHandles(true);
    return object;
}

Ref<LMTextObjectView> addText(LMEditorView& canvas, const std::string& text, const std::optional<std::string>& fontName,
    text::TextAlignment alignment, bool underline, LM_BUBBLE_TYPE bubble)
{
    return addTextObject(canvas, text, bubble, fontName, alignment, underline, isPad() ? 75 : 35);
}

Ref<LMTextObjectView> addFixedText(
    LMEditorView& canvas, FixedKind kind, const std::string& text, text::TextAlignment alignment, bool underline)
{
    switch (kind) {
    case FixedKind::Heading:
        return addTextObject(canvas, text, LM_BUBBLE_TYPE::none, "Arial-BoldMT", alignment, underline, isPad() ? 80 : 50);
    case FixedKind::Subheading:
        return addTextObject(canvas, text, LM_BUBBLE_TYPE::none, "Arial-BoldMT", alignment, underline, isPad() ? 50 : 30);
    case FixedKind::SmallText:
        return addTextObject(canvas, text, LM_BUBBLE_TYPE::none, "Arial", alignment, underline, isPad() ? 32 : 17);
    }
    return nullptr;
}

void ensureTextContrast(LMEditorView& canvas, LMTextObjectView& object)
{
    if (canvas.mEditMode != shell::LM_MODE::_DESIGN || canvas.image)
        return;
    if (!sameColour(object.fillColor, canvas.imgView->backgroundColor()))
        return;
    object.fillColor = object.fillColor == gfx::Color::white() ? gfx::Color::black() : gfx::Color::white();
    object.fillImage = nullptr;
    object.fillImageUrl.reset();
    object.updateFill();
}

} // namespace LMCanvasText

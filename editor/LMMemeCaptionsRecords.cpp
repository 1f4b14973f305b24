/*
 * Turns the meme captions and the keep calm block into JSON records and applies such records back
 * to the canvas. Two document sections registered at the end connect this to saving and loading:
 * each write asks the canvas's meme object for a record, and each read passes one back if it is a
 * JSON object. Reading works on state that already exists, since the current meme style and its
 * default text sizes decide how a meme record is applied. The keep calm block is instead created
 * on demand.
 */
#include "editor/LMMemeCaptions.h"

#include <cmath>

#include "editor/DocumentColors.h"
#include "editor/DocumentFields.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMEditorView.h"
#include "platform/ui/controls/Label.h"
#include "shell/AppUtils.h"
#include "shell/HexColor.h"

namespace {

double numberOf(const base::Json& object, std::string_view key)
{
    return document_fields::number(object, key);
}

// What one caption record asks for, gathered before anything is applied. An empty colour or font
// means the record gave none that could be used.
struct CaptionRead {
    double size { 0 };
    std::optional<gfx::Color> colour;
    std::optional<text::Font> font;
};

} // namespace

// Both captions are written in either form, even with empty text. The full form adds the font
// names and the meme style, and it also changes how documentColorValue writes the colours.
base::Json LMMemeCaptions::memeDocument(bool full)
{
    auto sizes = currentMemeTextSizes();
    auto frames = memeTextFrames();
    auto colours = currentMemeTextColors();
    // Only the origin of the frame is stored; width and height are left out, and loadMemeDocument
    // takes them from the live label.
    auto caption = [full](const std::string& text, double size, const auto& colour, gfx::Rect frame) {
        return base::Json {
            { "text", text },
            { "size", size },
            { "color", documentColorValue(colour, full) },
            { "x", frame.origin.x },
            { "y", frame.origin.y },
        };
    };
    auto top = caption(mTopMemeText, sizes.first, colours.first, frames.first);
    auto bottom = caption(mBottomMemeText, sizes.second, colours.second, frames.second);
    base::Json meme = base::Json::object();
    if (full) {
        // The font names have to go in before the captions are moved into the meme object below. A
        // caption with no font still gets the key, with an empty string.
        auto fonts = currentMemeTextFonts();
        top["fontFamily"] = fonts.first ? fonts.first->fontName() : std::string();
        bottom["fontFamily"] = fonts.second ? fonts.second->fontName() : std::string();
    }
    meme["top"] = std::move(top);
    meme["bottom"] = std::move(bottom);
    if (full)
        meme["type"] = std::string(shell::rawValue(mMemeStyle));
    return meme;
}

// Gives no record unless the block exists, is visible and has text, so a hidden block is left out
// of the document even though its text is still held.
std::optional<base::Json> LMMemeCaptions::keepCalmDocument()
{
    if (!m_keepCalmView || !m_lblKeepCalm || m_keepCalmText.empty() || m_keepCalmView->isHidden())
        return std::nullopt;
    const auto& font = m_lblKeepCalm->font();
    // Scale and rotation are recovered from the matrix. With uniform scale s and angle r, a is
    // s·cos r and c has the size s·sin r, so the root of their squares is s. For scale 2 and a
    // quarter turn, a = 0, b = 2 and c = -2, giving a scale of 2 and atan2(2, 0) = π/2.
    auto t = m_keepCalmView->transform();
    // The position is the view's centre, which is what the fixed anchor of 0.5, 0.5 expresses.
    return base::Json {
        { "text", m_keepCalmText },
        { "fontFamily", font.fontName() },
        { "fontSize", font.pointSize() },
        { "color", shell::hexString(m_lblKeepCalm->textColor().resolved()) },
        { "x", m_keepCalmView->center().x },
        { "y", m_keepCalmView->center().y },
        { "anchor", { { "x", 0.5 }, { "y", 0.5 } } },
        { "scale", std::sqrt(t.a * t.a + t.c * t.c) },
        { "rotation", std::atan2(t.b, t.a) },
    };
}

// Applies a record under the style already set in mMemeStyle; the record's own type is not looked
// at here. An empty object leaves both texts alone but still puts the sizes back to the style's
// defaults.
void LMMemeCaptions::loadMemeDocument(const base::Json& meme)
{
    CaptionRead top { m_defaultMemeTopTextSize, std::nullopt, std::nullopt };
    CaptionRead bottom { m_defaultMemeBottomTextSize, std::nullopt, std::nullopt };
    // A caption that is no object, or has no string as its text, is skipped whole: its size,
    // colour and font are ignored too, and the old text stays.
    auto readCaption = [](const base::Json* caption, std::string& text, CaptionRead& read, double fallbackSize) {
        if (!caption || !caption->is_object())
            return;
        const auto* value = base::member(*caption, "text");
        if (!value || !value->is_string())
            return;
        text = value->get<std::string>();
        // A caption without a size keeps the style's own size rather than shrinking to nothing.
        read.size = base::member(*caption, "size") && base::member(*caption, "size")->is_number()
            ? numberOf(*caption, "size")
            : fallbackSize;
        if (const auto* colour = base::member(*caption, "color"))
            read.colour = colorFromDocumentValue(colour);
        // The font is built at read.size, so the size must be settled first.
        if (const auto* family = base::member(*caption, "fontFamily"); family && family->is_string())
            read.font = text::Font::named(family->get<std::string>(), read.size);
    };
    readCaption(base::member(meme, "top"), mTopMemeText, top, m_defaultMemeTopTextSize);
    readCaption(base::member(meme, "bottom"), mBottomMemeText, bottom, m_defaultMemeBottomTextSize);

    refreshMemeTexts();
    setMemeTextSizes(top.size, bottom.size);
    if (top.colour)
        setMemeTextColor(top.colour, bottom.colour);
    if (top.font)
        setMemeTextFont(top.font, bottom.font);
    const auto* topCaption = base::member(meme, "top");
    // Only the black line style takes its position from the record. The frame is fetched after the
    // text, size and font calls, so the label keeps the width and height it has by then and only
    // its origin moves.
    if (mMemeStyle == shell::MEME_STYLE::_BLACK_LINE && topCaption && topCaption->is_object() && m_lblMemeBlackLine) {
        auto frame = m_lblMemeBlackLine->frame();
        m_lblMemeBlackLine->setFrame(
            { numberOf(*topCaption, "x"), numberOf(*topCaption, "y"), frame.width(), frame.height() });
    }
}

// An empty record returns before addKeepCalmView, so it does not bring up a block.
void LMMemeCaptions::loadKeepCalmDocument(const base::Json& keepCalm)
{
    if (!keepCalm.is_object() || keepCalm.empty())
        return;
    addKeepCalmView();
    if (!m_keepCalmView || !m_lblKeepCalm)
        return;
    // keepCalmDocument skips a hidden view, so a block left hidden here would be missing from the
    // next save.
    m_keepCalmView->setHidden(false);
    const auto* text = base::member(keepCalm, "text");
    setKeepCalmText(text && text->is_string() ? text->get<std::string>() : std::string());
    // A record without a size keeps the block's own size, so its text stays readable.
    double size
        = base::member(keepCalm, "fontSize") ? numberOf(keepCalm, "fontSize") : m_lblKeepCalm->font().pointSize();
    // A family name that can't be found falls back to the default font at the same size. Without a
    // name, the label keeps its family and only the size changes.
    if (const auto* family = base::member(keepCalm, "fontFamily"); family && family->is_string()) {
        auto named = text::Font::named(family->get<std::string>(), size);
        m_lblKeepCalm->setFont(named ? *named : text::Font::defaultFont().withSize(size));
    } else {
        m_lblKeepCalm->setFont(m_lblKeepCalm->font().withSize(size));
    }
    if (const auto* colour = base::member(keepCalm, "color"))
        m_lblKeepCalm->setTextColor(ui::DynamicColor(colorFromDocumentValue(colour)));
    double scale = document_fields::scale(keepCalm, "scale");
    m_keepCalmView->setCenter({ numberOf(keepCalm, "x"), numberOf(keepCalm, "y") });
    // Built from the identity, so loading twice does not add up scale or rotation. One factor
    // serves both axes, which is what lets keepCalmDocument read the two values back.
    m_keepCalmView->setTransform(gfx::AffineTransform {}.scaled(scale, scale).rotated(numberOf(keepCalm, "rotation")));
}

namespace {

// Passes isLocal on as the full flag, so only local documents carry font names and the meme style.
class MemeSection final : public LMDocumentSection {
public:
    MemeSection()
        : LMDocumentSection("meme", InWebForm::Yes, ReadWithStageChildren::Yes)
    {
    }
    std::optional<base::Json> write(CanvasDocumentHost& canvas, const std::string&, bool isLocal) const override
    {
        return canvas.meme().memeDocument(isLocal);
    }
    void read(CanvasDocumentHost& canvas, const std::string&, const base::Json& value, const base::Json&) const override
    {
        if (value.is_object())
            canvas.meme().loadMemeDocument(value);
    }
};

// Writes the same record for local and other documents, or none when there is no visible block
// with text.
class KeepCalmSection final : public LMDocumentSection {
public:
    KeepCalmSection()
        : LMDocumentSection("keep_calm", InWebForm::No, ReadWithStageChildren::No)
    {
    }
    std::optional<base::Json> write(CanvasDocumentHost& canvas, const std::string&, bool) const override
    {
        return canvas.meme().keepCalmDocument();
    }
    void read(CanvasDocumentHost& canvas, const std::string&, const base::Json& value, const base::Json&) const override
    {
        if (value.is_object())
            canvas.meme().loadKeepCalmDocument(value);
    }
};

} // namespace

// The registry takes ownership of both sections.
void installMemeHooks(LMDocumentRegistry& registry)
{
    registry.registerSection(std::make_unique<MemeSection>());
    registry.registerSection(std::make_unique<KeepCalmSection>());
}

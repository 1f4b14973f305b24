/*
 * Converts text objects, plain or in a speech bubble, to JSON records and back, and registers that
 * conversion for records of type "Text". toDictionary writes the view's state, load rebuilds a
 * view from a record, and TextObjectKind creates the view and calls load for a canvas. The isLocal
 * flag selects between the app's own form and the web form, which differ in some keys, in colours,
 * fonts and fill images, so a key changed on one side must be changed on the other. load depends
 * on its order: the font must be set before the line height can be worked out, and the frame
 * before the rotation.
 */
#include "text/LMTextObjectView.h"

#include <cmath>
#include <span>

#include "editor/CanvasDocumentHost.h"
#include "editor/DocumentColors.h"
#include "editor/DocumentFields.h"
#include "editor/FillImageRecord.h"
#include "editor/LMCanvasContentView.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/ObjectRecordKinds.h"
#include "platform/base/Uuid.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/window/Screen.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppUtils.h"
#include "shell/HexColor.h"
#include "text/FontHelper.h"
#include "text/LMCanvasText.h"
#include "text/ZZYLabel.h"

namespace {

using document_fields::flag;
using document_fields::number;
using document_fields::numberIfNumber;
using document_fields::optionalString;

gfx::Color documentColor(const base::Json& record, std::string_view key)
{
    return colorFromDocumentValue(base::member(record, key));
}

// load must understand these names. "justify" is compared there directly, the others go through
// textAlignmentFromName. Any other alignment is written as an empty string.
const char* alignmentName(text::TextAlignment alignment)
{
    switch (alignment) {
    case text::TextAlignment::Left:
        return "left";
    case text::TextAlignment::Center:
        return "center";
    case text::TextAlignment::Right:
        return "right";
    case text::TextAlignment::Justified:
        return "justify";
    default:
        return "";
    }
}

// Used by load only when the style has no "_fontSize" key; a size that is present is taken as it
// stands.
double defaultFontSize()
{
    return ui::Screen::main().idiom() == ui::UserInterfaceIdiom::Pad ? 75 : 35;
}

// A project folder name: no separators, no parent steps.
bool isPlainFolderName(std::string_view name)
{
    // Names such as "a/b", ".." and the empty string are refused. The zero byte is tested as well
    // because C file functions would end the path there.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// Accepts the weight as text or as a number, since toDictionary writes either. Fractions are cut
// off, so 700.0 gives "700". A missing key or another JSON type gives none.
std::optional<std::string> weightText(const base::Json& style)
{
    auto* value = base::member(style, "_fontWeight");
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return value->get<std::string>();
    // Tested before is_number, which is also true for integers.
    if (value->is_number_integer())
        return std::to_string(value->get<long long>());
    if (value->is_number())
        return std::to_string(static_cast<long long>(value->get<double>()));
    return std::nullopt;
}

} // namespace

// Gives an empty object when there is no content view, so callers must not expect "id" or "type"
// in every result. Lengths are written unscaled, and the position is the centre of the view.
base::Json LMTextObjectView::toDictionary(const std::string& projectId, bool isLocal)
{
    if (!contentView())
        return base::Json::object();
    // The size leaves out the border round the content; load adds globalInset on both sides again.
    // A bubble is measured by its image, not by its text.
    gfx::Size size = contentView()->bounds().size;
    if (!m_isTextOrBubble && m_bubbleImageView)
        size = m_bubbleImageView->bounds().size;
    auto position = center();
    auto t = transform();
    auto labelFont = font();

    base::Json record = base::Json::object();
    record["id"] = objectId() ? *objectId() : base::Uuid::generate().toString();
    record["type"] = "Text";
    record["width"] = size.width;
    record["height"] = size.height;
    record["x"] = position.x;
    record["y"] = position.y;
    record["anchor"] = { { "x", 0.5 }, { "y", 0.5 } };
    // Recovers the angle in radians from the matrix, between -pi and pi. A quarter turn has a = 0
    // and b = 1, which gives pi / 2.
    record["rotation"] = std::atan2(t.b, t.a);
    record["alpha"] = contentView()->alpha();
    record["text"] = text();
    record["fontSize"] = labelFont ? labelFont->pointSize() : 0.0;
    // The curve has a different key in each form, and load chooses the key by the same flag.
    // Bubble state and animation are written only to the local form.
    if (isLocal) {
        record["isBubble"] = !m_isTextOrBubble;
        record["bubbleType"] = std::string(rawValue(m_bubbleType));
        record["curveAngle"] = m_curveAngle;
        if (m_textAnimation) {
            record["animation"] = { { "type", std::string(rawValue(m_textAnimation->type)) },
                { "duration", m_textAnimation->duration }, { "repeat", m_textAnimation->isLoop } };
        }
    } else {
        record["curveTextAngle"] = m_curveAngle;
    }

    base::Json style = base::Json::object();
    style["_align"] = alignmentName(m_textAlignment);
    style["_letterSpacing"] = _letterSpacing;
    // Stored as an absolute height, not as a factor: a font line of 40 with a factor of 1.5 gives
    // 60. load divides by the font's own line height to get the factor back.
    style["_lineHeight"] = labelFont ? labelFont->lineHeight() * _lineHeightScale : 0.0;
    style["_fontFamily"] = labelFont ? labelFont->familyName() : std::string();
    style["_fontSize"] = labelFont ? labelFont->pointSize() : 0.0;
    style["_stroke"] = documentColorValue(_outlineColor, isLocal);
    // Bubbles write 0 here and keep their real width in "outlineWidth" below; load reads this key
    // for plain texts only.
    if (m_isTextOrBubble)
        style["_strokeThickness"] = _outlineWidth;
    else
        style["_strokeThickness"] = 0;
    if (m_fillColor)
        style["_fill"] = documentColorValue(m_fillColor, isLocal);
    if (isLocal) {
        style["_fontName"] = labelFont ? labelFont->fontName() : std::string();
        std::string reference;
        if (m_fillImage) {
            // Compares the image objects, not their pixels. While the same image is in place, its
            // earlier file is named again, so repeated saves do not encode it or add files.
            if (storedFillImage == m_fillImage && storedFillImagePath && !storedFillImagePath->empty()) {
                reference = *storedFillImagePath;
            } else if (auto png = gfx::encodePng(*m_fillImage); png.hasValue()) {
                reference = LMProjectManager::shared().saveAssetData(
                    projectId, std::span<const std::uint8_t>(png.value()), "png");
                // The path is remembered only after a successful save. If encoding or saving
                // fails, the reference stays empty and the next save tries again.
                if (!reference.empty()) {
                    storedFillImage = m_fillImage;
                    storedFillImagePath = reference;
                }
            }
        }
        style["_fillImage"] = reference;
        style["_fillImageAngle"] = m_fillImageAngle;
        style["_fillImageScale"] = m_fillImageScale;
    } else {
        auto styleAndWeight = FontHelper::styleAndWeight(labelFont);
        style["_fontStyle"] = styleAndWeight.style;
        // The weight is either a number or a name and keeps its type in the record; weightText
        // reads both.
        if (auto* weight = std::get_if<int>(&styleAndWeight.weight))
            style["_fontWeight"] = *weight;
        else
            style["_fontWeight"] = std::get<std::string>(styleAndWeight.weight);
    }
    record["style"] = std::move(style);
    record["locked"] = isLocked();
    record["permLocked"] = isPermLocked();
    record["dropShadowEnabled"] = m_enableShadow;
    record["dropShadowColor"] = documentColorValue(_shadowColor, isLocal);
    record["dropShadowDistance"] = _shadowDistance;
    record["outlineColor"] = documentColorValue(_outlineColor, isLocal);
    record["outlineWidth"] = _outlineWidth;
    if (m_isTextOrBubble) {
        record["dropShadowAlpha"] = _shadowOpacity;
        record["dropShadowBlur"] = _shadowRadius;
        double degrees = _shadowAngle * 180 / M_PI;
        // Written as whole degrees, cut towards zero: 45.9 becomes 45 and -45.9 becomes -45.
        // Converting NaN or infinity to an integer is undefined, so these are written as 0.
        record["dropShadowRotation"] = std::isfinite(degrees) ? static_cast<long long>(std::trunc(degrees)) : 0;
        record["backgroundEnabled"] = _enableBackground;
        record["backgroundColor"] = documentColorValue(_textBackgroundColor, isLocal);
        record["backgroundCornerRadius"] = _textBackgroundCornerRadius;
        record["underlineEnabled"] = m_underlineEnabled;
    } else {
        // The four values are in the order top, left, bottom, right. load rebuilds the vector in
        // that order, and a vector of any other size is not written.
        if (m_insetsForBubble && m_insetsForBubble->size() == 4) {
            auto& insets = *m_insetsForBubble;
            record["insetsForBubble"]
                = { { "top", insets[0] }, { "left", insets[1] }, { "bottom", insets[2] }, { "right", insets[3] } };
        }
        record["bubbleColor"] = documentColorValue(_bubbleColor, isLocal);
        record["flipHorizontal"] = isFlipHorizontal();
        record["flipVertical"] = isFlipVertical();
    }
    return record;
}

// Reads the common fields first, then those of a bubble or a plain text, and finally lays out the
// text and restores locks, curve and animation. scale converts document lengths to canvas lengths:
// with scale 2, an x of 50 is placed at 100. Angles and opacity are not scaled.
void LMTextObjectView::load(const std::string& projectId, const base::Json& record, bool isLocal, double scale)
{
    double g = globalInset;
    // A document without "alpha" means an opaque text, not an invisible one.
    auto placed = document_fields::placement(record, 1.0);
    setObjectId(placed.id);
    double x = placed.x;
    double y = placed.y;
    double width = placed.width;
    double height = placed.height;
    double rotation = placed.rotation;
    double alpha = placed.alpha;
    bool isBubble = flag(record, "isBubble");
    auto textValue = optionalString(record, "text");

    // A known "bubbleType" wins. With an unknown or missing one, a non-empty "bubbleImage" selects
    // the talk bubble, and with neither the type stays as it was.
    if (auto kind = optionalString(record, "bubbleType"); kind && bubbleTypeFromRawValue(*kind)) {
        m_bubbleType = *bubbleTypeFromRawValue(*kind);
        updateBubbleType();
    } else if (auto image = optionalString(record, "bubbleImage"); image && !image->empty()) {
        m_bubbleType = LM_BUBBLE_TYPE::talk;
        updateBubbleType();
    }
    m_isTextOrBubble = !isBubble;
    setText(textValue);
    double curve = number(record, isLocal ? "curveAngle" : "curveTextAngle");
    setCurveAngle(curve);

    auto* shadowSwitch = base::member(record, "dropShadowEnabled");
    // Only a real boolean counts as the switch; a text such as "true" or a missing key turns the
    // shadow off and sets its distance to 0.
    if (shadowSwitch && shadowSwitch->is_boolean()) {
        m_enableShadow = shadowSwitch->get<bool>();
        _shadowDistance = m_enableShadow ? number(record, "dropShadowDistance") * scale : 0;
    } else {
        m_enableShadow = false;
        _shadowDistance = 0;
    }
    updateShadow();
    setShadowColor(documentColor(record, "dropShadowColor"));
    _outlineColor = documentColor(record, "outlineColor");
    updateOutline();
    if (flag(record, "outlineEnabled")) {
        _outlineWidth = 3;
        updateOutline();
    }
    // For a plain text this is provisional: "_strokeThickness" in the style replaces it further
    // down.
    _outlineWidth = number(record, "outlineWidth") * scale;
    updateOutline();

    x *= scale;
    y *= scale;
    width *= scale;
    height *= scale;

    auto* style = base::member(record, "style");
    bool hasStyle = style && style->is_object();
    auto readFill = [&](const base::Json& fillStyle) {
        m_fillColor = documentColor(fillStyle, "_fill");
        // Only the app's own projects name files; other documents never reach the disk.
        auto fill = FillImageRecord::read(fillStyle, "_", projectId, isLocal && isPlainFolderName(projectId));
        m_fillImage = fill.image;
        // Remembering the file with its image lets the next toDictionary name the same file
        // instead of saving a copy.
        if (m_fillImage) {
            storedFillImage = m_fillImage;
            storedFillImagePath = *fill.reference;
        }
        m_fillImageUrl.reset();
        updateFill();
        fill.applyPlacement(m_fillImageAngle, m_fillImageScale, m_fillImageView.get());
    };
    // The face name is the local form's own; the family with style and weight is the web form's.
    auto readFont = [&](const base::Json& fontStyle, double size) {
        auto* sizeValue = base::member(fontStyle, "_fontSize");
        if (!sizeValue)
            size = defaultFontSize();
        if (auto face = optionalString(fontStyle, "_fontName")) {
            setFont(text::Font::named(*face, size));
            updateText(true);
        } else if (auto family = optionalString(fontStyle, "_fontFamily")) {
            setFont(FontHelper::font(*family, optionalString(fontStyle, "_fontStyle"), weightText(fontStyle), size));
            updateText(true);
        }
    };

    if (isBubble) {
        if (auto* insets = base::member(record, "insetsForBubble"); insets && insets->is_object()) {
            m_insetsForBubble = std::vector<float> { shell::AppUtils::floatValue(base::member(*insets, "top")),
                shell::AppUtils::floatValue(base::member(*insets, "left")),
                shell::AppUtils::floatValue(base::member(*insets, "bottom")),
                shell::AppUtils::floatValue(base::member(*insets, "right")) };
        }
        _bubbleColor = documentColor(record, "bubbleColor");
        updateBubbleImage();
        if (hasStyle) {
            readFont(*style, number(*style, "_fontSize"));
            readFill(*style);
        }
        // A frame is only meaningful without a transform, so any old rotation is cleared first,
        // the size and centre are set, and the rotation goes on last. Setting the frame on a
        // rotated view would give it a wrong size.
        setTransform({});
        setFrame({ 0, 0, width + 2 * g, height + 2 * g });
        setCenter({ x, y });
        setTransform(gfx::AffineTransform::makeRotation(rotation));
        setOpacity(alpha);
        // The flip toggles the current state instead of setting it, so load expects a view that
        // has not been flipped yet.
        if (m_bubbleImageView && placed.flipHorizontal) {
            m_bubbleImageView->setTransform(m_bubbleImageView->transform().scaled(-1, 1));
            setFlipHorizontal(!isFlipHorizontal());
        }
        if (m_bubbleImageView && placed.flipVertical) {
            m_bubbleImageView->setTransform(m_bubbleImageView->transform().scaled(1, -1));
            setFlipVertical(!isFlipVertical());
        }
    } else {
        // A plain text drops any bubble type chosen above, even if its record names one.
        m_bubbleType = LM_BUBBLE_TYPE::none;
        updateBubbleType();
        // These three are applied only when they are numbers; otherwise the object keeps the
        // values it has.
        if (auto value = numberIfNumber(record, "dropShadowAlpha"))
            setShadowOpacity(*value);
        if (auto value = numberIfNumber(record, "dropShadowBlur"))
            setShadowRadius(*value);
        if (auto value = numberIfNumber(record, "dropShadowRotation")) {
            // Turns the stored degrees back into radians, so 90 becomes pi / 2.
            _shadowAngle = *value / 180 * M_PI;
            updateShadow();
        }
        setTextBackgroundColor(documentColor(record, "backgroundColor"));
        setBackgroundCornerRadius(number(record, "backgroundCornerRadius"));
        setEnableBackground(flag(record, "backgroundEnabled"));
        m_underlineEnabled = flag(record, "underlineEnabled");
        updateText(false);
        if (hasStyle) {
            if (!isLocal) {
                // Documents without a wrap width keep the width they were written with.
                width = base::member(*style, "_wordWrapWidth") ? number(*style, "_wordWrapWidth") * scale : width;
            }
            // Takes precedence over the record's "outlineWidth" when the key is present, even if
            // its value is 0.
            if (base::member(*style, "_strokeThickness")) {
                _outlineWidth = number(*style, "_strokeThickness") * scale;
                updateOutline();
            }
            if (auto name = optionalString(*style, "_align")) {
                m_textAlignment = *name == "justify" ? text::TextAlignment::Justified : textAlignmentFromName(*name);
                updateText(false);
            }
            // Must come before the line height below, which is divided by the line height of this
            // font at its scaled size.
            readFont(*style, number(*style, "_fontSize") * scale);
            _letterSpacing = number(*style, "_letterSpacing") * scale;
            double lineHeight = number(*style, "_lineHeight") * scale;
            // A stored height of 60 at scale 2 is 120; if the font's own line is 80, the factor is
            // 1.5. Without a positive height or a usable font the factor stays as it is, which
            // also avoids a division by zero.
            if (auto current = font(); lineHeight > 0 && current && current->lineHeight() != 0)
                _lineHeightScale = lineHeight / current->lineHeight();
            readFill(*style);
        }
        setTransform({});
        // Very small records are raised to the minimum size; the centre is set afterwards, so the
        // text grows evenly round its place.
        setFrame({ 0, 0, std::max(width + 2 * g, minSelfWidth), std::max(height + 2 * g, minSelfHeight) });
        setCenter({ x, y });
        setTransform(gfx::AffineTransform::makeRotation(rotation));
        setOpacity(alpha);
        // Refits the font only for web documents that are taller than the minimum and have no line
        // spacing of their own. Local plain texts keep their stored font size.
        if (!isLocal && minSelfHeight < frame().height() && (_lineHeightScale == 0 || _lineHeightScale == 1)) {
            layoutTextContent();
            refitFonts();
        }
    }
    layoutTextContent();
    // Bubbles refit their font in either form, after the layout has been brought up to date.
    if (isBubble)
        refitFonts();
    updateText(false);
    setLocked(placed.locked);
    setPermLocked(placed.permLocked);
    // A permanently locked object takes no touches, whereas an ordinary lock leaves them on.
    setUserInteractionEnabled(!isPermLocked());
    // Applied a second time because the font, frame and text layout have changed since the first
    // call.
    setCurveAngle(curve);
    if (auto* animation = base::member(record, "animation"); animation && animation->is_object()) {
        auto type = optionalString(*animation, "type");
        auto duration = numberIfNumber(*animation, "duration");
        // An effect needs both a known name and a numeric duration; otherwise the object's
        // animation is left alone.
        if (type && duration && textEffectTypeFromRawValue(*type))
            setTextAnimation(*textEffectTypeFromRawValue(*type), *duration);
    }
    hideEditingHandles(true);
}

namespace {

// The name given to the base class must equal the "type" that toDictionary writes.
class TextObjectKind final : public ObjectRecordKindOf<LMTextObjectView> {
public:
    TextObjectKind()
        : ObjectRecordKindOf("Text")
    {
    }
    Ref<LMObjectView> make(CanvasDocumentHost& canvas) const override
    {
        auto object = makeObjectOn<LMTextObjectView>(canvas);
        // Connects the new object to its canvas before any record is read into it.
        object->setTextDelegate(LMCanvasText::textDelegateFor(canvas));
        return object;
    }
    void read(LMObjectView& view, CanvasDocumentHost& canvas, const std::string& projectId, const base::Json& record,
        bool isLocal, double scale) const override
    {
        // The cast is unchecked, so only views of this kind may be passed in.
        auto& object = static_cast<LMTextObjectView&>(view);
        if (auto& container = canvas.imgView()) {
            // Gives the object the room on the canvas less the inset on both sides: a 320 wide
            // container with an inset of 10 leaves 300. It is set before load, which lays out the
            // text and fits fonts.
            object.setSuperViewSize({ container->bounds().width() - 2 * object.globalInset,
                container->bounds().height() - 2 * object.globalInset });
        }
        object.load(projectId, record, isLocal, scale);
    }
    Ref<LMObjectView> makeCopy(LMObjectView& view) const override { return copyObject<LMTextObjectView>(view); }
};

} // namespace

// Must run before the registry is asked for the "Text" kind; the registry takes ownership of the
// new object.
void registerTextDocumentKind()
{
    LMDocumentRegistry::shared().registerObjectKind(std::make_unique<TextObjectKind>());
}

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/LMAnimatedContent.h"
#include "editor/LMObjectView.h"
#include "editor/LMShadowValue.h"
#include "platform/base/Json.h"
#include "platform/text/Font.h"
#include "platform/text/Forward.h"
#include "platform/text/ParagraphStyle.h"
#include "text/LMBubbleType.h"
#include "text/LMTextAnimation.h"
#include "text/LMTextObjectViewDelegate.h"

class ArcTextView;
class LMTextObjectView;
class ZZYLabel;

// The text object of the canvas: plain text drawn by two outlined labels (the visible one and the black mask
// of the fill image), a speech bubble around fitted text, or one line of curved text; with fill colour or
// fill image, outline, background plate, shadow, opacity and an entrance animation. Owned by the canvas; main thread.
class LMTextObjectView : public LMObjectView, public LMAnimatedContent {
public:
    static Ref<LMTextObjectView> create(gfx::Rect frame);
    ~LMTextObjectView() override;

    // The style values the panels, the document reader and the undo hook edit. These setters change the values
    // only: each write is followed by its update operation (updateFill, updateOutline, updateShadow).
    const std::optional<gfx::Color>& fillColor() const { return m_fillColor; }
    void setFillColor(std::optional<gfx::Color> color) { m_fillColor = color; }
    const Ref<gfx::Image>& fillImage() const { return m_fillImage; }
    void setFillImage(Ref<gfx::Image> image) { m_fillImage = std::move(image); }
    const std::optional<std::string>& fillImageUrl() const { return m_fillImageUrl; }
    void setFillImageUrl(std::optional<std::string> url) { m_fillImageUrl = std::move(url); }
    const std::optional<gfx::Color>& outlineColor() const { return _outlineColor; }
    void setOutlineColor(std::optional<gfx::Color> color) { _outlineColor = color; }
    double outlineWidth() const { return _outlineWidth; }
    void setOutlineWidth(double width) { _outlineWidth = width; }
    double shadowDistance() const { return _shadowDistance; }
    void setShadowDistance(double distance) { _shadowDistance = distance; }
    double shadowAngle() const { return _shadowAngle; }
    void setShadowAngle(double angle) { _shadowAngle = angle; }
    // Colour, opacity and blur are shown by their setters below.
    gfx::Color shadowColor() const { return _shadowColor; }
    double shadowOpacity() const { return _shadowOpacity; }
    double shadowRadius() const { return _shadowRadius; }

    // Receivers: the canvas for taps and edits, the text panel for font size changes.
    const WeakRef<LMTextObjectViewDelegate>& textDelegate() const { return m_textDelegate; }
    void setTextDelegate(WeakRef<LMTextObjectViewDelegate> d) { m_textDelegate = std::move(d); }
    const WeakRef<LMTextObjectViewFontDelegate>& textFontDelegate() const { return m_textFontDelegate; }
    void setTextFontDelegate(WeakRef<LMTextObjectViewFontDelegate> d) { m_textFontDelegate = std::move(d); }

    // Views: the background plate, the two outlined labels, the fill image in its container, the bubble image
    // and the curved text's outline view.
    const Ref<ui::View>& backgroundView() const { return m_backgroundView; }
    const Ref<ZZYLabel>& lblOutlineText() const { return m_lblOutlineText; }
    const Ref<ui::View>& fillContainerViewForTesting() const { return m_fillContainerView; }
    const Ref<ui::ImageView>& fillImageView() const { return m_fillImageView; }
    const Ref<ZZYLabel>& lblMaskTextForTesting() const { return m_lblMaskText; }
    const Ref<ui::ImageView>& bubbleImageView() const { return m_bubbleImageView; }
    const Ref<ArcTextView>& curveOutlineTextViewForTesting() const { return m_curveOutlineTextView; }

    // Until the first layout of the text.
    bool isInitialForTesting() const { return m_isInitial; }
    bool isCurveMode() const { return m_isCurveMode; }
    double curveAngle() const { return m_curveAngle; }
    bool enableShadow() const { return m_enableShadow; }
    bool enableBackground() const { return _enableBackground; }
    std::optional<gfx::Color> textBackgroundColor() const { return _textBackgroundColor; }
    double textBackgroundCornerRadius() const { return _textBackgroundCornerRadius; }

    // Values written by their users and followed by their update operation: the box the text may grow to
    // (the container less the handle margins), text box or bubble, the bubble's kind, colour and text insets,
    // alignment, underline, letter spacing and line height.
    gfx::Size superViewSize() const { return m_superViewSize; }
    void setSuperViewSize(gfx::Size size) { m_superViewSize = size; }
    bool isTextOrBubble() const { return m_isTextOrBubble; }
    void setTextOrBubble(bool on) { m_isTextOrBubble = on; }
    LM_BUBBLE_TYPE bubbleType() const { return m_bubbleType; }
    void setBubbleType(LM_BUBBLE_TYPE type) { m_bubbleType = type; }
    std::optional<gfx::Color> bubbleColor() const { return _bubbleColor; }
    void setBubbleColor(std::optional<gfx::Color> color) { _bubbleColor = color; }
    const std::optional<std::vector<float>>& insetsForBubble() const { return m_insetsForBubble; }
    void setInsetsForBubble(std::optional<std::vector<float>> insets) { m_insetsForBubble = std::move(insets); }
    text::TextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(text::TextAlignment alignment) { m_textAlignment = alignment; }
    bool underlineEnabled() const { return m_underlineEnabled; }
    void setUnderlineEnabled(bool on) { m_underlineEnabled = on; }
    double letterSpacing() const { return _letterSpacing; }
    void setLetterSpacing(double spacing) { _letterSpacing = spacing; }
    double lineHeightScale() const { return _lineHeightScale; }
    void setLineHeightScale(double scale) { _lineHeightScale = scale; }
    // The fill image's turn and scale inside its container (placed by updateFill).
    double fillImageAngle() const { return m_fillImageAngle; }
    void setFillImageAngle(double angle) { m_fillImageAngle = angle; }
    double fillImageScale() const { return m_fillImageScale; }
    void setFillImageScale(double scale) { m_fillImageScale = scale; }

    // The entrance animation, null for none.
    const Ref<LMTextAnimation>& textAnimation() const { return m_textAnimation; }

    const std::string& text() const;
    void setText(std::optional<std::string>);
    void setFontName(const std::optional<std::string>&);
    // The outline label's font, if any.
    std::optional<text::Font> font() const;
    void setFont(std::optional<text::Font>);
    void updateOutline();
    void setEnableBackground(bool);
    void setTextBackgroundColor(std::optional<gfx::Color>);
    void setShadowColor(gfx::Color);
    void setShadowOpacity(double);
    void updateShadow();
    void setShadowRadius(double);
    void setBackgroundCornerRadius(double);
    double opacity() const;
    void setOpacity(double);

    // Bubbles.
    void updateBubbleType();
    std::optional<gfx::Size> updateBubbleImage();

    gfx::Size textContentSize() const;
    void fitFrameToText();
    void layoutTextContent();
    void updateFill();
    void updateText(bool refit);
    void setCurveAngle(double degrees);
    void layoutCurvedText(double degrees);
    void setTextAnimation(LM_Text_EFFECT_Type, double duration);
    // An animation already applied to the content layer.
    void setTextAnimation(Ref<LMTextAnimation> animation) { m_textAnimation = std::move(animation); }
    // An animation other than none: the play button shows and the export is a video.
    bool hasTextEffect() const;
    // Both labels take their fitted fonts (mask label first).
    void refitFonts();
    // The enlarged still export: a text box keeps its handle margin on both sides across.
    double exportMarginWidthFactor() const override { return m_isTextOrBubble ? 2 : 1; }
    void didResizeForExport() override;
    void didRestoreAfterExport() override;

    // Undo records.
    void backupFont(std::optional<text::Font> previous);
    void backupFill(std::optional<gfx::Color> color, Ref<gfx::Image> image, std::optional<std::string> url);
    void backupAlignment(text::TextAlignment);
    void backupOpacity(double previous) override;
    void backupOutlineColor(std::optional<gfx::Color>);
    void backupOutlineWidth(double previous);
    void backupShadowColor(gfx::Color);
    void backupShadowValue(LMShadowValue, double previous);
    void backupEnableBackground(bool);
    void backupBackgroundColor(std::optional<gfx::Color>);
    void backupLetterSpacing(double previous);
    void backupLineHeight(double previous);
    void backupBubbleColor(std::optional<gfx::Color>);
    void applyKindBackupItem(LMBackupItem&) override;

    Ref<LMTextObjectView> makeCopy();

    // Project document ("Text").
    base::Json toDictionary(const std::string& projectId, bool isLocalProject);
    void load(const std::string& projectId, const base::Json&, bool isLocalProject, double importScale);

    // LMAnimatedContent: the text animation on the canvas and in the animated export.
    bool isAnimatedForExport() const override;
    bool showsPlayButton() const override;
    std::optional<double> exportAnimationLength() const override;
    void stopAnimating() override;
    void resumeAnimating() override;
    void playAnimating() override;
    void fillExportLayer(ui::Layer& objectLayer, double exportScale) override;

    // LMObjectView.
    void setupContentView() override;
    void layoutEditingHandles() override;
    void flipHorizontal() override;
    void flipVertical() override;
    void scaleBounds(double factor) override;
    std::optional<LMAnyDictionary> frameInfo() const override;
    void setFrameInfo(const std::any&) override;
    void handlePinchGesture(ui::GestureRecognizer*) override;
    void handleResizeGesture(ui::GestureRecognizer&) override;
    void layoutSubviews() override;
    void contentTappedOnText(ui::GestureRecognizer&);
    void contentDoubleTapped(ui::GestureRecognizer&);

protected:
    explicit LMTextObjectView(gfx::Rect frame);
    void initWithFrame() override;

private:
    void tellFontSizeChanged();
    // The width of the widest of the text's words (split at spaces, tabs and line breaks) with those attributes.
    static double widestWordWidth(const std::string&, const text::TextAttributes&);

    WeakRef<LMTextObjectViewDelegate> m_textDelegate;
    WeakRef<LMTextObjectViewFontDelegate> m_textFontDelegate;
    bool m_isInitial { true };
    Ref<ui::View> m_backgroundView;
    Ref<ZZYLabel> m_lblOutlineText;
    Ref<ui::View> m_fillContainerView;
    Ref<ui::ImageView> m_fillImageView;
    Ref<ZZYLabel> m_lblMaskText;
    Ref<ui::ImageView> m_bubbleImageView;
    Ref<ArcTextView> m_curveOutlineTextView;
    Ref<ArcTextView> curveMaskTextView;
    bool m_isCurveMode { false };
    double m_curveAngle { 0 };
    std::optional<std::vector<float>> m_insetsForBubble;
    gfx::Size m_superViewSize;
    double m_fillImageAngle { 0 };
    double m_fillImageScale { 1.0 };
    std::optional<std::string> _text;
    std::optional<gfx::Color> m_fillColor;
    Ref<gfx::Image> m_fillImage;
    std::optional<std::string> m_fillImageUrl;
    std::optional<gfx::Color> _outlineColor;
    double _outlineWidth { 0 };
    gfx::Color _shadowColor { gfx::Color::black() };
    double _shadowDistance { 0 };
    double _shadowAngle { M_PI / 4 };
    double _shadowRadius { 3.0 };
    double _shadowOpacity { 0.7 };
    bool m_isTextOrBubble { true };
    LM_BUBBLE_TYPE m_bubbleType { LM_BUBBLE_TYPE::none };
    std::optional<gfx::Color> _bubbleColor;
    text::TextAlignment m_textAlignment { text::TextAlignment::Center };
    bool m_underlineEnabled { false };
    bool _enableBackground { false };
    std::optional<gfx::Color> _textBackgroundColor;
    double _textBackgroundCornerRadius { 0 };
    bool m_enableShadow { false };
    double _letterSpacing { 0 };
    double _lineHeightScale { 1.0 };
    Ref<LMTextAnimation> m_textAnimation;
    // The data-folder reference the fill image was last stored under, kept while the image is unchanged so
    // that saving again does not store another copy.
    std::optional<std::string> storedFillImagePath;
    Ref<gfx::Image> storedFillImage;
    // The labels' fonts before an enlarged export: refitting at the former size need not give them back.
    std::optional<std::pair<text::Font, text::Font>> fontsBeforeExport;
};

// "left", "right", "center"; anything else is left.
text::TextAlignment textAlignmentFromName(std::string_view);

// The "Text" kind of the project document: reading, writing and duplicating text objects on the canvas.
void registerTextDocumentKind();

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editor/LMAnimatedContent.h"
#include "editor/LMObjectView.h"
#include "platform/base/Json.h"
#include "platform/text/Font.h"
#include "platform/text/ParagraphStyle.h"
#include "text/LMBubbleType.h"
#include "text/LMTextAnimation.h"
#include "text/LMTextObjectViewDelegate.h"

class ArcTextView;
class LMTextObjectView;
class ZZYLabel;

// The text object of the canvas: plain text drawn by two outlined labels (the visible one and the black mask
// of the fill image), a speech bubble around fitted text, or one line of curved text; with fill colour or
// fill image, outline, background plate, shadow, opacity and an entrance animation. Every underscored field
// is written by its users and followed by its update operation. Owned by the canvas; main thread.
class LMTextObjectView : public LMObjectView, public LMAnimatedContent {
public:
    static Ref<LMTextObjectView> create(gfx::Rect frame);
    ~LMTextObjectView() override;

    WeakRef<LMTextObjectViewDelegate> textDelegate;
    WeakRef<LMTextObjectViewFontDelegate> textFontDelegate;
    bool isInitial { true };
    Ref<ui::View> backgroundView;
    Ref<ZZYLabel> lblOutlineText;
    Ref<ui::View> fillContainerView;
    Ref<ui::ImageView> fillImageView;
    Ref<ZZYLabel> lblMaskText;
    Ref<ui::ImageView> bubbleImageView;
    Ref<ArcTextView> curveOutlineTextView;
    Ref<ArcTextView> curveMaskTextView;
    bool isCurveMode { false };
    double curveAngle { 0 };
    std::optional<std::vector<float>> insetsForBubble;
    gfx::Size superViewSize;
    std::optional<gfx::Color> fillColor;
    Ref<gfx::Image> fillImage;
    std::optional<std::string> fillImageUrl;
    double fillImageAngle { 0 };
    double fillImageScale { 1.0 };
    std::optional<std::string> _text;
    bool isTextOrBubble { true };
    LM_BUBBLE_TYPE bubbleType { LM_BUBBLE_TYPE::none };
    std::optional<gfx::Color> _bubbleColor;
    text::TextAlignment textAlignment { text::TextAlignment::Center };
    bool underlineEnabled { false };
    std::optional<gfx::Color> _outlineColor;
    double _outlineWidth { 0 };
    bool _enableBackground { false };
    std::optional<gfx::Color> _textBackgroundColor;
    double _textBackgroundCornerRadius { 0 };
    bool enableShadow { false };
    gfx::Color _shadowColor { gfx::Color::black() };
    double _shadowDistance { 0 };
    double _shadowAngle { M_PI / 4 };
    double _shadowRadius { 3.0 };
    double _shadowOpacity { 0.7 };
    double _letterSpacing { 0 };
    double _lineHeightScale { 1.0 };
    Ref<LMTextAnimation> textAnimation;
    // The data-folder reference the fill image was last stored under, kept while the image is unchanged so
    // that saving again does not store another copy.
    std::optional<std::string> storedFillImagePath;
    Ref<gfx::Image> storedFillImage;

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
    // An animation other than none: the play button shows and the export is a video.
    bool hasTextEffect() const;
    // Both labels take their fitted fonts (mask label first).
    void refitFonts();
    // The labels' fonts before an enlarged export: refitting at the former size need not give them back.
    std::optional<std::pair<text::Font, text::Font>> fontsBeforeExport;
    // The enlarged still export: a text box keeps its handle margin on both sides across.
    double exportMarginWidthFactor() const override { return isTextOrBubble ? 2 : 1; }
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
    void backupShadowDistance(double previous);
    void backupShadowAngle(double previous);
    void backupShadowOpacity(double previous);
    void backupShadowRadius(double previous);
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
};

// "left", "right", "center"; anything else is left.
text::TextAlignment textAlignmentFromName(std::string_view);

// The "Text" kind of the project document: reading, writing and duplicating text objects on the canvas.
void registerTextDocumentKind();

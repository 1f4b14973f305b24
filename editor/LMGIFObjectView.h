#pragma once

#include <optional>
#include <string>

#include "editor/LMAnimatedContent.h"
#include "editor/LMObjectView.h"
#include "platform/base/Hook.h"
#include "platform/base/Json.h"

namespace kit {
class AnimatedImage;
class AnimatedImageView;
}

// The "GIF" kind: a sticker-like canvas object whose content plays an animated GIF, with an optional coloured
// background behind it, its copy and its project record. Moves, resizes, turns, flips and locks like every
// plain object; the canvas plays it and puts it in the animated export. Owned by the canvas as one of its
// objects. Main thread.
class LMGIFObjectView final : public LMObjectView, public LMAnimatedContent {
public:
    // Unselected, handles hidden, no GIF (the image view shown but empty), not on a canvas.
    static Ref<LMGIFObjectView> create(gfx::Rect frame);
    ~LMGIFObjectView() override;

    // Chooses how setGIF resizes: the object to the GIF's aspect (a sticker), or the image view inside it.
    bool isSticker { true };
    Ref<kit::AnimatedImage> gifImage;
    // The project-relative path of the GIF file the last local save wrote or the last load read.
    std::string gifLocalUrl;
    // Where the GIF came from on the web; empty when nowhere.
    std::string gifWebUrl;

    bool enableBackground() const { return _enableBackground; }
    void setEnableBackground(bool);
    std::optional<gfx::Color> objectBackgroundColor() const { return _objectBackgroundColor; }
    void setObjectBackgroundColor(std::optional<gfx::Color>);

    // Installs the GIF (none clears) and plays it; a web address of none leaves none. With resize, a sticker
    // takes the GIF's aspect in its content's longer direction; any other object fits the image view into
    // its content, centred.
    void setGIF(Ref<kit::AnimatedImage>, std::optional<std::string> webUrl, bool resize);
    void clearGIF();
    // A new unselected copy, not on a canvas, with the source's flags, look, GIF and transform.
    Ref<LMGIFObjectView> makeCopy();

    // The record of the project document ("GIF"): the local form stores the GIF in the project folder, the web
    // form names its web address. Empty without a content view.
    base::Json toDictionary(const std::string& projectId, bool storesData);
    // Sets the object up from its record; stored positions and sizes are multiplied by `scale`.
    void load(const std::string& projectId, const base::Json& record, double scale);
    void applyDownloadedGIF(const std::optional<std::string>& data, const std::string& webUrl);

    // LMObjectView.
    void setupContentView() override;
    void applyKindBackupItem(LMBackupItem&) override { }

    // LMAnimatedContent: the GIF plays on the canvas and moves in the animated export.
    bool isAnimatedForExport() const override;
    std::optional<double> exportAnimationLength() const override;
    void stopAnimating() override;
    void resumeAnimating() override;
    void fillExportLayer(ui::Layer& objectLayer, double exportScale) override;

private:
    // The bottom subview of the content view; fills it.
    Ref<kit::AnimatedImageView> imageView;

    explicit LMGIFObjectView(gfx::Rect frame);
    void initWithFrame() override;
    void installGIF(Ref<kit::AnimatedImage>);

    bool _enableBackground { false };
    std::optional<gfx::Color> _objectBackgroundColor;
    // The project and GIF that gifLocalUrl holds: a save of the same GIF into the same project keeps the file.
    std::string m_localUrlProject;
    WeakRef<kit::AnimatedImage> m_localUrlImage;
};

// The "GIF" kind of the project document, registered for the run, and the canvas's GIF maker, installed while
// the registrations live.
class LMDocumentRegistry;
[[nodiscard]] base::HookRegistrations installGifObjectKind(LMDocumentRegistry&);

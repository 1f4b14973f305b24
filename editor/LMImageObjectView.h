#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "editor/LMEffectView.h"
#include "editor/LMShadowValue.h"
#include "platform/base/Json.h"

// The "Sprite" kind: a canvas object showing one still picture (a sticker or graphic, a photo, a drawing, a
// basic shape with a fill). Adds to the effect-bearing base four corner handles around an inset content view,
// an optional coloured background, a hue change run on a worker queue, copying, the undo records of its
// fill, outline, shadow and background, and its project record. Flips, quarter turns and the frame
// dictionary act on the object itself, as for every plain object. Main thread, but for the hue work.
class LMImageObjectView : public LMEffectView {
public:
    // Unselected, handles hidden, no picture, not on a canvas.
    static Ref<LMImageObjectView> create(gfx::Rect frame);
    ~LMImageObjectView() override;

    // Last accepted hue angle, radians.
    double mHueValue { 0 };
    // The source picture of hue changes: the original picture as last set.
    Ref<gfx::Image> mOrgImage;
    // The SVG source of an SVG sticker, kept for the SVG colour screen.
    std::optional<std::string> svgData;

    // A hue render is running; calls arriving meanwhile are dropped.
    bool inProgress() const { return m_hueInProgress->load(); }

    bool enableBackground() const { return _enableBackground; }
    virtual void setEnableBackground(bool);
    std::optional<gfx::Color> objectBackgroundColor() const { return _objectBackgroundColor; }
    virtual void setObjectBackgroundColor(std::optional<gfx::Color>);

    // Rotates the hue of mOrgImage by the angle (radians) on a worker queue; the result is set on the main
    // queue as the new picture.
    virtual void changeHue(double angle);
    // A new unselected copy, not on a canvas, with the source's look, picture and transform.
    virtual Ref<LMImageObjectView> makeCopy();

    // Records pushed after the change, with the earlier value.
    virtual void backupFill(std::optional<gfx::Color> previousColor, Ref<gfx::Image> previousImage,
        std::optional<std::string> previousImageUrl);
    virtual void backupOutlineWidth(double previous);
    virtual void backupShadowValue(LMShadowValue, double previous);
    // Records pushed before the change, with the new value.
    virtual void backupOutlineColor(std::optional<gfx::Color> newColor);
    virtual void backupShadowColor(std::optional<gfx::Color> newColor);
    virtual void backupEnableBackground(bool newValue);
    virtual void backupBackgroundColor(std::optional<gfx::Color> newColor);
    virtual void applyFillBackup(const std::any&);
    virtual void applyOutlineColorBackup(const std::any&);
    virtual void applyShadowColorBackup(const std::any&);
    virtual void applyShadowRadiusBackup(const std::any&);

    // Shadow and outline handlers that also reach the content layer / the outline picture.
    void setShadowColor(gfx::Color);
    void setShadowRadius(double);
    void setOutlineColor(std::optional<gfx::Color>);

    // The project record ("Sprite"). Local: the picture and fill picture are stored as PNG files of the
    // project's data folder and the full look is written; web: a short record referencing the picture.
    // Empty without a content view.
    base::Json toDictionary(const std::string& projectId, bool isLocal);
    // Sets up a freshly made object from a record before the canvas adds it; a web picture arrives later.
    // `scale` is the document's import scale.
    void restore(const std::string& projectId, const base::Json& record, bool isLocal, double scale);

    // LMObjectView: the object itself, not the picture inside it.
    void setupContentView() override;
    void flipHorizontal() override;
    void flipVertical() override;
    void rotateLeft() override;
    void rotateRight() override;
    std::optional<LMAnyDictionary> frameInfo() const override;
    void setFrameInfo(const std::any&) override;
    void applyGraphicBackupItem(LMBackupItem&) override;
    void setImage(Ref<gfx::Image>, std::optional<std::string> webUrl, bool resetFrame) override;

    void layoutSubviews() override;

protected:
    explicit LMImageObjectView(gfx::Rect frame);
    void initWithFrame() override;

private:
    void applyDownloadedImage(std::optional<std::string> data, const std::string& url);

    // The picture the last hue change produced, so setting it does not replace the hue source.
    Ref<gfx::Image> m_lastHueResult;
    // A record's hue waiting for its downloaded picture.
    std::optional<double> m_hueFromRecord;
    bool _enableBackground { false };
    std::optional<gfx::Color> _objectBackgroundColor;
    // Shared with the worker so a finished render can clear it after the object is gone.
    std::shared_ptr<std::atomic<bool>> m_hueInProgress { std::make_shared<std::atomic<bool>>(false) };
};

#pragma once

#include <memory>
#include <optional>

#include "editor/LMEditorResult.h"
#include "editor/LMPhotoEditBaseVC.h"
#include "platform/base/NotificationCenter.h"
#include "platform/gfx/Size.h"

class LMEditMainVC;
class LMTransparencyPatternView;

namespace av {
class Player;
}
namespace kit {
class AnimatedImageView;
class PlayerLayer;
} // namespace kit
namespace ui {
class Button;
class Label;
class PresentationQueue;
} // namespace ui

// The save and share screen: shows one export result and saves it into the photo library as a PNG, a GIF
// (the GIF itself, or one made from a video of at most 20 seconds) or a video, or shares it. Presented by
// the editing screen. Main thread.
class LMSaveVC : public LMPhotoEditBaseVC, public LMEditorResultReceiver {
public:
    static constexpr std::string_view kClassName = "LMSaveVC";
    static constexpr double kMaxDurationForConvertingGIF = 20;

    LMSaveVC();
    ~LMSaveVC() override;

    // The editor that exported the result; Home closes it, and only its saves bring the one-time pop-ups.
    void setMainEditor(WeakRef<LMEditMainVC> editor) { m_mainEditor = std::move(editor); }
    const WeakRef<LMEditMainVC>& mainEditor() const { return m_mainEditor; }
    // What the editor exported, shown and saved or shared here.
    const std::optional<LMEditorResult>& editorResult() const { return m_editorResult; }
    void showEditorResult(const LMEditorResult& result) override { m_editorResult = result; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void setupResultView();
    void updatePlayButton();
    void togglePlayback();
    void handleVideoEnd(const base::Notification&);
    void saveImage();
    void saveGIF();
    void saveVideo();
    void presentShareSheet();
    void showResultBanner(bool shared);
    // Queues the first one-time pop-up not yet shown, after what the screen shows already.
    void showOncePopups();
    // The screen's controls, one per option, and the end-of-playback observer.
    void onBack();
    void onHome();
    void onPlay() { togglePlayback(); }
    void onSaveImage() { saveImage(); }
    void onSaveGIF() { saveGIF(); }
    void onSaveVideo() { saveVideo(); }
    void onShare() { presentShareSheet(); }
    void videoDidFinishPlaying(const base::Notification& notification) { handleVideoEnd(notification); }

private:
    WeakRef<LMEditMainVC> m_mainEditor;
    std::optional<LMEditorResult> m_editorResult;
    Ref<kit::AnimatedImageView> igvEditResult;
    Ref<ui::Button> btnHome;
    Ref<ui::View> viewSaveImage;
    Ref<ui::View> viewSaveGIF;
    Ref<ui::View> viewSaveVideo;
    Ref<ui::View> viewShare;
    Ref<ui::Button> btnPlay;
    Ref<ui::View> viewAlert;
    Ref<ui::Label> lblAlert;
    double layoutAlertViewTop { -60 };
    Ref<kit::PlayerLayer> mVideoPlayerLayer;
    Ref<av::Player> mVideoPlayer;
    bool mVideoReachedAtEnd { false };
    bool isPlaying() const;
    // The result's picture as shown, fitted into the result view: the transparency pattern lies under it.
    void layoutResultBackdrop();
    Ref<ui::ViewController> makeOncePopup();
    std::optional<base::ObserverId> m_endObserver;
    // The result banner and the one-time pop-ups, shown one after another.
    std::unique_ptr<ui::PresentationQueue> m_popups;
    bool m_oncePopupQueued { false };
    // Behind a picture with clear parts, so they read as clear and not as the screen's own dark background.
    Ref<LMTransparencyPatternView> m_resultBackdrop;
    gfx::Size m_shownResultSize;
};

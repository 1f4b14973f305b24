#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "controls/LMSelectPhotoBaseVC.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Timer.h"
#include "platform/kit/ProgressHud.h"
#include "platform/kit/VideoTrimmerView.h"
#include "shell/EditorInputs.h"

namespace av {
class Player;
class PlayerItem;
} // namespace av
namespace ui {
class Button;
}

// Cuts a picked video down to a range: a preview that loops the selection, the trimmer with its handles and
// position bar, and Done, which exports the range to a file of its own in the documents folder and hands
// that to the delegate. Main thread only.
class LMVideoTrimVC final : public controls::LMSelectPhotoBaseVC,
                            public shell::LMVideoTrimInputReceiver,
                            private kit::VideoTrimmerViewDelegate {
public:
    static constexpr std::string_view kClassName = "LMVideoTrimVC";
    static constexpr const char* kFailureTitle = "Cannot trim viedeo now. Try again later!";
    static constexpr double kPlaybackCheckInterval = 0.1;
    static constexpr double kExportProgressInterval = 0.1;
    static constexpr const char* kExportStatus = "Trimming the video…";

    LMVideoTrimVC();
    ~LMVideoTrimVC() override;

    void applyVideoTrimInputs(const shell::LMVideoTrimInputs&) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Whether the preview's playback is being checked against the range's end (while it plays).
    bool isTimerRunningForTesting() const { return m_timerRunning; }

private:
    // Where the next trim goes: a new name each time, so a file handed on is never overwritten.
    static std::filesystem::path makeOutputPath();
    void onPlay();
    void onCancel();
    void onDone();
    void onPlaybackTimeChecker();
    void setupPlayer(const Ref<av::Asset>&);
    void restartTimer();
    void stopTimer();
    void playerItemDidReachEnd();
    void exportRange(av::Time start, av::Time end);
    // Done and Cancel wait while the trim is exported; once it ends, its progress and Cancel go too.
    void setExporting(bool);
    void showFailureAlert();
    void trimmerPositionBarMoving(kit::VideoTrimmerView&, av::Time) override;
    void trimmerDidStopMoving(kit::VideoTrimmerView&, av::Time) override;

    std::optional<base::Url> editVideoURL;
    WeakRef<shell::LMVideoTrimVCDelegate> delegate;
    Ref<ui::Button> btnPlay;
    Ref<ui::Button> btnCancel;
    Ref<ui::Button> btnDone;
    Ref<ui::View> playerView;
    Ref<kit::VideoTrimmerView> trimmerView;
    Ref<av::PlayerItem> mPlayerItem;
    Ref<av::Player> player;
    bool isPlayingMode { false };

    base::Timer m_timer;
    bool m_timerRunning { false };
    // Shows how far the export is while it runs: a long clip takes a while.
    base::Timer m_exportProgressTimer;
    kit::ProgressHud::CancelOffer m_exportCancelOffer;
    std::optional<base::ObserverId> m_endObserver;
};

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "shell/AppEnumerations.h"

class LMEditorView;
namespace av {
class Player;
class PlayerLooper;
}
namespace ui {
class Layer;
}

// The clip under a video or GIF canvas: it loops with its sound in the canvas's video holder (giphyView) under
// the clear imgView. It plays while the canvas is in its playing mode and on screen: the editing screen says
// when it shows and when it is gone or covered (the save screen), and the app's return resumes it only then.
// Owned by the canvas; main thread.
class LMVideoBackground {
public:
    explicit LMVideoBackground(LMEditorView&);
    ~LMVideoBackground();
    LMVideoBackground(const LMVideoBackground&) = delete;
    LMVideoBackground& operator=(const LMVideoBackground&) = delete;

    // The canvas shows a clip (its content exports as a video).
    bool isEditableVideo() const { return m_isEditableVideo; }
    void setEditableVideo(bool editable) { m_isEditableVideo = editable; }

    // Lays the canvas out at the clip's display size and starts the looping player (paused until played).
    void setupVideoBackground();
    // A stored project's base video: its file in the project folder becomes the canvas's clip.
    void loadVideoBackground(const std::string& projectId, const base::Json& entry, shell::LM_EDIT_SOURCE_TYPE);
    // The app became active: plays when in playing mode and on screen.
    void continuePlay();
    // The editing screen came on screen (plays in playing mode) or went off it or under another (pauses; the
    // playing mode stays). A canvas counts as on screen until told otherwise.
    void setOnScreen(bool);
    // The play / pause toggle: the playing mode takes the new state and the clip plays or pauses.
    void setPlaying(bool);
    // Once a save has copied a temporary clip into the project, the canvas reads that copy; the player reads
    // the temporary until the canvas goes, and it is removed then.
    void adoptStoredVideo(const std::string& projectId);
    // The first frame of the clip (preferred transform applied); none on any error.
    Ref<gfx::Image> videoFirstFrame() const;

    const Ref<av::Player>& videoPlayerForTesting() const { return m_videoPlayer; }
    const Ref<av::PlayerLooper>& videoPlayerLooperForTesting() const { return m_videoPlayerLooper; }
    const Ref<ui::Layer>& videoPlayerLayerForTesting() const { return m_videoPlayerLayer; }
    bool videoIsPlayingMode() const { return m_videoIsPlayingMode; }
    void setVideoIsPlayingModeForTesting(bool playing) { m_videoIsPlayingMode = playing; }

private:
    // The canvas owns its video background and outlives it.
    LMEditorView& m_canvas;
    bool m_isEditableVideo { false };
    Ref<av::Player> m_videoPlayer;
    Ref<av::PlayerLooper> m_videoPlayerLooper;
    Ref<ui::Layer> m_videoPlayerLayer;
    bool m_videoIsPlayingMode { false };
    bool m_onScreen { true };
    std::optional<base::ObserverId> m_becomeActiveObserver;
    std::vector<std::filesystem::path> m_doneTemporaries;
};

/*
 * Turns the canvas's video address into a looping player whose layer sits in giphyView, and plays
 * or pauses it by two separate flags. A stored project enters through loadVideoBackground, which
 * sets the address and then runs setupVideoBackground; that builds the player without starting it.
 * The clip is told to play only when the playing mode and the on-screen flag are both set, so each
 * setter records its own flag first and then acts on the pair.
 */
#include "editor/LMVideoBackground.h"

#include "editor/LMEditorView.h"
#include "editor/LMVideoDisplayInfo.h"
#include "platform/av/Asset.h"
#include "platform/av/ImageGenerator.h"
#include "platform/av/Player.h"
#include "platform/av/PlayerItem.h"
#include "platform/av/PlayerLooper.h"
#include "platform/av/Time.h"
#include "platform/kit/PlayerLayer.h"
#include "platform/ui/window/Application.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppData.h"

LMVideoBackground::LMVideoBackground(LMEditorView& canvas)
    : m_canvas(canvas)
{
}

LMVideoBackground::~LMVideoBackground()
{
    if (m_becomeActiveObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*m_becomeActiveObserver);
    if (m_videoPlayer)
        m_videoPlayer->pause();
    // A file that cannot be removed is passed over: the error_code overload does not throw
    // filesystem_error out of the destructor.
    for (const auto& file : m_doneTemporaries) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}

void LMVideoBackground::setupVideoBackground()
{
    m_canvas.giphyView()->setHidden(false);
    if (!m_canvas.inputs().editVideoURL)
        return;
    auto opened = av::Asset::open(*m_canvas.inputs().editVideoURL);
    LMVideoDisplayInfo info;
    Ref<av::PlayerItem> item;
    // A clip that does not open leaves info at its 100 x 100 default and item null: the canvas is
    // still laid out, with a player that has no item and no looper.
    if (opened.hasValue()) {
        info = videoDisplayInfo(*opened.value());
        item = av::PlayerItem::create(opened.value());
    }
    m_canvas.updateCanvasLayout(info.width, info.height);
    m_canvas.imgView()->setBackgroundColor(gfx::Color::clear());
    m_canvas.setupCanvasLayers(m_canvas.imgView()->bounds());

    // On a repeated call the earlier clip's layer would otherwise stay in giphyView beneath the
    // new one.
    if (m_videoPlayerLayer)
        m_videoPlayerLayer->removeFromSuperlayer();
    m_videoPlayerLooper = nullptr;
    m_videoPlayer = av::Player::create(item);
    if (item)
        m_videoPlayerLooper = av::PlayerLooper::create(m_videoPlayer, item);
    // The clip's sound plays at the player's default volume, following the picture.
    m_videoPlayerLayer = kit::PlayerLayer::create(m_videoPlayer);
    m_videoPlayerLayer->setFrame(m_canvas.giphyView()->bounds());
    m_canvas.giphyView()->layer().addSublayer(m_videoPlayerLayer);
    m_videoIsPlayingMode = true;
    // Registered once, however often the clip is replaced. The callback holds the canvas weakly
    // and so does not keep it alive; shared_from_this needs a canvas already owned by a Ref, so
    // this cannot run from the canvas's constructor.
    if (!m_becomeActiveObserver) {
        auto weak = WeakRef<LMEditorView>(std::static_pointer_cast<LMEditorView>(m_canvas.shared_from_this()));
        m_becomeActiveObserver = base::NotificationCenter::defaultCenter().addObserver(
            ui::Application::kDidBecomeActiveNotification, [weak](const base::Notification&) {
                if (auto canvas = weak.lock())
                    canvas->videoBackground().continuePlay();
            });
    }
}

void LMVideoBackground::loadVideoBackground(
    const std::string& projectId, const base::Json& entry, shell::LM_EDIT_SOURCE_TYPE sourceType)
{
    auto* url = base::member(entry, "url");
    if (!url || !base::isString(*url))
        return;
    // Set before the file is looked for, so a canvas whose clip is missing still counts as a
    // video.
    m_isEditableVideo = true;
    auto assetUrl = LMProjectManager::shared().assetURL(projectId, url->get<std::string>());
    // The record's kind is taken even when its file is not there; the clip stays as it was then.
    if (!assetUrl || !assetUrl->isFileUrl()) {
        m_canvas.setEditVideo(sourceType, m_canvas.inputs().editVideoURL);
        return;
    }
    m_canvas.setEditVideo(sourceType, std::filesystem::path(assetUrl->path()));
    setupVideoBackground();
}

void LMVideoBackground::continuePlay()
{
    if (m_videoIsPlayingMode && m_onScreen && m_videoPlayer)
        m_videoPlayer->play();
}

void LMVideoBackground::setOnScreen(bool onScreen)
{
    m_onScreen = onScreen;
    if (onScreen)
        continuePlay();
    else if (m_videoPlayer)
        m_videoPlayer->pause();
}

void LMVideoBackground::setPlaying(bool playing)
{
    // Recorded even without a player or off screen, where a request to play takes the pause
    // branch; setOnScreen(true) picks the mode up later.
    m_videoIsPlayingMode = playing;
    if (!m_videoPlayer)
        return;
    if (playing && m_onScreen)
        m_videoPlayer->play();
    else
        m_videoPlayer->pause();
}

void LMVideoBackground::adoptStoredVideo(const std::string& projectId)
{
    const auto& current = m_canvas.inputs().editVideoURL;
    if (!current || !shell::AppData::isTemporaryVideo(*current))
        return;
    auto stored = LMProjectManager::shared().assetURL(projectId, std::string(LMProjectManager::kBaseVideoFile));
    std::error_code error;
    if (!stored || !stored->isFileUrl() || !std::filesystem::is_regular_file(stored->path(), error))
        return;
    // current is a reference, so the temporary's path is copied out before setEditVideo gives the
    // canvas a new one.
    m_doneTemporaries.push_back(*current);
    m_canvas.setEditVideo(m_canvas.inputs().editSourceType, std::filesystem::path(stored->path()));
}

Ref<gfx::Image> LMVideoBackground::videoFirstFrame() const
{
    if (!m_isEditableVideo || !m_canvas.inputs().editVideoURL)
        return nullptr;
    auto asset = av::Asset::open(*m_canvas.inputs().editVideoURL);
    if (!asset.hasValue())
        return nullptr;
    auto generator = av::ImageGenerator::create(asset.value());
    generator->setAppliesPreferredTrackTransform(true);
    // Zero tolerance on both sides asks for the frame at time zero itself, not one near it.
    generator->setRequestedTimeToleranceBefore(av::Time::zero());
    generator->setRequestedTimeToleranceAfter(av::Time::zero());
    auto frame = generator->copyImage(av::Time::zero());
    return frame.hasValue() ? frame.value() : nullptr;
}

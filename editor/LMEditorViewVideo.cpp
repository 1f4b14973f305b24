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

void LMEditorView::setupVideoBackground()
{
    giphyView->setHidden(false);
    m_inputs.collageModeFlag = false;
    if (!m_inputs.editVideoURL)
        return;
    auto opened = av::Asset::open(*m_inputs.editVideoURL);
    LMVideoDisplayInfo info;
    Ref<av::PlayerItem> item;
    if (opened.hasValue()) {
        info = videoDisplayInfo(*opened.value());
        item = av::PlayerItem::create(opened.value());
    }
    updateCanvasLayout(info.width, info.height);
    imgView->setBackgroundColor(gfx::Color::clear());
    setupCanvasLayers(imgView->bounds());

    if (mVideoPlayerLayer)
        mVideoPlayerLayer->removeFromSuperlayer();
    mVideoPlayerLooper = nullptr;
    mVideoPlayer = av::Player::create(item);
    if (item)
        mVideoPlayerLooper = av::PlayerLooper::create(mVideoPlayer, item);
    // The clip loops without sound: the editor has no audio output.
    mVideoPlayerLayer = kit::PlayerLayer::create(mVideoPlayer);
    mVideoPlayerLayer->setFrame(giphyView->bounds());
    giphyView->layer().addSublayer(mVideoPlayerLayer);
    mVideoIsPlayingMode = true;
    if (!m_becomeActiveObserver) {
        auto weak = WeakRef<LMEditorView>(std::static_pointer_cast<LMEditorView>(shared_from_this()));
        m_becomeActiveObserver = base::NotificationCenter::defaultCenter().addObserver(
            ui::Application::kDidBecomeActiveNotification, [weak](const base::Notification&) {
                if (auto canvas = weak.lock())
                    canvas->continuePlay();
            });
    }
}

void LMEditorView::loadVideoBackground(
    const std::string& projectId, const base::Json& entry, shell::LM_EDIT_SOURCE_TYPE sourceType)
{
    auto* url = base::member(entry, "url");
    if (!url || !base::isString(*url))
        return;
    mIsEditableVideo = true;
    m_inputs.editSourceType = sourceType;
    auto assetUrl = LMProjectManager::shared().assetURL(projectId, url->get<std::string>());
    if (!assetUrl || !assetUrl->isFileUrl())
        return;
    m_inputs.editVideoURL = std::filesystem::path(assetUrl->path());
    setupVideoBackground();
}

void LMEditorView::continuePlay()
{
    if (mVideoIsPlayingMode && mVideoPlayer)
        mVideoPlayer->play();
}

Ref<gfx::Image> LMEditorView::videoFirstFrame()
{
    if (!mIsEditableVideo || !m_inputs.editVideoURL)
        return nullptr;
    auto asset = av::Asset::open(*m_inputs.editVideoURL);
    if (!asset.hasValue())
        return nullptr;
    auto generator = av::ImageGenerator::create(asset.value());
    generator->setAppliesPreferredTrackTransform(true);
    generator->setRequestedTimeToleranceBefore(av::Time::zero());
    generator->setRequestedTimeToleranceAfter(av::Time::zero());
    auto frame = generator->copyImage(av::Time::zero());
    return frame.hasValue() ? frame.value() : nullptr;
}

void registerVideoBackground(LMDocumentRegistry& registry)
{
    registry.stageHooks.setupVideoBackground = [](LMEditorView& canvas) { canvas.setupVideoBackground(); };
    registry.stageHooks.loadProjectVideo
        = [](LMEditorView& canvas, const std::string& projectId, const std::string& key, const base::Json& record) {
              canvas.loadVideoBackground(projectId, record,
                  key == "gif" ? shell::LM_EDIT_SOURCE_TYPE::_GIF : shell::LM_EDIT_SOURCE_TYPE::_VIDEO);
          };
}

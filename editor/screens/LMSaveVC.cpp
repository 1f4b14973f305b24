/*
 * Shows one exported image, GIF or video and lets the user save or share it. The result has to be
 * set before the view loads, because setupResultView reads it from viewDidLoad, picks the controls
 * to offer and builds a player for a video. A save prepares its bytes or file, asks LMPhotos for
 * access, passes the answer to the matching save method and shows a banner on success. Banners and
 * one-time pop-ups share one queue, so they appear in turn. Callbacks of saves and sharing mostly
 * hold the screen weakly, so it can close while they are pending.
 */
#include "editor/screens/LMSaveVC.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "editor/LMProgressHUD.h"
#include "editor/LMTransparencyPattern.h"
#include "editor/screens/LMEditMainVC.h"
#include "editor/screens/LMPhotos.h"
#include "platform/av/Asset.h"
#include "platform/av/Player.h"
#include "platform/av/PlayerItem.h"
#include "platform/base/Log.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/AnimatedImage.h"
#include "platform/kit/AnimatedImageView.h"
#include "platform/kit/PlayerLayer.h"
#include "platform/kit/VideoToGif.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/PopoverPresentationController.h"
#include "platform/ui/screens/PresentationQueue.h"
#include "platform/ui/screens/ShareSheet.h"
#include "platform/ui/window/Screen.h"
#include "shell/AppData.h"
#include "shell/NotificationNames.h"

namespace {

// Matches the starting layoutAlertViewTop of -60: a banner 60 high at top -60 ends exactly at the
// screen's upper edge, out of sight.
constexpr double kBannerHeight = 60;

// Builds one option as a container with a button filling it. The container is what gets hidden and
// moved later, so the button sits at 0, 0 inside it and follows.
Ref<ui::View> optionView(const char* identifier, const char* buttonIdentifier, const char* title, gfx::Rect frame,
    std::function<void()> action)
{
    auto container = ui::View::create(frame);
    container->setAccessibilityIdentifier(identifier);
    auto button = ui::Button::create(ui::ButtonType::System, { 0, 0, frame.size.width, frame.size.height });
    button->setAccessibilityIdentifier(buttonIdentifier);
    button->setTitle(std::string(title));
    button->setTitleColor(ui::DynamicColor(gfx::Color::white()));
    button->setBackgroundColor(gfx::Color { 0.2, 0.21, 0.23, 1 });
    button->layer().setCornerRadius(10);
    button->addAction([action](ui::Control&) { action(); }, ui::ControlEvent::TouchUpInside);
    container->addSubview(button);
    return container;
}

// Returns nullopt when the file can't be opened or read; an empty file gives an empty string
// instead. Binary mode keeps the bytes free of newline translation.
std::optional<std::string> readWholeFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (!file.good() && !file.eof())
        return std::nullopt;
    return bytes.str();
}

} // namespace

LMSaveVC::LMSaveVC()
    : m_popups(std::make_unique<ui::PresentationQueue>())
{
}

LMSaveVC::~LMSaveVC()
{
    // The observer's handler captures this as a plain pointer, so it has to be removed before the
    // screen goes away.
    if (m_endObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*m_endObserver);
    if (mVideoPlayer)
        mVideoPlayer->pause();
    mVideoPlayerLayer = nullptr;
}

void LMSaveVC::loadView()
{
    auto bounds = ui::Screen::main().bounds();
    double width = bounds.size.width;
    auto root = ui::View::create(bounds);
    root->setBackgroundColor(gfx::Color { 22 / 255.0, 23 / 255.0, 25 / 255.0, 1 });
    auto back = ui::Button::create(ui::ButtonType::System, { 6, 6, 70, 40 });
    back->setAccessibilityIdentifier("btnBack");
    back->setTitle(std::string("‹ Back"));
    back->setTitleColor(ui::DynamicColor(gfx::Color::white()));
    back->addAction([this](ui::Control&) { onBack(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(back);
    btnHome = ui::Button::create(ui::ButtonType::System, { width - 76, 6, 70, 40 });
    btnHome->setAccessibilityIdentifier("btnHome");
    btnHome->setTitle(std::string("Home"));
    btnHome->setTitleColor(ui::DynamicColor(gfx::Color::white()));
    btnHome->addAction([this](ui::Control&) { onHome(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(btnHome);

    // The fixed offsets stack the areas. On a 390 by 844 screen the result is 350 by 514 and ends
    // at 574, the play button starts at 582 and the options at 634.
    gfx::Rect resultFrame { 20, 60, width - 40, bounds.size.height - 330 };
    m_resultBackdrop = base::makeRef<LMTransparencyPatternView>(resultFrame);
    m_resultBackdrop->setAccessibilityIdentifier("viewResultTransparency");
    m_resultBackdrop->setUserInteractionEnabled(false);
    // Added before igvEditResult so that it lies beneath the picture.
    root->addSubview(m_resultBackdrop);
    igvEditResult = kit::AnimatedImageView::create(resultFrame);
    igvEditResult->setAccessibilityIdentifier("igvEditResult");
    root->addSubview(igvEditResult);
    btnPlay = ui::Button::create(ui::ButtonType::System, { width / 2 - 30, bounds.size.height - 262, 60, 40 });
    btnPlay->setAccessibilityIdentifier("btnPlay");
    btnPlay->setTitle(std::string("▶"));
    // The selected state carries the pause sign; updatePlayButton switches between the two titles
    // by selecting the button.
    btnPlay->setTitle(std::string("❚❚"), ui::ControlState::Selected);
    btnPlay->setTitleColor(ui::DynamicColor(gfx::Color::white()));
    btnPlay->addAction([this](ui::Control&) { onPlay(); }, ui::ControlEvent::TouchUpInside);
    root->addSubview(btnPlay);

    double y = bounds.size.height - 210;
    // The 50 is two side margins of 20 and a gap of 10. A width of 390 gives options 170 wide, the
    // second column starting at 200. viewDidLayoutSubviews repeats this sum, so change both
    // together.
    double optionWidth = (width - 50) / 2;
    viewSaveImage = optionView(
        "viewSaveImage", "btnSaveImage", "Save Image", { 20, y, optionWidth, 50 }, [this] { onSaveImage(); });
    viewSaveGIF = optionView(
        "viewSaveGIF", "btnSaveGIF", "Save GIF", { 30 + optionWidth, y, optionWidth, 50 }, [this] { onSaveGIF(); });
    viewSaveVideo = optionView(
        "viewSaveVideo", "btnSaveVideo", "Save Video", { 20, y + 60, optionWidth, 50 }, [this] { onSaveVideo(); });
    viewShare = optionView(
        "viewShare", "btnShare", "Share", { 30 + optionWidth, y + 60, optionWidth, 50 }, [this] { onShare(); });
    for (auto& option : { viewSaveImage, viewSaveGIF, viewSaveVideo, viewShare })
        root->addSubview(option);

    // Starts above the upper edge and is added last, so it covers the other controls when
    // showResultBanner moves it down.
    viewAlert = ui::View::create({ 0, layoutAlertViewTop, width, kBannerHeight });
    viewAlert->setAccessibilityIdentifier("viewAlert");
    viewAlert->setBackgroundColor(gfx::Color { 0.02, 0.85, 0.87, 1 });
    lblAlert = ui::Label::create({ 0, 10, width, 40 });
    lblAlert->setAccessibilityIdentifier("lblAlert");
    lblAlert->setTextAlignment(text::TextAlignment::Center);
    lblAlert->setFont(text::Font::boldSystemFont(17));
    viewAlert->addSubview(lblAlert);
    root->addSubview(viewAlert);
    setView(root);
}

void LMSaveVC::viewDidLoad()
{
    LMPhotoEditBaseVC::viewDidLoad();
    setupResultView();
}

// Clears the view and hides every save option first, then turns on what the result's type allows.
// Share is never hidden here. With no result, the cleared state is what remains.
void LMSaveVC::setupResultView()
{
    btnPlay->setHidden(true);
    igvEditResult->setContentMode(ui::ContentMode::ScaleAspectFit);
    igvEditResult->setImage(nullptr);
    igvEditResult->setBackgroundColor(gfx::Color::clear());
    viewSaveImage->setHidden(true);
    viewSaveGIF->setHidden(true);
    viewSaveVideo->setHidden(true);
    m_resultBackdrop->setSeeThrough(false);
    m_shownResultSize = {};
    if (!m_editorResult)
        return;
    // A still picture or a GIF with clear pixels shows the transparency pattern through them.
    auto showsThrough = [this](const Ref<gfx::Image>& picture) {
        if (!picture)
            return;
        // Stored before the layout call, because layoutResultBackdrop fits the pattern to this
        // size.
        m_shownResultSize = picture->size();
        // An alpha channel alone isn't enough: a picture that has one but is opaque all over shows
        // no pattern.
        m_resultBackdrop->setSeeThrough(picture->hasAlpha() && !picture->opaqueAllOver());
        layoutResultBackdrop();
    };
    switch (m_editorResult->type) {
    case LMEditorResultType::image:
        igvEditResult->setImage(m_editorResult->image);
        showsThrough(m_editorResult->image);
        viewSaveImage->setHidden(false);
        break;
    case LMEditorResultType::gif:
        if (m_editorResult->data) {
            auto& data = *m_editorResult->data;
            auto animated = kit::AnimatedImage::create(
                std::span(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()));
            // Bytes that don't decode leave the picture empty, yet Save GIF is still offered,
            // since saving writes the original bytes and not the decoded frames.
            if (animated.hasValue()) {
                igvEditResult->setAnimatedImage(animated.value());
                showsThrough(animated.value()->posterImage());
            }
            viewSaveGIF->setHidden(false);
        }
        break;
    case LMEditorResultType::video:
        if (m_editorResult->contentURL) {
            btnPlay->setHidden(false);
            auto asset = av::Asset::open(*m_editorResult->contentURL);
            // When the asset can't be opened, the item is made straight from the URL. The duration
            // then counts as 0, so Save GIF stays hidden while Save Video is still offered.
            Ref<av::PlayerItem> item = asset.hasValue() ? av::PlayerItem::create(asset.value())
                                                        : av::PlayerItem::create(*m_editorResult->contentURL);
            mVideoPlayer = av::Player::create(item);
            mVideoPlayer->setActionAtItemEnd(av::Player::ActionAtItemEnd::Pause);
            mVideoPlayerLayer = kit::PlayerLayer::create(mVideoPlayer);
            mVideoPlayerLayer->setFrame(static_cast<ui::View&>(*igvEditResult).frame());
            view().layer().addSublayer(mVideoPlayerLayer);
            double duration = asset.hasValue() ? asset.value()->duration().seconds() : 0;
            // The limit is inclusive: a video of 20 seconds can become a GIF, one of 20.5 can't,
            // and an unknown length of 0 can't either.
            if (duration > 0 && duration <= kMaxDurationForConvertingGIF)
                viewSaveGIF->setHidden(false);
            viewSaveVideo->setHidden(false);
            // The subscription names no item, so the handler itself checks whether the
            // notification belongs to this screen's player.
            m_endObserver
                = base::NotificationCenter::defaultCenter().addObserver(av::kPlayerItemDidPlayToEndTimeNotification,
                    [this](const base::Notification& notification) { videoDidFinishPlaying(notification); });
        }
        break;
    }
}

void LMSaveVC::viewWillAppear(bool animated)
{
    LMPhotoEditBaseVC::viewWillAppear(animated);
    // A video starts by itself when the screen appears; the button is refreshed afterwards so that
    // it reads the player's new rate.
    if (mVideoPlayer)
        mVideoPlayer->play();
    updatePlayButton();
}

void LMSaveVC::viewWillDisappear(bool animated)
{
    LMPhotoEditBaseVC::viewWillDisappear(animated);
    if (mVideoPlayer)
        mVideoPlayer->pause();
    updatePlayButton();
}

void LMSaveVC::viewDidLayoutSubviews()
{
    LMPhotoEditBaseVC::viewDidLayoutSubviews();
    // The offered options fill the rows in order, two to a row, so a hidden one leaves no gap.
    auto bounds = view().bounds();
    double optionWidth = (bounds.size.width - 50) / 2;
    double top = bounds.size.height - 210;
    // Counts only visible options. For a long video, Save Video takes slot 0 and Share slot 1,
    // side by side; with Save GIF also offered, Share moves to slot 2, the left of the second row.
    int slot = 0;
    for (auto& option : { viewSaveImage, viewSaveGIF, viewSaveVideo, viewShare }) {
        if (option->isHidden())
            continue;
        option->setFrame({ 20 + (slot % 2) * (optionWidth + 10), top + (slot / 2) * 60, optionWidth, 50 });
        ++slot;
    }
    // The player layer is not a subview, so it has to be given the result view's frame by hand at
    // each layout.
    if (mVideoPlayerLayer)
        mVideoPlayerLayer->setFrame(static_cast<ui::View&>(*igvEditResult).frame());
    layoutResultBackdrop();
}

// Fits the pattern to the picture the way ScaleAspectFit does, so that it doesn't stick out past
// the picture's edges.
void LMSaveVC::layoutResultBackdrop()
{
    gfx::Rect area = static_cast<ui::View&>(*igvEditResult).frame();
    gfx::Size picture = m_shownResultSize;
    // Without a picture, as with a video, the pattern shrinks to nothing in the middle. This also
    // keeps zero sizes out of the divisions below.
    if (!(picture.width > 0 && picture.height > 0)) {
        m_resultBackdrop->setFrame({ area.midX(), area.midY(), 0, 0 });
        return;
    }
    // The smaller ratio makes both sides fit. A 1000 by 1000 picture in a 350 by 514 area gets
    // min(0.35, 0.514), so the pattern is 350 by 350, centred with 82 free above and below.
    double scale = std::min(area.width() / picture.width, area.height() / picture.height);
    gfx::Size fitted { picture.width * scale, picture.height * scale };
    m_resultBackdrop->setFrame(
        { area.midX() - fitted.width / 2, area.midY() - fitted.height / 2, fitted.width, fitted.height });
}

bool LMSaveVC::isPlaying() const
{
    // Playback is read from the player's rate and not kept in a flag, so the button can't drift
    // from the player. No player counts as not playing.
    return mVideoPlayer && mVideoPlayer->rate() != 0;
}

void LMSaveVC::updatePlayButton()
{
    btnPlay->setSelected(isPlaying());
}

void LMSaveVC::togglePlayback()
{
    if (!mVideoPlayerLayer || !mVideoPlayer)
        return;
    if (isPlaying()) {
        mVideoPlayer->pause();
    } else {
        // A video that ran to its end has to go back to the start before it can play again. The
        // flag is cleared here so that a later pause and play resumes where it stopped.
        if (mVideoReachedAtEnd) {
            mVideoPlayer->seek(av::Time::zero());
            mVideoReachedAtEnd = false;
        }
        mVideoPlayer->play();
    }
    updatePlayButton();
}

void LMSaveVC::handleVideoEnd(const base::Notification& notification)
{
    // The pointer form of any_cast gives null instead of throwing when the notification holds
    // something else. Another player's item doesn't match and is ignored; a notification without
    // an item counts only when there is no current item.
    auto* item = std::any_cast<Ref<av::PlayerItem>>(&notification.object);
    auto current = mVideoPlayer ? mVideoPlayer->currentItem() : nullptr;
    if ((item && *item == current) || (!item && !current)) {
        mVideoReachedAtEnd = true;
        updatePlayButton();
    }
}

// Encodes the picture as PNG before asking for access, so the callbacks carry finished bytes and
// don't need the screen or the image. A failed encode ends here, with no access request and no
// banner.
void LMSaveVC::saveImage()
{
    if (!m_editorResult || m_editorResult->type != LMEditorResultType::image || !m_editorResult->image)
        return;
    auto png = gfx::encodePng(*m_editorResult->image);
    if (!png.hasValue())
        return;
    std::string data(png.value().begin(), png.value().end());
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMSaveVC>(shared_from_this()));
    LMPhotos::shared().requestAddAccess(this, [weakSelf, data](bool granted) {
        // The refusal is passed on too: saveImageData turns it into a false completion, which
        // shows no banner.
        LMPhotos::shared().saveImageData(granted, data, [weakSelf](bool success) {
            if (auto self = weakSelf.lock(); self && success)
                self->showResultBanner(false);
        });
    });
}

// Has two paths: a GIF result is saved byte for byte, while a video is first converted into a
// temporary GIF file, read back and then saved. Only the video path shows the progress display, so
// each way out of it after that point has to dismiss it.
void LMSaveVC::saveGIF()
{
    if (!m_editorResult)
        return;
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMSaveVC>(shared_from_this()));
    if (m_editorResult->type == LMEditorResultType::gif && m_editorResult->data) {
        auto data = std::string(m_editorResult->data->begin(), m_editorResult->data->end());
        LMPhotos::shared().requestAddAccess(this, [weakSelf, data](bool granted) {
            LMPhotos::shared().saveGIFData(granted, data, [weakSelf](bool success) {
                if (auto self = weakSelf.lock(); self && success)
                    self->showResultBanner(false);
            });
        });
        return;
    }
    if (m_editorResult->type != LMEditorResultType::video || !m_editorResult->contentURL)
        return;
    LMProgressHUD::show(std::string("Saving..."));
    kit::VideoToGif::Request request;
    request.sourceUrl = *m_editorResult->contentURL;
    request.scalePreset = kit::VideoToGif::ScalePreset::Original;
    request.loopCount = 0;
    // Held strongly during the conversion, because the screen is needed afterwards to present a
    // permission alert.
    auto self = std::static_pointer_cast<LMSaveVC>(shared_from_this());
    kit::VideoToGif::createGif(request, [self](base::Expected<std::filesystem::path> made) {
        if (!made.hasValue()) {
            LMProgressHUD::dismiss();
            return;
        }
        auto gifPath = made.value();
        auto bytes = readWholeFile(gifPath);
        // The GIF is a temporary file of ours: once its bytes are read it has no further use.
        std::error_code ignored;
        // The error_code form doesn't throw, so a file that can't be removed doesn't stop the
        // save.
        std::filesystem::remove(gifPath, ignored);
        if (!bytes) {
            LMProgressHUD::dismiss();
            return;
        }
        // From here a weak hold is enough: requestAddAccess keeps the presenter alive until the
        // answer, and the save itself works on its own copy of the bytes.
        std::weak_ptr<LMSaveVC> weak = self;
        LMPhotos::shared().requestAddAccess(self.get(), [weak, data = std::move(*bytes)](bool granted) {
            LMPhotos::shared().saveGIFData(granted, data, [weak](bool success) {
                // Dismissed before the screen and the outcome are checked, so the display goes
                // away on refusal, on failure and when the screen is gone.
                LMProgressHUD::dismiss();
                if (auto screen = weak.lock(); screen && success)
                    screen->showResultBanner(false);
            });
        });
    });
}

// Hands the exported file's path to the library without reading or converting it, so the file has
// to stay in place until the save completes.
void LMSaveVC::saveVideo()
{
    if (!m_editorResult || m_editorResult->type != LMEditorResultType::video || !m_editorResult->contentURL)
        return;
    LMProgressHUD::show(std::string("Saving..."));
    auto file = *m_editorResult->contentURL;
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMSaveVC>(shared_from_this()));
    LMPhotos::shared().requestAddAccess(this, [weakSelf, file](bool granted) {
        LMPhotos::shared().saveVideo(granted, file, [weakSelf](bool success) {
            // Runs for a refusal as well, since saveVideo then completes with false.
            LMProgressHUD::dismiss();
            if (auto self = weakSelf.lock(); self && success)
                self->showResultBanner(false);
        });
    });
}

// Shares at most one item, chosen by the result's type. A result whose matching content is missing
// leaves the list empty, and no sheet opens.
void LMSaveVC::presentShareSheet()
{
    if (!m_editorResult)
        return;
    std::vector<ui::ShareItem> items;
    auto& result = *m_editorResult;
    if (result.type == LMEditorResultType::video && result.contentURL) {
        items.push_back(ui::ShareItem::fileAt(*result.contentURL));
    } else if (result.type == LMEditorResultType::gif && result.data) {
        // The sheet shares files; the GIF bytes go into a temporary file under a GIF name.
        auto path = std::filesystem::temp_directory_path() / "Vantor.gif";
        // The stream is a temporary, closed at the end of this statement, so the bytes are written
        // out before the sheet is given the path. The name is fixed, so the next share replaces
        // the file.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(result.data->data()), std::streamsize(result.data->size()));
        items.push_back(ui::ShareItem::fileAt(path));
    } else if (result.type == LMEditorResultType::image && result.image) {
        items.push_back(ui::ShareItem::imageNamed(result.image, "Vantor"));
    }
    if (items.empty())
        return;
    auto sheet = ui::ShareSheet::create(std::move(items));
    // Where the sheet comes with a popover, it is anchored to the Share option.
    if (auto* popover = sheet->popoverPresentationController())
        popover->setSourceView(viewShare);
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMSaveVC>(shared_from_this()));
    sheet->setCompletion([weakSelf](bool completed) {
        // A sheet closed without sharing reports false and brings no banner.
        if (auto self = weakSelf.lock(); self && completed)
            self->showResultBanner(true);
    });
    present(sheet, true);
}

// Queues a banner that moves down to top 0 and back to -60. Its turn ends only when finish is
// called, so every path, including those where the screen is gone, has to call it or the entries
// behind it would keep waiting.
void LMSaveVC::showResultBanner(bool shared)
{
    // The banner and the pop-up after it are shown in turn: the pop-up would cover the banner.
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMSaveVC>(shared_from_this()));
    m_popups->enqueue([weakSelf, shared](ui::PresentationQueue::Finish finish) {
        auto self = weakSelf.lock();
        if (!self) {
            finish();
            return;
        }
        self->lblAlert->setText(shared ? "😎 Shared!" : "😎 Saved to device!");
        self->layoutAlertViewTop = 0;
        ui::View::animate(
            0.15,
            [&self] {
                self->viewAlert->setFrame({ { 0, 0 }, self->viewAlert->bounds().size });
            },
            [weakSelf, finish](bool) {
                // The screen is looked up again at each stage, so the animation doesn't keep a
                // closed screen alive.
                auto screen = weakSelf.lock();
                if (!screen) {
                    finish();
                    return;
                }
                screen->layoutAlertViewTop = -kBannerHeight;
                ui::View::animate(
                    0.15, 2.5, ui::ViewAnimationCurve::EaseInOut,
                    [weakSelf] {
                        if (auto shown = weakSelf.lock())
                            shown->viewAlert->setFrame({ { 0, -kBannerHeight }, shown->viewAlert->bounds().size });
                    },
                    [finish](bool) { finish(); });
            });
    });
    // Queued after the banner, so a pop-up follows it. Sharing brings the banner alone.
    if (!shared)
        showOncePopups();
}

void LMSaveVC::showOncePopups()
{
    // Two saves in a row bring one pop-up, which is chosen when its turn comes.
    if (m_oncePopupQueued)
        return;
    m_oncePopupQueued = true;
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<LMSaveVC>(shared_from_this()));
    m_popups->enqueuePresentation(
        weakSelf,
        [weakSelf]() -> Ref<ui::ViewController> {
            auto self = weakSelf.lock();
            if (!self)
                return nullptr;
            // Cleared when the turn comes and not when the pop-up closes, so a save made after
            // this point can queue the next one.
            self->m_oncePopupQueued = false;
            return self->makeOncePopup();
        },
        true);
}

// Picks the first pop-up whose flag is still false, in the order feedback, share, rate. With the
// feedback flag set and the others not, it returns LMShareAppPopupVC. Returns null when the editor
// is gone or all three flags are set.
Ref<ui::ViewController> LMSaveVC::makeOncePopup()
{
    if (!m_mainEditor.lock())
        return nullptr;
    // The flags live where the pop-ups set them: the standard defaults.
    auto store = base::UserDefaults::standard();
    for (auto [key, screen] : { std::pair { "AppIsShowedFeedbackPopup", "LMFeedbackVC" },
             std::pair { "AppIsShowedShareAppPopup", "LMShareAppPopupVC" },
             std::pair { "AppIsShowedRateAppPopup", "LMRateAppPopupVC" } }) {
        // The flag is only read here, so building a pop-up does not by itself mark it as shown.
        if (store->boolValue(key))
            continue;
        auto storyboard = ui::Storyboard::named(kStoryboardName);
        auto popup = storyboard ? storyboard->instantiate<ui::ViewController>(screen) : nullptr;
        // A screen that can't be made ends the search; the later pop-ups are not tried in its
        // place.
        if (!popup) {
            base::log("LMSaveVC: the pop-up ", screen, " is not registered; nothing was shown");
            return nullptr;
        }
        // Feedback slides up over the current context; the other two fade in over the full screen.
        bool feedback = std::string_view(screen) == "LMFeedbackVC";
        popup->setModalPresentationStyle(
            feedback ? ui::ModalPresentationStyle::OverCurrentContext : ui::ModalPresentationStyle::OverFullScreen);
        popup->setModalTransitionStyle(
            feedback ? ui::ModalTransitionStyle::CoverVertical : ui::ModalTransitionStyle::CrossDissolve);
        return popup;
    }
    return nullptr;
}

void LMSaveVC::onBack()
{
    dismiss(true);
}

void LMSaveVC::onHome()
{
    auto self = std::static_pointer_cast<LMSaveVC>(shared_from_this());
    // The strong hold keeps m_mainEditor readable once the screen is dismissed. The editor is
    // closed only after that, and if it no longer exists, a notification asks for the home screen
    // instead.
    dismiss(false, [self] {
        if (auto editor = self->m_mainEditor.lock())
            editor->closeEditor(false);
        else
            base::NotificationCenter::defaultCenter().post(shell::gotoHomeScreenNotification);
    });
}

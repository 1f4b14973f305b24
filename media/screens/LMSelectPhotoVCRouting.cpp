// Where the chooser's picks go: the image wizard, the trim screen, the delegate or the editor openers.

#include "media/screens/LMSelectPhotoVC.h"
#include "shell/AppUtils.h"

#include "platform/base/Log.h"
#include "platform/gfx/Image.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"

namespace {

// Gives null when the storyboard is missing. Callers pass the result straight to a dynamic_cast,
// which turns null into null, so they test just once.
Ref<ui::ViewController> selectPhotoScene(std::string_view identifier)
{
    auto storyboard = ui::Storyboard::named(controls::LMSelectPhotoBaseVC::kStoryboardName);
    return storyboard ? storyboard->instantiateViewController(identifier) : nullptr;
}

} // namespace

void LMSelectPhotoVC::onBack()
{
    close();
}

// The opener's multiSelectionCount goes on unchanged as the picker's selection limit. One still
// comes back through imagePickerDidPickImage, several through imagePickerDidPickImages.
void LMSelectPhotoVC::onYourPhotos()
{
    imagePicker->presentPhotoPicker(*this, multiSelectionCount, returnsStaticImageOnly, weakSelf());
}

void LMSelectPhotoVC::onYourVideos()
{
    // The video picker takes no delegate argument, and the picker is shared by default. Without
    // this line the video would go to whichever screen used it last.
    imagePicker->mDelegate = weakSelf();
    imagePicker->presentVideoPicker(*this);
}

// A recording comes back with skipTrim true and so goes straight to deliverVideo; a still takes
// the same way as one from the library.
void LMSelectPhotoVC::onCamera()
{
    imagePicker->presentCamera(*this, isEnableVideo, weakSelf());
}

void LMSelectPhotoVC::onMagicAI()
{
    auto storyboard = ui::Storyboard::named("MagicAI");
    auto screen = storyboard ? storyboard->instantiateViewController("LMAICreateVC") : nullptr;
    if (!screen) {
        base::log("LMSelectPhotoVC: AI creation (LMAICreateVC) is not registered");
        return;
    }
    // A screen that takes no inputs is still pushed, just without them. isEnableCropCutout is
    // passed because the AI screen runs the wizard itself, which is why its picture returns
    // through didCreateAIImage and not didPickImage.
    if (auto* receiver = dynamic_cast<shell::LMAICreateInputReceiver*>(screen.get())) {
        shell::LMAICreateInputs inputs;
        inputs.isFromStartPage = isFromStartPage;
        inputs.isEnableCropCutout = isEnableCropCutout;
        inputs.delegate = std::dynamic_pointer_cast<shell::LMAIResultDelegate>(shared_from_this());
        receiver->applyAICreateInputs(inputs);
    }
    if (auto* navigation = navigationController())
        navigation->pushViewController(screen, true);
}

void LMSelectPhotoVC::didCreateAIImage(const Ref<gfx::Image>& image)
{
    // The AI screen has already taken it through the wizard where crop and cut-out are on.
    if (image)
        handOnImage(image, std::nullopt, false);
}

// The common entry for single pictures from the rows, the library and the camera. With crop and
// cut-out on, the path is wizard, imageWizardDidFinish, handOnImage; with them off, or with no
// wizard registered, handOnImage is called directly.
void LMSelectPhotoVC::didPickImage(const Ref<gfx::Image>& picked, const std::optional<std::string>& url)
{
    if (!picked)
        return;
    // Later steps get an upright picture and need not look at its orientation. If the redraw fails
    // the pick is dropped and the chooser stays open.
    auto image = picked->orientation() == gfx::ImageOrientation::Up ? picked : picked->redrawnUpright();
    if (!image)
        return;
    if (isEnableCropCutout) {
        // The wizard (keep, crop, cut-out, shape) where it is part of the app; without it the picture goes on
        // as picked.
        auto wizard = selectPhotoScene("LMImageWizardVC");
        if (auto* receiver = dynamic_cast<shell::LMImageWizardInputReceiver*>(wizard.get())) {
            shell::LMImageWizardInputs inputs;
            inputs.editMode = editMode;
            inputs.isFromStartPage = isFromStartPage;
            inputs.image = image;
            inputs.imageUrl = url;
            inputs.delegate = weakSelf();
            receiver->applyImageWizardInputs(inputs);
            if (auto* navigation = navigationController())
                navigation->pushViewController(wizard, true);
            // From here the wizard has the picture. Falling through would hand it on twice, once
            // now and once when the wizard finishes.
            return;
        }
    }
    handOnImage(image, url, false);
}

void LMSelectPhotoVC::imageWizardDidFinish(
    ui::ViewController&, const Ref<gfx::Image>& image, const std::optional<std::string>& url)
{
    handOnImage(image, url, false);
}

// Opened from another screen, the chooser gives the picture to its delegate and closes, even if
// the delegate has gone; asCutout plays no part there. From the start page it opens an editor and
// does not close itself.
void LMSelectPhotoVC::handOnImage(const Ref<gfx::Image>& image, const std::optional<std::string>& url, bool asCutout)
{
    if (!isFromStartPage) {
        if (auto receiver = delegate.lock())
            receiver->selectPhotoControllerDidChooseImage(*this, image, url);
        close();
        return;
    }
    auto& app = shell::AppData::shared();
    auto* navigation = navigationController();
    // The order decides. The icon target wins over the edit mode, and meme mode wins over
    // asCutout, so a saved cut-out picked in meme mode opens the meme style list and not the
    // cut-out editor.
    if (shell::rawValue(app.appTarget) == "icon")
        app.openBlankAppIconProject(image, url, navigation);
    else if (editMode == shell::LM_MODE::_MEME)
        app.openMemeStyleList(image, url, navigation);
    else if (asCutout)
        app.openCutoutEditor(image, navigation);
    else
        app.openEditorWithImage(image, url, editMode, navigation);
}

void LMSelectPhotoVC::didPickGIF(const std::string& data, const std::optional<base::Url>& url)
{
    if (!isFromStartPage) {
        if (auto receiver = delegate.lock())
            receiver->selectPhotoControllerDidChooseGIF(*this, data, url);
        close();
        return;
    }
    // A GIF without an address is passed as an empty string together with its data. The edit mode
    // is not consulted here, unlike for pictures and videos.
    shell::AppData::shared().openGraphicEditor(
        url ? url->absoluteString() : std::string(), false, data, navigationController());
}

void LMSelectPhotoVC::didPickVideo(const base::Url& file, bool ready)
{
    if (ready)
        deliverVideo(file);
    else
        presentTrimScreen(file);
}

// Several pictures skip the wizard and have no editor of their own: the delegate gets them in
// either case, and from the start page the chooser stays open.
void LMSelectPhotoVC::didPickImages(const std::vector<Ref<gfx::Image>>& images)
{
    if (auto receiver = delegate.lock())
        receiver->selectPhotoControllerDidChooseMultiImages(*this, images);
    if (!isFromStartPage)
        close();
}

void LMSelectPhotoVC::presentTrimScreen(const base::Url& url)
{
    auto trim = selectPhotoScene("LMVideoTrimVC");
    auto* receiver = dynamic_cast<shell::LMVideoTrimInputReceiver*>(trim.get());
    // Null when the trim screen is absent or takes no inputs. The video is then delivered uncut,
    // so the pick is not lost.
    if (!receiver) {
        base::log("LMSelectPhotoVC: the trim screen (LMVideoTrimVC) is not registered; the video goes on whole");
        deliverVideo(url);
        return;
    }
    receiver->applyVideoTrimInputs({ url, weakSelf() });
    // Presented over the stack, not pushed onto it, which is why close dismisses from the
    // presenter underneath.
    present(trim, true);
}

void LMSelectPhotoVC::didFinishTrimmingVideo(const base::Url& url)
{
    deliverVideo(url);
}

void LMSelectPhotoVC::openEditorWithVideo(const base::Url& url, shell::LM_EDIT_SOURCE_TYPE source)
{
    auto& app = shell::AppData::shared();
    if (editMode == shell::LM_MODE::_MEME)
        app.openMemeStyleListForURL(url, source, navigationController());
    else
        app.openEditorWithVideo(url, editMode, navigationController(), source);
}

// The source matters only on the start page route; a delegate gets just the file address. A
// converted GIF picked there reaches openEditorWithVideo as _GIF, while a trimmed video keeps the
// default _VIDEO.
void LMSelectPhotoVC::deliverVideo(const base::Url& url, shell::LM_EDIT_SOURCE_TYPE source)
{
    if (!isFromStartPage) {
        if (auto receiver = delegate.lock())
            receiver->selectPhotoControllerDidChooseVideo(*this, url);
        close();
        return;
    }
    openEditorWithVideo(url, source);
}

// Does nothing outside a navigation controller. A stack that was presented is dismissed whole; one
// that was not just pops its top screen.
void LMSelectPhotoVC::close()
{
    auto* navigation = navigationController();
    if (!navigation)
        return;
    // Asked of the screen under the stack, so that whatever the stack still presents goes with it, at once (the
    // image wizard hands a crop on only once the crop screen has faded out, so that fade is not cut short).
    if (auto* presenter = navigation->presentingViewController())
        presenter->dismiss(true);
    else
        navigation->popViewController(true);
}

// A still from the picker has no web address, so none is passed, and it goes through the same
// upright and wizard steps as a picture from the rows.
void LMSelectPhotoVC::imagePickerDidPickImage(LMImagePickerController&, const Ref<gfx::Image>& image)
{
    didPickImage(image, std::nullopt);
}

void LMSelectPhotoVC::imagePickerDidPickImages(LMImagePickerController&, const std::vector<Ref<gfx::Image>>& images)
{
    didPickImages(images);
}

void LMSelectPhotoVC::imagePickerDidPickVideo(LMImagePickerController&, const base::Url& url, bool skipTrim)
{
    if (skipTrim)
        deliverVideo(url);
    else
        presentTrimScreen(url);
}

// A converted GIF is never offered for trimming. The source type set here lets the editor tell it
// from an ordinary video.
void LMSelectPhotoVC::imagePickerDidPickGIFVideo(LMImagePickerController&, const base::Url& url)
{
    deliverVideo(url, shell::LM_EDIT_SOURCE_TYPE::_GIF);
    shell::logLocalGIF();
}

void LMSelectPhotoVC::backgroundCategoryDidPick(const base::Url& url)
{
    downloadAndOpen(url);
}

#include "editor/screens/LMPhotoPickDelegate.h"

#include <span>

#include "platform/base/Log.h"
#include "platform/gfx/GifReader.h"
#include "platform/gfx/Image.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"

LMPhotoPickDelegate::LMPhotoPickDelegate(LMPhotoPickRequest request)
    : m_request(std::move(request))
{
}

Ref<ui::ViewController> LMPhotoPickDelegate::makeChooser(const Ref<LMPhotoPickDelegate>& delegate)
{
    auto storyboard = ui::Storyboard::named("SelectPhoto");
    auto chooser = storyboard ? storyboard->instantiateViewController("LMPhotoPickerVC") : nullptr;
    auto* receiver = dynamic_cast<shell::LMSelectPhotoInputReceiver*>(chooser.get());
    if (!receiver)
        return nullptr;
    shell::LMSelectPhotoInputs inputs;
    inputs.isEnableCropCutout = delegate->m_request.isEnableCropCutout;
    inputs.isEnableGIF = bool(delegate->m_request.didChooseGIF);
    inputs.delegate = delegate;
    receiver->applySelectPhotoInputs(inputs);
    return chooser;
}

void LMPhotoPickDelegate::selectPhotoControllerDidChooseImage(
    ui::ViewController&, const Ref<gfx::Image>& image, const std::optional<std::string>& url)
{
    if (image && m_request.didChooseImage)
        m_request.didChooseImage(image, url);
}

void LMPhotoPickDelegate::selectPhotoControllerDidChooseGIF(
    ui::ViewController&, const std::string& data, const std::optional<base::Url>& url)
{
    std::optional<std::string> address;
    if (url)
        address = url->absoluteString();
    if (m_request.didChooseGIF) {
        m_request.didChooseGIF(data, address);
        return;
    }
    // A receiver of stills takes the GIF's first frame.
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    auto reader = gfx::GifReader::create(bytes);
    auto frame = reader.hasValue() ? reader.value()->frameAt(0) : base::Expected<Ref<gfx::Image>>(reader.error());
    if (!frame.hasValue()) {
        base::log("LMPhotoPickDelegate: the picked GIF cannot be read: ", frame.error().toString());
        return;
    }
    if (m_request.didChooseImage)
        m_request.didChooseImage(frame.value(), address);
}

void LMPhotoPickDelegate::selectPhotoControllerDidChooseMultiImages(
    ui::ViewController& chooser, const std::vector<Ref<gfx::Image>>& images)
{
    // The editing screen's picks are of one picture.
    if (!images.empty())
        selectPhotoControllerDidChooseImage(chooser, images.front(), std::nullopt);
}

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "editor/screens/LMPhotoPickDelegate.h"
#include "platform/gfx/Image.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"
#include "tests/support/TempHome.h"

namespace {

// Stands in for the chooser's navigation controller: records the inputs it is given.
class RecordingChooser final : public ui::ViewController, public shell::LMSelectPhotoInputReceiver {
public:
    void applySelectPhotoInputs(const shell::LMSelectPhotoInputs& given) override { inputs = given; }
    shell::LMSelectPhotoInputs inputs;
};

std::string fixtureGif()
{
    std::ifstream file(
        testing_support::fixturePath("editor/documents/collage/project/data/DF20F3F4-D930-43D4-9A72-3C689BF156B9.gif"),
        std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

TEST(LMPhotoPickDelegateTest, HandsEachPickToTheRequestsReceiver)
{
    auto picture = gfx::Image::createTransparent({ 20, 10 }).value();
    auto gif = fixtureGif();
    ASSERT_FALSE(gif.empty());
    ui::ViewController chooser;
    struct Case {
        const char* name;
        bool takesGIF;
        std::function<void(LMPhotoPickDelegate&)> pick;
        std::string received;
    };
    const Case cases[] = {
        { "still with its address", false,
            [&](LMPhotoPickDelegate& d) {
                d.selectPhotoControllerDidChooseImage(chooser, picture, std::string("https://a.invalid/p.png"));
            },
            "image 20 https://a.invalid/p.png" },
        { "GIF to a receiver of GIFs", true,
            [&](LMPhotoPickDelegate& d) { d.selectPhotoControllerDidChooseGIF(chooser, gif, std::nullopt); },
            "gif " + std::to_string(gif.size()) },
        { "GIF to a receiver of stills: its first frame", false,
            [&](LMPhotoPickDelegate& d) { d.selectPhotoControllerDidChooseGIF(chooser, gif, std::nullopt); },
            "image first frame -" },
        { "several stills: the first", false,
            [&](LMPhotoPickDelegate& d) {
                d.selectPhotoControllerDidChooseMultiImages(chooser, { picture, picture });
            },
            "image 20 -" },
        { "data that is no GIF gives nothing", false,
            [&](LMPhotoPickDelegate& d) { d.selectPhotoControllerDidChooseGIF(chooser, "not a gif", std::nullopt); },
            "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string received;
        LMPhotoPickRequest request;
        request.didChooseImage = [&](const Ref<gfx::Image>& image, const std::optional<std::string>& url) {
            std::string size = image->pixelWidth() == 20 ? "20" : "first frame";
            received = "image " + size + " " + url.value_or("-");
        };
        if (c.takesGIF) {
            request.didChooseGIF = [&](const std::string& data, const std::optional<std::string>&) {
                received = "gif " + std::to_string(data.size());
            };
        }
        LMPhotoPickDelegate delegate(std::move(request));
        c.pick(delegate);
        EXPECT_EQ(c.received, received);
    }
}

TEST(LMPhotoPickDelegateTest, ChooserGetsTheRequestsFlagsAndAWeakDelegate)
{
    ui::Storyboard::registerScene("SelectPhoto", "LMPhotoPickerVC", [] { return base::makeRef<RecordingChooser>(); });
    struct Case {
        bool cutout;
        bool takesGIF;
    };
    for (auto c : { Case { true, false }, Case { false, true } }) {
        LMPhotoPickRequest request;
        request.isEnableCropCutout = c.cutout;
        if (c.takesGIF)
            request.didChooseGIF = [](const std::string&, const std::optional<std::string>&) {};
        auto delegate = base::makeRef<LMPhotoPickDelegate>(std::move(request));
        auto chooser = std::dynamic_pointer_cast<RecordingChooser>(LMPhotoPickDelegate::makeChooser(delegate));
        ASSERT_TRUE(chooser);
        EXPECT_EQ(c.cutout, chooser->inputs.isEnableCropCutout);
        EXPECT_EQ(c.takesGIF, chooser->inputs.isEnableGIF);
        EXPECT_FALSE(chooser->inputs.isFromStartPage);
        EXPECT_EQ(delegate.get(), chooser->inputs.delegate.lock().get());
        delegate.reset();
        EXPECT_TRUE(chooser->inputs.delegate.expired()) << "the chooser does not keep its delegate";
    }
    ui::Storyboard::removeAll();
    EXPECT_FALSE(LMPhotoPickDelegate::makeChooser(base::makeRef<LMPhotoPickDelegate>(LMPhotoPickRequest {})));
}

} // namespace

/*
 * Drives LMPhotoPickDelegate from both sides: picks are passed into its selectPhotoController
 * methods, and the chooser it builds is inspected. For the picks, a fake receiver says through
 * takesGIF and takesImages what it accepts, then turns the callback it gets into a short text that
 * the test compares with the expected one. Stills and GIF data are checked as soon as the pick
 * call returns, while a video clip needs a running loop until its result or a log line arrives.
 * The chooser test registers a recording scene first, because makeChooser builds its controller
 * from the storyboard.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "editor/screens/LMPhotoPickDelegate.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/gif/GifReader.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/HomeAndLoop.h"

namespace {

// Stands in for the chooser's navigation controller: records the inputs it is given.
class RecordingChooser final : public ui::ViewController, public shell::LMSelectPhotoInputReceiver {
public:
    void applySelectPhotoInputs(const shell::LMSelectPhotoInputs& given) override { inputs = given; }
    shell::LMSelectPhotoInputs inputs;
};

// A file that cannot be opened yields an empty string rather than an error, so the caller checks
// for emptiness before using the data.
std::string fixtureGif()
{
    std::ifstream file(
        testing_support::fixturePath("editor/documents/collage/project/data/DF20F3F4-D930-43D4-9A72-3C689BF156B9.gif"),
        std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

// A receiver that takes GIFs and several pictures, or neither, and writes down what reached it.
class TextReceiver : public LMPhotoPickReceiver {
public:
    explicit TextReceiver(bool takesAll)
        : m_takesAll(takesAll)
    {
    }
    void didChooseImage(const Ref<gfx::Image>& image, const std::optional<std::string>& url) override
    {
        // The width tells the two sources apart: the test's own picture is 20 pixels wide, and any
        // other width counts as a frame decoded from the GIF. The fixture's frames must therefore
        // not be 20 wide.
        std::string size = image->pixelWidth() == 20 ? "20" : "first frame";
        received = "image " + size + " " + url.value_or("-");
    }
    bool takesGIF() const override { return m_takesAll; }
    void didChooseGIF(const std::string& data, const std::optional<std::string>&) override
    {
        received = "gif " + std::to_string(data.size());
    }
    bool takesImages() const override { return m_takesAll; }
    void didChooseImages(const std::vector<Ref<gfx::Image>>& images) override
    {
        received = "images " + std::to_string(images.size());
    }
    // Stays empty when no callback runs, which is how the case with unreadable GIF data proves
    // that nothing was delivered.
    std::string received;

private:
    bool m_takesAll;
};

TEST(LMPhotoPickDelegateTest, HandsEachPickToTheRequestsReceiver)
{
    auto picture = gfx::Image::createTransparent({ 20, 10 }).value();
    auto gif = fixtureGif();
    ASSERT_FALSE(gif.empty());
    ui::ViewController chooser;
    // takesGIF sets both answers of TextReceiver, so a case that accepts GIFs accepts several
    // pictures too.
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
        { "several stills to a receiver of one: the first", false,
            [&](LMPhotoPickDelegate& d) {
                d.selectPhotoControllerDidChooseMultiImages(chooser, { picture, picture });
            },
            "image 20 -" },
        { "several stills to a receiver of several: all", true,
            [&](LMPhotoPickDelegate& d) {
                // Three pictures match the selection limit of 3 that the loop below sets for
                // receivers that take several.
                d.selectPhotoControllerDidChooseMultiImages(chooser, { picture, picture, picture });
            },
            "images 3" },
        { "one still to a receiver of several: as one", true,
            [&](LMPhotoPickDelegate& d) { d.selectPhotoControllerDidChooseMultiImages(chooser, { picture }); },
            "image 20 -" },
        { "data that is no GIF gives nothing", false,
            [&](LMPhotoPickDelegate& d) { d.selectPhotoControllerDidChooseGIF(chooser, "not a gif", std::nullopt); },
            "" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto receiver = std::make_shared<TextReceiver>(c.takesGIF);
        LMPhotoPickRequest request;
        request.receiver = receiver;
        // Receivers that take a single picture keep the request's default limit.
        if (c.takesGIF)
            request.selectionLimit = 3;
        LMPhotoPickDelegate delegate(std::move(request));
        c.pick(delegate);
        // No loop runs between the pick and this check, so the delegate has to call the receiver
        // before the pick method returns.
        EXPECT_EQ(c.received, receiver->received);
    }
}

// The editing screen's chooser hands back a library GIF as the clip its trim screen made of it: the
// receiver gets a GIF again (or its first frame), made off the main thread.
TEST(LMPhotoPickDelegateTest, TrimmedClipOfALibraryGifComesBackAsAGif)
{
    testing_support::HomeAndLoop env;
    auto clip = env.home.path() / "trimmed.mp4";
    av::testing::ClipSpec spec;
    spec.size = { 48, 32 };
    // Five frames of 10 + 20 + 10 + 30 + 10 = 80 hundredths of a second, hence the expected "5
    // frames 0.8 s". The uneven lengths add up correctly only if each frame's own duration
    // survives the trip through the clip.
    spec.frameCentiseconds = { 10, 20, 10, 30, 10 };
    ASSERT_TRUE(av::testing::writeClip(clip, spec).hasValue());
    auto notAClip = env.home.path() / "broken.mp4";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // delegate opens the file.
    std::ofstream(notAClip) << "not a movie";
    ui::ViewController chooser;
    struct Case {
        const char* name;
        std::filesystem::path file;
        bool takesGIF;
        std::string expected;
    };
    const Case cases[] = {
        { "to a receiver of GIFs", clip, true, "gif 5 frames 0.8 s" },
        { "to a receiver of stills: its first frame", clip, false, "image 48x32" },
        { "a file that is no clip gives nothing", notAClip, true, "dropped" },
    };
    // Writes down the GIF's frames and length, or the still's size.
    struct ClipReceiver final : LMPhotoPickReceiver {
        explicit ClipReceiver(bool takesGIF)
            : gifs(takesGIF)
        {
        }
        void didChooseImage(const Ref<gfx::Image>& image, const std::optional<std::string>&) override
        {
            received = "image " + std::to_string(image->pixelWidth()) + "x" + std::to_string(image->pixelHeight());
            done = true;
        }
        bool takesGIF() const override { return gifs; }
        void didChooseGIF(const std::string& data, const std::optional<std::string>& url) override
        {
            // Set before the assertions, because a failing ASSERT_TRUE returns from this method at
            // once and the waiting loop would otherwise run to its limit.
            done = true;
            auto reader = gfx::GifReader::create(std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size()));
            ASSERT_TRUE(reader.hasValue());
            double total = 0;
            for (size_t i = 0; i < reader.value()->frameCount(); ++i)
                total += reader.value()->frameDuration(i);
            char seconds[16];
            // One decimal hides the small rounding errors of adding durations as doubles, so the
            // text can be compared exactly.
            std::snprintf(seconds, sizeof seconds, "%.1f", total);
            received = "gif " + std::to_string(reader.value()->frameCount()) + " frames " + seconds + " s";
            EXPECT_FALSE(url) << "a file of the library has no web address";
        }
        bool gifs;
        std::string received;
        bool done = false;
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto receiver = std::make_shared<ClipReceiver>(c.takesGIF);
        // The log capture and the wait condition share these two fields with the receiver, so
        // either a callback or the failure message can end the wait.
        auto& received = receiver->received;
        auto& done = receiver->done;
        LMPhotoPickRequest request;
        request.receiver = receiver;
        // A clip that cannot be made a GIF reaches no receiver; the main queue's console line tells.
        base::ScopedLogCapture capture([&](std::string_view line) {
            // The match depends on the delegate's exact wording; if that message changes, the
            // broken clip's case no longer sees its end and the wait fails.
            if (line.find("LMPhotoPickDelegate: the trimmed GIF cannot be made") != std::string_view::npos) {
                received = "dropped";
                done = true;
            }
        });
        LMPhotoPickDelegate delegate(std::move(request));
        delegate.selectPhotoControllerDidChooseVideo(chooser, base::Url::fileUrl(c.file));
        // The result comes later through the loop, so the test pumps it until done is set, and
        // stops here if the limit passes first.
        ASSERT_TRUE(env.loop.runUntil([&] { return done; }, 60));
        EXPECT_EQ(c.expected, received);
    }
}

TEST(LMPhotoPickDelegateTest, ChooserGetsTheRequestsFlagsAndAWeakDelegate)
{
    // The delegate looks the chooser up under these names; the factory returns a new recorder for
    // each case, so no inputs carry over from the one before.
    ui::Storyboard::registerScene("SelectPhoto", "LMPhotoPickerVC", [] { return base::makeRef<RecordingChooser>(); });
    struct Case {
        bool cutout;
        bool takesGIF;
        // Kept apart from takesGIF to show that the chooser's isEnableGIF follows the request's
        // flag and not the receiver's answer: the third case takes GIFs and still expects false.
        bool gifRow;
        int limit;
        bool takesSeveral;
        // The expected count is the limit only when the limit exceeds 1 and the receiver takes
        // several. Limit 3 gives 3 with such a receiver and 0 without, and limit 1 gives 0 even
        // with one.
        int64_t multiSelectionCount;
    };
    // The canvas takes GIFs without the chooser's row of online GIFs; a template photo slot has the row; a
    // collage cell takes as many photos as there are empty cells.
    for (auto c : { Case { true, false, false, 1, false, 0 }, Case { false, true, true, 1, false, 0 },
             Case { false, true, false, 1, false, 0 }, Case { false, false, false, 3, true, 3 },
             Case { false, false, false, 3, false, 0 }, Case { false, false, false, 1, true, 0 } }) {
        // Takes GIFs, several pictures, both or neither.
        struct Taker final : LMPhotoPickReceiver {
            Taker(bool gifs, bool several)
                : gifs(gifs)
                , several(several)
            {
            }
            void didChooseImage(const Ref<gfx::Image>&, const std::optional<std::string>&) override { }
            bool takesGIF() const override { return gifs; }
            bool takesImages() const override { return several; }
            bool gifs;
            bool several;
        };
        LMPhotoPickRequest request;
        request.isEnableCropCutout = c.cutout;
        request.isEnableGIF = c.gifRow;
        request.selectionLimit = c.limit;
        request.receiver = std::make_shared<Taker>(c.takesGIF, c.takesSeveral);
        auto delegate = base::makeRef<LMPhotoPickDelegate>(std::move(request));
        // The cast gives null both when no chooser was made and when it is not the registered
        // recorder, and the assertion below catches either.
        auto chooser = std::dynamic_pointer_cast<RecordingChooser>(LMPhotoPickDelegate::makeChooser(delegate));
        ASSERT_TRUE(chooser);
        EXPECT_EQ(c.cutout, chooser->inputs.isEnableCropCutout);
        EXPECT_EQ(c.gifRow, chooser->inputs.isEnableGIF);
        EXPECT_FALSE(chooser->inputs.isFromStartPage);
        EXPECT_EQ(c.multiSelectionCount > 1, chooser->inputs.multiSelection);
        EXPECT_EQ(c.multiSelectionCount, chooser->inputs.multiSelectionCount);
        // The strong reference from lock() lasts only for this statement, so it does not keep the
        // delegate alive for the expiry check below.
        EXPECT_EQ(delegate.get(), chooser->inputs.delegate.lock().get());
        // Drops the test's own reference; the weak one can expire only if neither the chooser nor
        // makeChooser kept another.
        delegate.reset();
        EXPECT_TRUE(chooser->inputs.delegate.expired()) << "the chooser does not keep its delegate";
    }
    // With the scenes gone, makeChooser has no controller to build and must return an empty
    // reference. Clearing them also keeps this registration away from later tests.
    ui::Storyboard::removeAll();
    EXPECT_FALSE(LMPhotoPickDelegate::makeChooser(base::makeRef<LMPhotoPickDelegate>(LMPhotoPickRequest {})));
}

} // namespace

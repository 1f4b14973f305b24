/*
 * Puts the save screen through image, GIF and video results and checks which options it offers,
 * what reaches the photo library and what is shown afterwards. A result is handed over before the
 * screen is presented, then a save is started by a tap or a direct call, and waitForPhotos()
 * bridges the work that finishes on other queues. The photo library, the standard defaults and
 * AppData are shared by the whole process, so state changed in one test can reach the next unless
 * it is put back.
 */
#include "editor/screens/LMSaveVC.h"

#include <fstream>
#include <gtest/gtest.h>

#include "editor/LMProgressHUD.h"
#include "editor/LMTransparencyPattern.h"
#include "editor/screens/LMPhotos.h"
#include "platform/av/PlayerItem.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/UserDefaults.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/GraphicsContext.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/AnimatedImageView.h"
#include "platform/kit/VideoToGif.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AppData.h"
#include "tests/editor/screens/EditScreenTestSupport.h"
#include "tests/platform/av/AvTestSupport.h"
#include "tests/support/ViewById.h"

namespace editor_screens_test {
namespace {

    class LMSaveVCTest : public EditScreenTest {
    protected:
        // The access test leaves the shared library set to Denied, so both the status and the
        // answer to an access request go back to Authorized here. A destructor also runs when an
        // ASSERT has left the test body early, which a last line in that body would not.
        ~LMSaveVCTest() override
        {
            photos::PhotoLibrary::shared().setAuthorizationStatusForTesting(photos::AuthorizationStatus::Authorized);
            photos::PhotoLibrary::shared().setRequestAnswer(photos::AuthorizationStatus::Authorized);
        }

        // The result goes in before the presentation, so the screen already knows its type when it
        // appears. Settling afterwards lets effects of appearing, such as a clip starting to play,
        // happen before the caller looks.
        Ref<LMSaveVC> present(LMEditorResult result)
        {
            auto save = LMPhotoEditBaseVC::instantiate<LMSaveVC>();
            save->showEditorResult(result);
            start->present(save, false);
            settle();
            return save;
        }

        // Waits (real time, for the library's and the GIF maker's queues) until the photo library holds n files.
        bool waitForPhotos(size_t count)
        {
            // The count is a minimum, so one file too many also ends the wait; a test that needs
            // an exact number checks the list itself. The result is false if 60 passes without
            // enough files.
            bool done = m_loop.runUntil([&] { return photoFiles().size() >= count; }, 60);
            // The files are only half of a save: callers read the banner text and the progress HUD
            // right after this, so the screen gets a moment to react to the finished work.
            settle(0.2);
            return done;
        }

        // The clip lasts frames / framesPerSecond, so 12 frames at 10 a second make 1.2 s. A
        // failed write is reported with EXPECT, because ASSERT cannot be used in a function that
        // returns a value.
        std::filesystem::path writeClip(const std::string& name, int frames, int framesPerSecond)
        {
            auto path = m_home.path() / name;
            av::testing::ClipSpec spec;
            spec.size = { 32, 24 };
            spec.frameCount = frames;
            spec.framesPerSecond = framesPerSecond;
            auto written = av::testing::writeClip(path, spec);
            EXPECT_TRUE(written.hasValue());
            return path;
        }

        // The names come out in the fixed order image, gif, video, share, and the expected lists
        // must follow it because vectors compare element by element.
        static std::vector<std::string> visibleOptions(LMSaveVC& save)
        {
            std::vector<std::string> options;
            if (!viewById(save, "viewSaveImage").isHidden())
                options.push_back("image");
            if (!viewById(save, "viewSaveGIF").isHidden())
                options.push_back("gif");
            if (!viewById(save, "viewSaveVideo").isHidden())
                options.push_back("video");
            if (!viewById(save, "viewShare").isHidden())
                options.push_back("share");
            return options;
        }
    };

    TEST_F(LMSaveVCTest, ImageResultIsSavedAsANewPngEachTime)
    {
        auto save = present({ LMEditorResultType::image, makeImage(120, 80), std::nullopt, std::nullopt });
        EXPECT_EQ(visibleOptions(*save), (std::vector<std::string> { "image", "share" }));
        EXPECT_TRUE(viewById<ui::Button>(*save, "btnPlay").isHidden());
        // The tap goes to the button's place on the screen, so the test also needs the button to
        // be reachable by touch, not merely wired to the save method.
        host->tap(host->centerOf(*host->findView("#btnSaveImage")));
        ASSERT_TRUE(waitForPhotos(1));
        EXPECT_EQ(viewById<ui::Label>(*save, "lblAlert").text(), "😎 Saved to device!");
        host->tap(host->centerOf(*host->findView("#btnSaveImage")));
        ASSERT_TRUE(waitForPhotos(2));
        auto files = photoFiles();
        // The wait is content with two or more files, so the exact number is checked here before
        // the first two are indexed.
        ASSERT_EQ(files.size(), 2u);
        EXPECT_NE(files[0], files[1]);
        for (auto& file : files) {
            EXPECT_EQ(file.extension(), ".png");
            auto image = gfx::decodeImageFile(file);
            ASSERT_TRUE(image.hasValue());
            // Only the pixel size is compared, against a freshly made picture of the same
            // arguments, so the test need not know what scale makeImage uses.
            EXPECT_EQ(image.value()->pixelSize(), makeImage(120, 80)->pixelSize());
        }
    }

    TEST_F(LMSaveVCTest, GifResultIsSavedByteForByte)
    {
        // The bytes come from a real GIF made out of a short clip. Decoding and encoding it again
        // on the way to the library could alter them, which the comparison at the end would catch.
        auto clip = writeClip("clip.mp4", 6, 10);
        kit::VideoToGif::Request request;
        request.sourceUrl = clip;
        auto gif = kit::VideoToGif::makeGif(request);
        ASSERT_TRUE(gif.hasValue());
        auto bytes = av::testing::readBytes(gif.value());
        auto save = present(
            { LMEditorResultType::gif, nullptr, std::vector<std::uint8_t>(bytes.begin(), bytes.end()), std::nullopt });
        EXPECT_EQ(visibleOptions(*save), (std::vector<std::string> { "gif", "share" }));
        // The save is called directly here; the tap on the GIF button is covered by the video test
        // further down.
        save->saveGIF();
        ASSERT_TRUE(waitForPhotos(1));
        EXPECT_EQ(photoFiles()[0].extension(), ".gif");
        EXPECT_EQ(av::testing::readBytes(photoFiles()[0]), bytes);
    }

    // The limit is inclusive: a clip of exactly 20.0 s still offers a GIF, and one more frame
    // takes the offer away. The two clips get separate files, 200.mp4 and 201.mp4.
    TEST_F(LMSaveVCTest, VideoOffersAGifUpToTwentySeconds)
    {
        struct Case {
            const char* name;
            int frames;
            std::vector<std::string> options;
        };
        // 10 frames a second: 200 frames last 20.0 s, 201 last 20.1 s.
        const Case cases[] = {
            { "20.0 s", 200, { "gif", "video", "share" } },
            { "20.1 s", 201, { "video", "share" } },
        };
        for (auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto save = present({ LMEditorResultType::video, nullptr, std::nullopt,
                writeClip(std::to_string(c.frames) + ".mp4", c.frames, 10) });
            EXPECT_EQ(visibleOptions(*save), c.options);
            EXPECT_FALSE(viewById<ui::Button>(*save, "btnPlay").isHidden());
            EXPECT_TRUE(viewById<ui::Button>(*save, "btnPlay").isSelected()) << "plays when it appears";
            // The screen has to go before the next round, because each round presents a new one
            // from the same start controller.
            save->dismiss(false);
            settle();
        }
        // A path with no file behind it still offers video and share, but no GIF.
        auto missing = present({ LMEditorResultType::video, nullptr, std::nullopt, m_home.path() / "none.mp4" });
        EXPECT_EQ(visibleOptions(*missing), (std::vector<std::string> { "video", "share" }));
        missing->dismiss(false);
        settle();
        // A GIF result without bytes has nothing to save, which leaves only share.
        auto empty = present({ LMEditorResultType::gif, nullptr, std::nullopt, std::nullopt });
        EXPECT_EQ(visibleOptions(*empty), (std::vector<std::string> { "share" }));
    }

    // The play button pauses and plays; once the clip has played to its end the next play starts it over.
    TEST_F(LMSaveVCTest, PlayAfterTheEndStartsTheClipOver)
    {
        // The clip lasts 1.2 s. The waits below are chosen around that length: 3 outlasts it and
        // 0.5 ends well inside it.
        auto save = present({ LMEditorResultType::video, nullptr, std::nullopt, writeClip("clip.mp4", 12, 10) });
        auto& play = viewById<ui::Button>(*save, "btnPlay");
        ASSERT_TRUE(play.isSelected()) << "plays when it appears";
        // Selected means playing. The clip already plays by itself, so the first call pauses it
        // and the second resumes it.
        save->onPlay();
        EXPECT_FALSE(play.isSelected());
        save->onPlay();
        EXPECT_TRUE(play.isSelected());

        // Another item's end is not this clip's.
        save->videoDidFinishPlaying(base::Notification {
            av::kPlayerItemDidPlayToEndTimeNotification, av::PlayerItem::create(m_home.path() / "other.mp4") });
        // The handler has to compare the item carried by the notification with its own. If it
        // reacted to any item's end, the button would be deselected here while this clip is still
        // running.
        EXPECT_TRUE(play.isSelected());

        settle(3);
        EXPECT_FALSE(play.isSelected()) << "the clip stops at its end and does not loop";
        save->onPlay();
        EXPECT_TRUE(play.isSelected());
        // A play that resumed at the end instead of the beginning would finish at once and
        // deselect the button before this wait is over. Started from zero, the clip still has
        // about 0.7 s to go.
        settle(0.5);
        EXPECT_TRUE(play.isSelected()) << "playing again from the start, not stopped at the end";
        settle(3);
        EXPECT_FALSE(play.isSelected());
    }

    TEST_F(LMSaveVCTest, VideoIsSavedAsGifAndAsVideoAndTheTemporaryGifGoes)
    {
        auto clip = writeClip("clip.mp4", 12, 10);
        // The entries of the temporary folder are counted after the clip is written and before the
        // save, so the later comparison shows only what the save itself left there.
        auto tmpBefore = std::distance(std::filesystem::directory_iterator(base::Paths::tmp()), {});
        auto save = present({ LMEditorResultType::video, nullptr, std::nullopt, clip });
        host->tap(host->centerOf(*host->findView("#btnSaveGIF")));
        // This has to be checked straight after the tap, while the GIF is still being made; once
        // waitForPhotos() returns the HUD is expected to be gone.
        EXPECT_TRUE(LMProgressHUD::isShowing());
        ASSERT_TRUE(waitForPhotos(1));
        EXPECT_FALSE(LMProgressHUD::isShowing());
        // The path is kept so that the video can be told from the GIF after the second save,
        // whatever order photoFiles() lists them in.
        auto gif = photoFiles()[0];
        EXPECT_EQ(gif.extension(), ".gif");
        EXPECT_TRUE(gfx::decodeImageFile(gif).hasValue());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(base::Paths::tmp()), {}), tmpBefore)
            << "the GIF made from the video is not left behind";

        host->tap(host->centerOf(*host->findView("#btnSaveVideo")));
        ASSERT_TRUE(waitForPhotos(2));
        EXPECT_FALSE(LMProgressHUD::isShowing());
        auto files = photoFiles();
        auto video = files[0] == gif ? files[1] : files[0];
        EXPECT_EQ(video.extension(), ".mp4");
        // The video must arrive as a plain copy of the clip's bytes; encoding it again would fail
        // here even if it looked the same.
        EXPECT_EQ(av::testing::readBytes(video), av::testing::readBytes(clip));
        EXPECT_TRUE(std::filesystem::exists(clip)) << "the source stays";
    }

    TEST_F(LMSaveVCTest, RefusedAccessShowsThePermissionAlertAndSavesNothing)
    {
        // The refusal is in place before the screen exists, and the fixture's destructor takes it
        // back.
        photos::PhotoLibrary::shared().setAuthorizationStatusForTesting(photos::AuthorizationStatus::Denied);
        auto save = present({ LMEditorResultType::video, nullptr, std::nullopt, writeClip("clip.mp4", 5, 10) });
        save->saveVideo();
        // No file is expected, so waiting for photos would only run into the timeout; settling is
        // enough for the alert to come up.
        settle();
        EXPECT_FALSE(LMProgressHUD::isShowing());
        auto* alert = dynamic_cast<ui::AlertController*>(save->presentedViewController());
        // The cast gives null both when nothing is presented and when it is some other screen, and
        // the test must stop there before reading the alert's texts.
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), std::string(LMPhotos::kPermissionTitle));
        EXPECT_EQ(alert->message(), LMPhotos::permissionMessage());
        EXPECT_TRUE(photoFiles().empty());
        EXPECT_EQ(viewById<ui::Label>(*save, "lblAlert").text(), "");
    }

    TEST_F(LMSaveVCTest, SavesFromTheEditorShowTheFirstPopupNotYetShown)
    {
        // Stand-ins for the pop-up screens, each marking its key as it loads, as the real ones do.
        class Popup final : public ui::ViewController {
        public:
            explicit Popup(std::string key)
                : m_key(std::move(key))
            {
            }
            // Setting the key is what moves the sequence on. Without it each save would find the
            // first pop-up still unshown and present it again.
            void viewDidLoad() override { base::UserDefaults::standard()->set(m_key, true); }
            std::string m_key;
        };
        // The factories are registered under the names of the pop-up screens in the PhotoEdit
        // storyboard, so asking for one of those scenes yields a Popup. The key is copied into a
        // string that the factory owns, as it runs long after this loop.
        for (auto [screen, key] : { std::pair { "LMFeedbackVC", "AppIsShowedFeedbackPopup" },
                 std::pair { "LMShareAppPopupVC", "AppIsShowedShareAppPopup" },
                 std::pair { "LMRateAppPopupVC", "AppIsShowedRateAppPopup" } }) {
            std::string name = key;
            ui::Storyboard::registerScene("PhotoEdit", screen,
                [name] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<Popup>(name)); });
        }
        // The flags are read where the pop-ups write them, the standard defaults, whatever store the app keeps.
        auto previousDefaults = shell::AppData::shared().userDefaults;
        // This store claims that all three pop-ups were shown. If the save screen asked the app's
        // store instead of the standard one, the list below would hold four times "none".
        auto elsewhere = base::UserDefaults::suite("elsewhere");
        for (auto* key : { "AppIsShowedFeedbackPopup", "AppIsShowedShareAppPopup", "AppIsShowedRateAppPopup" })
            elsewhere->set(key, true);
        shell::AppData::shared().userDefaults = elsewhere;
        auto editor = openPhoto(makeImage(100, 100));
        std::vector<std::string> shown;
        // There are three pop-ups and four saves: each of the first three uses up one key, and the
        // fourth shows that nothing comes round again.
        for (int save = 0; save < 4; ++save) {
            auto result = LMSaveVC::instantiate<LMSaveVC>();
            result->showEditorResult(
                LMEditorResult { LMEditorResultType::image, makeImage(40, 40), std::nullopt, std::nullopt });
            // The editor is what sets these saves apart from the lone one at the end, which leaves
            // this call out and gets no pop-up.
            result->setMainEditor(editor);
            start->present(result, false);
            settle();
            result->saveImage();
            // Files pile up over the rounds, so round 0 waits for 1 and round 3 for 4, and the
            // lone save below waits for the fifth.
            ASSERT_TRUE(waitForPhotos(size_t(save + 1)));
            // The pop-up waits for the banner above it to go: it would cover it.
            EXPECT_EQ(viewById<ui::Label>(*result, "lblAlert").text(), "😎 Saved to device!");
            EXPECT_EQ(result->presentedViewController(), nullptr);
            // This is long enough for the banner to leave and for the pop-up, if there is one, to
            // be presented.
            settle(3);
            auto* popup = dynamic_cast<Popup*>(result->presentedViewController());
            shown.push_back(popup ? popup->m_key : "none");
            // Both the save screen and the pop-up over it must be gone before start can present
            // the next round's screen.
            navigation->dismiss(false);
            settle();
        }
        EXPECT_EQ(shown,
            (std::vector<std::string> {
                "AppIsShowedFeedbackPopup", "AppIsShowedShareAppPopup", "AppIsShowedRateAppPopup", "none" }));

        // A save screen that no editor opened shows none and uses none up.
        base::UserDefaults::standard()->set("AppIsShowedFeedbackPopup", false);
        auto alone = present({ LMEditorResultType::image, makeImage(40, 40), std::nullopt, std::nullopt });
        alone->saveImage();
        ASSERT_TRUE(waitForPhotos(5));
        settle(3);
        EXPECT_EQ(alone->presentedViewController(), nullptr);
        // The feedback key was cleared just before, so that pop-up was due. A flag that is still
        // false shows that its screen was not even loaded.
        EXPECT_FALSE(base::UserDefaults::standard()->boolValue("AppIsShowedFeedbackPopup"));
        shell::AppData::shared().userDefaults = previousDefaults;
    }

    TEST_F(LMSaveVCTest, HomeWithoutAnEditorGoesToTheHomeScreen)
    {
        // The recorder has to exist before onHome() runs, or the notification would pass
        // uncounted.
        editor_canvas_test::PostedNames posted({ "LM_gotoHomeScreenNotification" });
        auto save = present({ LMEditorResultType::image, makeImage(10, 10), std::nullopt, std::nullopt });
        save->onHome();
        settle();
        EXPECT_EQ(posted.count("LM_gotoHomeScreenNotification"), 1u);
        // Posting the notification is not enough: the save screen itself must have closed too.
        EXPECT_EQ(presented(), nullptr);
    }

    // A picture with clear parts shows the transparency pattern through them, laid exactly under the picture as
    // fitted into the result view: the clear half of a picture is light squares, not the screen's dark
    // background, and its red half stays red.
    TEST_F(LMSaveVCTest, ClearPartsOfAPictureShowTheTransparencyPattern)
    {
        struct Case {
            const char* name;
            double redFraction; // of the width, from the right
        } cases[] = { { "clear all over", 0 }, { "left half clear", 0.5 } };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            auto bitmap = gfx::BitmapContext::create({ 200, 100 }, 1);
            ASSERT_TRUE(bitmap.hasValue());
            bitmap.value()->context().setFillColor({ 1, 0, 0, 1 });
            // At 0.5 this paints from x = 100 with a width of 100, the right half. At 0 the
            // rectangle starts at 200 with no width, so the whole picture stays clear.
            bitmap.value()->context().fillRect({ 200 * (1 - c.redFraction), 0, 200 * c.redFraction, 100 });
            auto save = present({ LMEditorResultType::image, bitmap.value()->makeImage(), std::nullopt, std::nullopt });
            auto& pattern = testing_support::viewById(*save, "viewResultTransparency");
            gfx::Rect area = testing_support::viewById(*save, "igvEditResult").frame();
            gfx::Rect under = pattern.frame();
            // The picture is twice as wide as high, so the result view's width limits it: in a
            // view 300 wide the pattern must be 300 by 150, centred vertically.
            EXPECT_NEAR(under.width(), area.width(), 0.5);
            EXPECT_NEAR(under.width() / under.height(), 2, 0.01);
            EXPECT_NEAR(under.midY(), area.midY(), 0.5);

            auto frame = host->snapshot();
            // Converts view points to snapshot pixels; a snapshot 750 wide of a view 375 wide
            // gives 2.
            double scale = frame->pixelWidth() / save->view().bounds().width();
            gfx::Rect shown = pattern.convertRectToView(pattern.bounds(), nullptr);
            auto pixel = [&](double x, double y) {
                return frame->pixelAt(int((shown.minX() + x) * scale), int((shown.minY() + y) * scale));
            };
            // Two neighbouring squares of the clear part: both light, one lighter.
            double side = LMTransparencyPatternView::kSquareSide;
            // The samples are taken at the centres of the first two squares of the top row, away
            // from their edges. Both lie in the left half, which is clear in both cases.
            auto first = pixel(side / 2, side / 2);
            auto second = pixel(side * 1.5, side / 2);
            EXPECT_GT(std::min(first.r, second.r), 150) << first.toString() << " " << second.toString();
            EXPECT_NE(first.r, second.r);
            if (c.redFraction > 0) {
                // One square in from the right edge at half height is well inside the red. Green
                // must be low as well, since a light square would also pass the test for red
                // alone.
                auto red = pixel(shown.width() - side, shown.height() / 2);
                EXPECT_GT(red.r, 200) << red.toString();
                EXPECT_LT(red.g, 50) << red.toString();
            }
            save->dismiss(false);
            settle();
        }
    }

} // namespace
} // namespace editor_screens_test

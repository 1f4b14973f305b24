#include <atomic>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

#include "cutout/LMCutoutProAPIHelper.h"
#include "cutout/SubjectLifter.h"
#include "cutout/screens/LMNewCutoutToolVC.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/kit/ProgressHud.h"
#include "platform/net/Digest.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "services/WebServiceEnvironment.h"
#include "tests/cutout/support/CutoutScreenTest.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempHome.h"

namespace cutout_test {
namespace {

    class LMNewCutoutToolVCTest : public CutoutScreenTest {
    protected:
        LMNewCutoutToolVCTest()
        {
            registerRecordingScene("Cutout", "LMCutoutMainVC");
            registerRecordingScene("PhotoEdit", "LMEditMainVC");
        }

        Ref<LMNewCutoutToolVC> makeChooser(bool isFromHome)
        {
            auto screen
                = shell::makeCutoutToolScreen("test", LMNewCutoutToolVC::kClassName, { photo, isFromHome, delegate });
            return std::dynamic_pointer_cast<LMNewCutoutToolVC>(screen);
        }

        // As the photo editing screen opens it: the only screen of a navigation presented over everything.
        Ref<LMNewCutoutToolVC> presentChooser()
        {
            auto chooser = makeChooser(false);
            auto presented = base::makeRef<ui::NavigationController>(chooser);
            presented->setNavigationBarHidden(true);
            navigation->present(presented, true);
            settle();
            return chooser;
        }

        // As the image wizard opens it: pushed over the wizard.
        Ref<LMNewCutoutToolVC> pushChooser(bool isFromHome)
        {
            auto chooser = makeChooser(isFromHome);
            navigation->pushViewController(chooser, true);
            settle();
            return chooser;
        }

        ui::AlertController* alert() const { return presentedAlert(); }

        // A red L on dark blue: the test model's subject, whose box keeps a transparent corner.
        static Ref<gfx::Image> redL(gfx::IntSize size)
        {
            std::vector<uint8_t> rgba;
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.width; ++x) {
                    bool subject = x < size.width / 2 || y < size.height / 2;
                    rgba.insert(rgba.end(), { uint8_t(subject ? 240 : 10), 80, uint8_t(subject ? 30 : 200), 255 });
                }
            }
            return gfx::Image::fromRGBA(rgba.data(), size, size_t(size.width) * 4, gfx::AlphaFormat::Straight).value();
        }

        // The test model on this computer, its subject as the photo, and Auto started from the pushed chooser.
        Ref<LMNewCutoutToolVC> startAutoOnThisComputer()
        {
            modelPath = cutout::SubjectLifter::shared().installModelPathForTesting(
                testing_support::fixturePath("cutout/subject-model.onnx"));
            photo = redL({ 120, 80 });
            auto chooser = pushChooser(false);
            chooser->onAuto();
            chooser->onNext();
            return chooser;
        }

        // The test model under a path of its own, so that the lifter has not loaded it yet.
        std::filesystem::path freshModel(const std::string& name)
        {
            auto path = home.path() / (name + ".onnx");
            auto fixture = testing_support::fixturePath("cutout/subject-model.onnx");
            std::filesystem::copy_file(fixture, path, std::filesystem::copy_options::overwrite_existing);
            return path;
        }

        Ref<gfx::Image> photo = makePhoto({ 800, 600 });
        std::shared_ptr<RecordingCutoutDelegate> delegate = std::make_shared<RecordingCutoutDelegate>();
        cutout::SubjectLifter::ModelPathRegistration modelPath;
    };

    TEST_F(LMNewCutoutToolVCTest, CustomOpensThePaintedCutoutAtOnce)
    {
        auto chooser = pushChooser(true);
        EXPECT_EQ(chooser->mCutoutMode, LMNewCutoutToolVC::Custom);
        chooser->onNext();
        settle();
        ASSERT_EQ(navigation->viewControllers().size(), 3u);
        auto painted = recordingScreens["LMCutoutMainVC"].lock();
        ASSERT_TRUE(painted);
        EXPECT_EQ(navigation->topViewController(), painted.get());
        ASSERT_TRUE(painted->cutoutInputs);
        EXPECT_EQ(painted->cutoutInputs->image, photo);
        EXPECT_TRUE(painted->cutoutInputs->isFromHome);
        EXPECT_EQ(painted->cutoutInputs->delegate.lock(), delegate);
        EXPECT_EQ(service.requestCount(), 0u);
        EXPECT_FALSE(kit::ProgressHud::isVisible());
        EXPECT_TRUE(savedCutouts().empty());
    }

    TEST_F(LMNewCutoutToolVCTest, AFinishedCutoutIsSavedThenDeliveredOrOpened)
    {
        struct Case {
            const char* name;
            int mode;
            bool presented;
            bool isFromHome;
            const char* mattingType;
        };
        const Case cases[] = {
            // From the photo editing screen: delivered, and the presented navigation goes away.
            { "auto, presented alone", LMNewCutoutToolVC::Auto, true, false, "6" },
            // From the image wizard: delivered, and the chooser is popped.
            { "face, pushed", LMNewCutoutToolVC::Face, false, false, "3" },
            // From a flow begun on the home screen: a new design over the chooser, no delegate.
            { "auto, from home", LMNewCutoutToolVC::Auto, false, true, "6" },
        };
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            service.clearRequests();
            delegate->cutouts.clear();
            auto saved = savedCutouts().size();
            auto chooser = testCase.presented ? presentChooser() : pushChooser(testCase.isFromHome);
            if (testCase.mode == LMNewCutoutToolVC::Auto)
                chooser->onAuto();
            else
                chooser->onFace();
            chooser->onNext();
            EXPECT_FALSE(chooser->btnNext()->isEnabled()) << "one run at a time";
            EXPECT_TRUE(kit::ProgressHud::isVisible());
            ASSERT_TRUE(runUntil([&] { return chooser->btnNext()->isEnabled(); }));
            EXPECT_FALSE(kit::ProgressHud::isVisible());

            auto requests = service.requestsTo("POST", "/api/v1/matting");
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].queryItem("mattingType"), testCase.mattingType);
            ASSERT_TRUE(runUntil([&] { return savedCutouts().size() == saved + 1; })) << "saved in the store";

            if (testCase.isFromHome) {
                EXPECT_TRUE(delegate->cutouts.empty());
                auto editor = recordingScreens["LMEditMainVC"].lock();
                ASSERT_TRUE(editor);
                EXPECT_EQ(navigation->topViewController(), editor.get());
                ASSERT_TRUE(editor->editorInputs && editor->editorInputs->cutoutImage);
                EXPECT_EQ(editor->editorInputs->cutoutImage->pixelSize(), (gfx::IntSize { 40, 30 }));
                EXPECT_EQ(editor->editorInputs->editMode, shell::LM_MODE::_DESIGN);
                auto stack = navigation->viewControllers();
                ASSERT_EQ(stack.size(), 3u);
                EXPECT_EQ(stack[1], chooser) << "the chooser stays beneath the editor";
                navigation->popToRootViewController(false);
            } else {
                ASSERT_EQ(delegate->cutouts.size(), 1u);
                EXPECT_EQ(delegate->cutouts[0]->pixelSize(), (gfx::IntSize { 40, 30 }));
                EXPECT_EQ(navigation->presentedViewController(), nullptr);
                EXPECT_EQ(navigation->viewControllers().size(), 1u);
            }
            settle();
        }
    }

    TEST_F(LMNewCutoutToolVCTest, AFailedRunAlertsAndCanBeRepeated)
    {
        answerWith(mattingRoute(R"({"code": 4001, "msg": "no subject"})", "application/json"));
        auto chooser = pushChooser(false);
        chooser->onFace();
        for (size_t run = 1; run <= 2; ++run) {
            SCOPED_TRACE(run);
            chooser->onNext();
            ASSERT_TRUE(runUntil([&] { return chooser->btnNext()->isEnabled(); }));
            EXPECT_FALSE(kit::ProgressHud::isVisible());
            auto* sorry = alert();
            ASSERT_TRUE(sorry);
            EXPECT_EQ(sorry->alertTitle(), "Sorry!");
            EXPECT_EQ(sorry->message(), "Cannot process the request now. Please try again later!");
            ASSERT_EQ(sorry->actions().size(), 1u);
            EXPECT_EQ(sorry->actions()[0]->title(), "OK");
            sorry->dismiss(false);
            settle();
            EXPECT_EQ(service.requestCount("/api/v1/matting"), run);
        }
        EXPECT_TRUE(delegate->cutouts.empty());
        EXPECT_TRUE(savedCutouts().empty());
        EXPECT_EQ(navigation->topViewController(), chooser.get()) << "the chooser stays with its photo and mode";
        EXPECT_EQ(chooser->mCutoutMode, LMNewCutoutToolVC::Face);

        // Without a key nothing is sent and the same alert shows.
        configure(base::Json { { "cutoutpro_api_host", service.baseUrl() } });
        chooser->onNext();
        ASSERT_TRUE(runUntil([&] { return alert() != nullptr; }));
        EXPECT_TRUE(chooser->btnNext()->isEnabled());
        EXPECT_EQ(service.requestCount("/api/v1/matting"), 2u);
    }

    // A service that sends its answer a byte at a time never stalls; the chooser waits for it no longer than the
    // deadline, and the HUD's Cancel ends the wait at once. Either way the chooser says it could not be done.
    TEST_F(LMNewCutoutToolVCTest, ADrippingServiceEndsAtTheDeadlineOrTheHudsCancel)
    {
        auto drip = mattingRoute(pngBytes({ 20, 20 }), "image/png");
        drip.failure = testing_support::FakeRoute::Failure::Drip;
        answerWith(drip);
        auto chooser = pushChooser(false);
        chooser->onFace();
        for (bool cancel : { false, true }) {
            SCOPED_TRACE(cancel ? "cancel" : "deadline");
            auto requests = service.requestCount();
            chooser->onNext();
            ASSERT_TRUE(service.waitForRequests(requests + 1));
            settle();
            ASSERT_TRUE(kit::ProgressHud::isCancelOfferedForTesting());
            if (cancel) {
                auto* button = host->findView("#progressHudCancel");
                ASSERT_TRUE(button && host->isVisible(*button));
                host->tap(host->centerOf(*button));
            } else {
                loop.advance(LMCutoutProAPIHelper::kDeadlineSeconds);
            }
            ASSERT_TRUE(runUntil([&] { return chooser->btnNext()->isEnabled(); }));
            EXPECT_FALSE(kit::ProgressHud::isVisible());
            EXPECT_FALSE(kit::ProgressHud::isCancelOfferedForTesting());
            auto* sorry = alert();
            ASSERT_TRUE(sorry);
            EXPECT_EQ(sorry->alertTitle(), "Sorry!");
            sorry->dismiss(false);
            settle();
        }
        EXPECT_TRUE(savedCutouts().empty());
        EXPECT_TRUE(delegate->cutouts.empty());
    }

    TEST_F(LMNewCutoutToolVCTest, AnAnswerAfterTheChooserLeftIsOnlySaved)
    {
        // The held request must not time out on a slow machine while the chooser closes.
        auto patient = services::WebServiceEnvironment::current();
        patient.timeoutSeconds = LMCutoutProAPIHelper::kStallTimeoutSeconds;
        auto installedPatient = services::WebServiceEnvironment::install(patient);
        for (bool isFromHome : { false, true }) {
            SCOPED_TRACE(isFromHome);
            // Answered once the chooser has gone.
            auto late = mattingRoute(pngBytes({ 20, 20 }), "image/png");
            late.failure = testing_support::FakeRoute::Failure::HoldUntilReleased;
            answerWith(late);
            auto saved = savedCutouts().size();
            auto requests = service.requestCount();
            WeakRef<LMNewCutoutToolVC> weakChooser;
            {
                auto chooser = pushChooser(isFromHome);
                weakChooser = chooser;
                chooser->onAuto();
                chooser->onNext();
                ASSERT_TRUE(service.waitUntil([&] { return service.heldRequestCount() == 1; }));
                EXPECT_EQ(service.requestCount(), requests + 1);
                chooser->onBackAction();
            }
            settle();
            ASSERT_TRUE(weakChooser.expired()) << "nothing else keeps the chooser";
            service.releaseRequestsHeldNow();
            ASSERT_TRUE(runUntil([&] { return savedCutouts().size() == saved + 1; }));
            EXPECT_TRUE(delegate->cutouts.empty());
            EXPECT_FALSE(recordingScreens.contains("LMEditMainVC"));
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
            EXPECT_FALSE(kit::ProgressHud::isVisible());
            answerWith(mattingRoute(pngBytes({ 40, 30 }), "image/png"));
        }
    }

    TEST_F(LMNewCutoutToolVCTest, BackLeavesTheWayItCame)
    {
        auto pushed = pushChooser(false);
        pushed->onBackAction();
        settle();
        EXPECT_EQ(navigation->viewControllers().size(), 1u);
        presentChooser()->onBackAction();
        settle();
        EXPECT_EQ(navigation->presentedViewController(), nullptr);
        EXPECT_TRUE(delegate->cutouts.empty());
    }

    // With the model on this computer both modes run here and never ask the service, even with one configured.
    TEST_F(LMNewCutoutToolVCTest, WithTheModelAutoAndFaceRunOnThisComputer)
    {
        auto chooser = startAutoOnThisComputer();
        EXPECT_FALSE(chooser->btnNext()->isEnabled());
        EXPECT_TRUE(kit::ProgressHud::isVisible());
        ASSERT_TRUE(runUntil([&] { return chooser->btnNext()->isEnabled(); }));
        EXPECT_FALSE(kit::ProgressHud::isVisible());
        ASSERT_EQ(delegate->cutouts.size(), 1u);
        auto cutout = delegate->cutouts[0];
        EXPECT_EQ(cutout->pixelSize(), (gfx::IntSize { 120, 80 }));
        EXPECT_EQ(cutout->pixelAt(5, 75), photo->pixelAt(5, 75));
        EXPECT_EQ(cutout->pixelAt(110, 75).a, 0) << "the dark corner is gone";

        // The store keeps the transparency.
        ASSERT_TRUE(runUntil([&] { return savedCutouts().size() == 1; }));
        auto saved = gfx::decodeImageFile(base::Paths::documents() / "cutouts" / savedCutouts()[0]);
        ASSERT_TRUE(saved.hasValue());
        EXPECT_EQ(saved.value()->pixelAt(110, 75).a, 0);
        EXPECT_EQ(saved.value()->pixelAt(5, 75).a, 255);

        // No face in the picture: said plainly, and the service is not tried instead.
        auto again = pushChooser(false);
        again->onFace();
        again->onNext();
        ASSERT_TRUE(runUntil([&] { return again->btnNext()->isEnabled() && alert(); }));
        EXPECT_EQ(alert()->message(), cutout::SubjectLifter::kNoFaceMessage);
        EXPECT_EQ(service.requestCount(), 0u);
        EXPECT_EQ(delegate->cutouts.size(), 1u);
    }

    // The HUD's Cancel ends a run on this computer at once, whatever point the work has reached: no alert, nothing
    // saved or delivered, and the chooser runs again. The second run's answer comes after the first's work is
    // over (one queue does both), so by then the cancelled one has had every chance to leave something.
    TEST_F(LMNewCutoutToolVCTest, TheHudsCancelEndsARunOnThisComputerAndLeavesNothing)
    {
        auto chooser = startAutoOnThisComputer();
        ASSERT_TRUE(kit::ProgressHud::isCancelOfferedForTesting());
        // Pressed before the main loop turns, so the answer cannot have been handled yet.
        auto* cancel = dynamic_cast<ui::Button*>(host->findView("#progressHudCancel"));
        ASSERT_TRUE(cancel);
        cancel->sendActions(ui::ControlEvent::TouchUpInside);
        EXPECT_TRUE(chooser->btnNext()->isEnabled());
        EXPECT_FALSE(kit::ProgressHud::isCancelOfferedForTesting());
        settle();
        EXPECT_FALSE(kit::ProgressHud::isVisible());
        EXPECT_EQ(alert(), nullptr);

        chooser->onNext();
        ASSERT_TRUE(runUntil([&] { return delegate->cutouts.size() == 1; }));
        ASSERT_TRUE(runUntil([&] { return savedCutouts().size() == 1; }));
        settle();
        EXPECT_EQ(delegate->cutouts.size(), 1u) << "only the second run delivers";
        EXPECT_EQ(savedCutouts().size(), 1u) << "only the second run is saved";
        EXPECT_EQ(service.requestCount(), 0u);
    }

    // Counts model loads and holds the first at its first step past the start until opened, as a slow disk
    // would; open at the latest when it goes.
    class LoadGate {
    public:
        LoadGate()
            : m_registration(cutout::SubjectLifter::shared().observeLoadsForTesting([this](const auto& step) {
                if (step.done <= 0) {
                    ++m_loads;
                    return;
                }
                std::unique_lock lock(m_mutex);
                if (m_held)
                    return;
                m_held = true;
                m_reached.store(true);
                // Wakes the main loop to see it.
                base::DispatchQueue::main().async([] {});
                m_opened.wait(lock, [this] { return m_open; });
            }))
        {
        }
        ~LoadGate() { open(); }
        bool isReached() const { return m_reached.load(); }
        int loads() const { return m_loads.load(); }
        void open()
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
            m_opened.notify_all();
        }

    private:
        std::mutex m_mutex;
        std::condition_variable m_opened;
        bool m_held { false };
        bool m_open { false };
        std::atomic<bool> m_reached { false };
        std::atomic<int> m_loads { 0 };
        cutout::SubjectLifter::LoadObserverRegistration m_registration;
    };

    // Opening the chooser starts the model's load at once, off the main thread; a second chooser and the lifts
    // after it read the model no more.
    TEST_F(LMNewCutoutToolVCTest, OpeningTheChooserLoadsTheModelOnceOffTheMainThread)
    {
        auto& lifter = cutout::SubjectLifter::shared();
        modelPath = lifter.installModelPathForTesting(freshModel("opened"));
        std::mutex mutex;
        std::vector<std::thread::id> loadThreads;
        auto observer = lifter.observeLoadsForTesting([&](const auto& step) {
            std::lock_guard lock(mutex);
            if (step.done == 0)
                loadThreads.push_back(std::this_thread::get_id());
        });
        EXPECT_FALSE(lifter.isPreparing());
        photo = redL({ 120, 80 });
        auto loads = [&] {
            std::lock_guard lock(mutex);
            return loadThreads.size();
        };
        auto chooser = pushChooser(false);
        ASSERT_TRUE(runUntil([&] { return !lifter.isPreparing(); }));
        EXPECT_EQ(loads(), 1u) << "opening the chooser loads the model";
        EXPECT_FALSE(lifter.isModelWarmForTesting()) << "and leaves the first pass to the first Auto";
        auto again = pushChooser(false);
        EXPECT_FALSE(lifter.isPreparing()) << "the model is loaded already";
        again->onAuto();
        again->onNext();
        ASSERT_TRUE(runUntil([&] { return delegate->cutouts.size() == 1; }));
        ASSERT_EQ(loads(), 1u);
        std::lock_guard lock(mutex);
        EXPECT_NE(loadThreads[0], std::this_thread::get_id());
    }

    // A chooser closed while the model loads keeps the load, and one opened again reads the model no more.
    TEST_F(LMNewCutoutToolVCTest, ClosingTheChooserKeepsTheModelsLoad)
    {
        auto& lifter = cutout::SubjectLifter::shared();
        modelPath = lifter.installModelPathForTesting(freshModel("closed"));
        photo = redL({ 120, 80 });
        host->setFramesWaitForWorkersForTesting(false);
        {
            LoadGate gate;
            auto chooser = pushChooser(false);
            ASSERT_TRUE(runUntil([&] { return gate.isReached(); }));
            navigation->popToRootViewController(false);
            settle();
            gate.open();
            ASSERT_TRUE(runUntil([&] { return !lifter.isPreparing(); }));
            EXPECT_EQ(gate.loads(), 1);
        }
        EXPECT_TRUE(lifter.isModelLoadedForTesting());
        auto again = pushChooser(false);
        EXPECT_FALSE(lifter.isPreparing()) << "the model is loaded already";
    }

    // While the model the chooser's opening began to load still loads, Auto and Face say so under their titles, and
    // no more once it is loaded; a chooser opened with the model loaded says nothing of it, nor does one with a model
    // that cannot be read, once its load has failed.
    TEST_F(LMNewCutoutToolVCTest, AutoAndFaceSayWhileTheModelLoads)
    {
        auto& lifter = cutout::SubjectLifter::shared();
        photo = redL({ 120, 80 });
        host->setFramesWaitForWorkersForTesting(false);
        auto notes = [&](LMNewCutoutToolVC& chooser) {
            std::vector<bool> shown;
            for (int mode : { LMNewCutoutToolVC::Auto, LMNewCutoutToolVC::Face }) {
                auto* note = chooser.modelLoadingNoteForTesting(mode);
                shown.push_back(note && host->isVisible(*note) && note->text() == LMNewCutoutToolVC::kModelLoadingNote);
            }
            return shown;
        };
        const std::vector<bool> both { true, true }, neither { false, false };
        for (bool readable : { true, false }) {
            SCOPED_TRACE(readable ? "a model" : "a damaged model");
            auto damaged = home.path() / "damaged.onnx";
            std::ofstream(damaged, std::ios::binary) << "no model";
            modelPath = lifter.installModelPathForTesting(readable ? freshModel("noted") : damaged);
            {
                LoadGate gate;
                auto chooser = pushChooser(false);
                EXPECT_EQ(chooser->modelLoadingNoteForTesting(LMNewCutoutToolVC::Custom), nullptr);
                ASSERT_TRUE(runUntil([&] { return gate.isReached(); }));
                settle();
                EXPECT_EQ(notes(*chooser), both) << "while the load is held";
                gate.open();
                ASSERT_TRUE(runUntil([&] { return !lifter.isPreparing(); }));
                settle();
                EXPECT_EQ(notes(*chooser), neither) << "once the load has ended";
                navigation->popToRootViewController(false);
                settle();
            }
            auto again = pushChooser(false);
            settle();
            EXPECT_EQ(lifter.isModelLoadedForTesting(), readable);
            if (readable) {
                EXPECT_EQ(notes(*again), neither) << "the model is loaded already";
            }
            navigation->popToRootViewController(false);
            settle();
        }
    }

    // Auto tapped while the model still loads shows the load's progress, and then gives the cut-out it would have
    // given with the model loaded; the HUD's Cancel then ends the run but not the load, which the next run uses.
    TEST_F(LMNewCutoutToolVCTest, AutoDuringTheLoadShowsItsProgressAndCancelStillWorks)
    {
        auto& lifter = cutout::SubjectLifter::shared();
        photo = redL({ 120, 80 });
        // Frames go on while the load is held, as a window's do.
        host->setFramesWaitForWorkersForTesting(false);
        for (bool cancel : { false, true }) {
            SCOPED_TRACE(cancel ? "cancelled" : "waited for");
            modelPath = lifter.installModelPathForTesting(freshModel(cancel ? "cancelled" : "waited"));
            delegate->cutouts.clear();
            auto saved = savedCutouts().size();
            LoadGate gate;
            auto chooser = pushChooser(false);
            ASSERT_TRUE(runUntil([&] { return gate.isReached(); }));
            chooser->onAuto();
            chooser->onNext();
            settle();
            auto* hud = kit::ProgressHud::current();
            ASSERT_TRUE(hud && kit::ProgressHud::isVisible());
            EXPECT_EQ(hud->kind(), kit::ProgressHud::Kind::Progress);
            EXPECT_EQ(hud->status(), LMNewCutoutToolVC::kLoadingStatus);
            EXPECT_GT(hud->progress(), 0);
            EXPECT_LT(hud->progress(), 1);
            ASSERT_TRUE(kit::ProgressHud::isCancelOfferedForTesting());
            if (cancel) {
                auto* button = host->findView("#progressHudCancel");
                ASSERT_TRUE(button && host->isVisible(*button));
                host->tap(host->centerOf(*button));
                settle();
                EXPECT_TRUE(chooser->btnNext()->isEnabled());
                EXPECT_FALSE(kit::ProgressHud::isVisible());
            }
            gate.open();
            ASSERT_TRUE(runUntil([&] { return !lifter.isPreparing() && chooser->btnNext()->isEnabled(); }));
            settle();
            EXPECT_EQ(alert(), nullptr);
            EXPECT_FALSE(kit::ProgressHud::isVisible());
            if (cancel) {
                EXPECT_TRUE(delegate->cutouts.empty());
                EXPECT_EQ(savedCutouts().size(), saved);
                chooser->onNext();
                ASSERT_TRUE(runUntil([&] { return delegate->cutouts.size() == 1; }));
            }
            ASSERT_EQ(delegate->cutouts.size(), 1u);
            auto expected = lifter.liftNowForTesting(photo, cutout::LiftKind::Subject);
            ASSERT_TRUE(expected.image);
            auto& delivered = delegate->cutouts[0];
            ASSERT_EQ(delivered->pixelSize(), expected.image->pixelSize());
            for (int y = 0; y < delivered->pixelHeight(); y += 7) {
                for (int x = 0; x < delivered->pixelWidth(); x += 7)
                    ASSERT_EQ(delivered->pixelAt(x, y), expected.image->pixelAt(x, y)) << x << ", " << y;
            }
            EXPECT_EQ(gate.loads(), 1) << "the load the chooser began is the one used";
            navigation->popToRootViewController(false);
            settle();
        }
    }

    // A damaged model, one crafted to crash the model reader, or neither model nor service: a clear message,
    // nothing saved, and the chooser stays ready. A person who installed the app has no source folder, and a path
    // tells them nothing: the message says what is missing and what puts it there.
    TEST_F(LMNewCutoutToolVCTest, WithoutAUsableModelOrServiceTheChooserSaysWhy)
    {
        struct Case {
            const char* name;
            // The model file's bytes; none when empty.
            std::string model;
            bool service;
            // The model's place comes from VANTOR_SUBJECT_MODEL rather than the app's own.
            bool namedByEnvironment;
            const char* message;
            // What the message must tell: why, or the missing file and what puts it there.
            std::vector<std::string> says;
        };
        auto crafted = base::readFile(testing_support::fixturePath("cutout/subject-model-crafted.onnx"));
        ASSERT_TRUE(crafted.hasValue());
        const Case cases[] = {
            { "damaged model", "ONNX?", true, false, cutout::SubjectLifter::kDamagedModelMessage, {} },
            { "crafted model", crafted.value(), true, false, cutout::SubjectLifter::kDamagedModelMessage,
                { "could not be read" } },
            { "no model, no service", "", false, false, nullptr,
                { "The on-device cut-out model is not installed", "installing Vantor again puts it in place",
                    "use Custom" } },
            { "named model missing", "", false, true, nullptr,
                { "VANTOR_SUBJECT_MODEL names a model file that is not there" } },
        };
        for (const auto& testCase : cases) {
            SCOPED_TRACE(testCase.name);
            auto model = home.path() / (std::string(testCase.name) + ".onnx");
            if (!testCase.model.empty()) {
                std::ofstream(model, std::ios::binary) << testCase.model;
                // Its own digest beside it, as a download may come: it proves nothing.
                std::ofstream(model.string() + ".sha256") << net::Digest::sha256Hex(testCase.model) << "\n";
            }
            testing_support::ScopedEnvironment named(
                "VANTOR_SUBJECT_MODEL", testCase.namedByEnvironment ? model.c_str() : nullptr);
            cutout::SubjectLifter::ModelPathRegistration modelPath;
            if (!testCase.namedByEnvironment)
                modelPath = cutout::SubjectLifter::shared().installModelPathForTesting(model);
            configure(testCase.service
                    ? base::Json { { "cutoutpro_api_key", kServiceKey }, { "cutoutpro_api_host", service.baseUrl() } }
                    : base::Json::object());
            auto chooser = pushChooser(false);
            for (int mode : { LMNewCutoutToolVC::Auto, LMNewCutoutToolVC::Face }) {
                mode == LMNewCutoutToolVC::Auto ? chooser->onAuto() : chooser->onFace();
                chooser->onNext();
                ASSERT_TRUE(runUntil([&] { return chooser->btnNext()->isEnabled() && alert(); }));
                EXPECT_FALSE(kit::ProgressHud::isVisible());
                EXPECT_EQ(alert()->alertTitle(), "Sorry!");
                auto message = alert()->message().value_or("");
                EXPECT_EQ(message, testCase.message ? testCase.message : LMNewCutoutToolVC::notAvailableMessage());
                for (const auto& part : testCase.says)
                    EXPECT_NE(message.find(part), std::string::npos) << part;
                EXPECT_EQ(message.find("make "), std::string::npos) << "no build command for a person using the app";
                EXPECT_EQ(message.find(home.path().string()), std::string::npos) << "no path";
                EXPECT_EQ(message.find(".onnx"), std::string::npos) << "no file name";
                alert()->dismiss(false);
                settle();
            }
            EXPECT_EQ(service.requestCount(), 0u);
            EXPECT_TRUE(delegate->cutouts.empty());
            EXPECT_TRUE(savedCutouts().empty());
            EXPECT_EQ(navigation->topViewController(), chooser.get());
            navigation->popToRootViewController(false);
            settle();
        }
    }

    // The chooser holds the model while it is open, however long; closed, it lets the model go a while after.
    TEST_F(LMNewCutoutToolVCTest, TheModelIsHeldWhileTheChooserIsOpenAndLetGoAWhileAfterItCloses)
    {
        auto& lifter = cutout::SubjectLifter::shared();
        modelPath = lifter.installModelPathForTesting(freshModel("held"));
        auto chooser = pushChooser(false);
        ASSERT_TRUE(runUntil([&] { return !lifter.isPreparing(); }));
        EXPECT_TRUE(lifter.isModelLoadedForTesting());
        loop.advance(cutout::SubjectLifter::kReleaseDelay * 4);
        EXPECT_FALSE(lifter.isReleasePendingForTesting());
        EXPECT_TRUE(lifter.isModelLoadedForTesting()) << "held while the chooser is open";

        chooser->onBackAction();
        settle();
        EXPECT_EQ(navigation->topViewController(), navigation->viewControllers().front().get());
        EXPECT_TRUE(lifter.isReleasePendingForTesting());
        EXPECT_TRUE(lifter.isModelLoadedForTesting()) << "kept a while, for a person who comes back";
        loop.advance(cutout::SubjectLifter::kReleaseDelay);
        EXPECT_TRUE(loop.runUntil([&] { return !lifter.isModelLoadedForTesting(); }, 60));
    }

} // namespace
} // namespace cutout_test

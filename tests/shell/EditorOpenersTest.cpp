/*
 * Tests how AppData's openers put an editing screen on a navigation controller and what they hand
 * it. The fixture registers recording controllers under the storyboard scenes the openers ask for;
 * an opener creates the scene, passes its inputs through the receiver interface and pushes it, and
 * the test reads the inputs back from the top of the stack. Scene registration is static state
 * shared by the process, so it is set up and cleared around each test. Within a test, popAll has
 * to run between two openers, or a leftover editor could be taken for the new one.
 */
#include <gtest/gtest.h>

#include "ShellTestSupport.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/cloud/Credentials.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/gfx/Image.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "shell/AppData.h"
#include "shell/EditorInputs.h"
#include "shell/LMTemplate.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/TempHome.h"

namespace {

using namespace shell;

// Stands in for the editing screen: keeps what the opener handed it.
class RecordingEditor final : public ui::ViewController, public LMEditorInputReceiver {
public:
    // Copies the inputs, so they can be read after the opener has returned and its own argument is
    // gone.
    void applyEditorInputs(const LMEditorInputs& given) override { inputs = given; }
    LMEditorInputs inputs;
};

// The wizard has its own receiver interface and inputs type, so it needs a recorder apart from the
// editor's.
class RecordingWizard final : public ui::ViewController, public LMImageWizardInputReceiver {
public:
    void applyImageWizardInputs(const LMImageWizardInputs& given) override { inputs = given; }
    LMImageWizardInputs inputs;
};

class EditorOpenersTest : public testing::Test,
                          protected testing_support::ManualMainLoop,
                          protected shell_testing::AppFiles {
protected:
    // The storyboard and scene names have to match those the openers look up. Each factory makes a
    // fresh controller, so no inputs carry over from one opening to the next.
    EditorOpenersTest()
    {
        appData = shell_testing::makeAppData(bundle, credentials, remoteConfig);
        ui::Storyboard::registerScene("PhotoEdit", "LMEditMainVC", [] { return base::makeRef<RecordingEditor>(); });
        ui::Storyboard::registerScene(
            "SelectPhoto", "LMImageWizardVC", [] { return base::makeRef<RecordingWizard>(); });
    }
    // Without this, the recorders would stay registered for whatever test runs next in the
    // process.
    ~EditorOpenersTest() override { ui::Storyboard::removeAll(); }

    // The editor the last opener pushed, if it pushed one.
    RecordingEditor* pushedEditor() const
    {
        // A stack of one holds just the plain root controller, which means nothing was pushed. The
        // cast also gives null when the top is another kind of screen, such as the wizard. The
        // pointer does not own the editor, so use it only until popAll.
        return navigation->viewControllers().size() > 1
            ? dynamic_cast<RecordingEditor*>(navigation->topViewController())
            : nullptr;
    }
    void popAll() { navigation->popToRootViewController(false); }

    static Ref<gfx::Image> image(int width, int height)
    {
        return gfx::Image::createTransparent({ width, height }).value();
    }

    std::unique_ptr<AppData> appData;
    // Starts with a root controller in place, so the stack's size is 1 before an opener runs.
    Ref<ui::NavigationController> navigation
        = base::makeRef<ui::NavigationController>(base::makeRef<ui::ViewController>());
};

TEST_F(EditorOpenersTest, ImageAndVideoModes)
{
    struct Case {
        LM_MODE given;
        LM_MODE image;
        LM_MODE video;
    };
    // For a picture, photo and collage turn into design, while touch-up and meme are kept. For a
    // video, meme alone is kept and the other four open as photo.
    const Case cases[] = {
        { LM_MODE::_PHOTO, LM_MODE::_DESIGN, LM_MODE::_PHOTO },
        { LM_MODE::_COLLAGE, LM_MODE::_DESIGN, LM_MODE::_PHOTO },
        { LM_MODE::_DESIGN, LM_MODE::_DESIGN, LM_MODE::_PHOTO },
        { LM_MODE::_TOUCHUP, LM_MODE::_TOUCHUP, LM_MODE::_PHOTO },
        { LM_MODE::_MEME, LM_MODE::_MEME, LM_MODE::_MEME },
    };
    auto picture = image(640, 480);
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.given)));
        appData->openEditorWithImage(picture, std::nullopt, c.given, navigation.get());
        auto* editor = pushedEditor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(c.image, editor->inputs.editMode);
        EXPECT_EQ(picture, editor->inputs.image);
        // Goes by the resulting mode, not the given one: a picture given as _PHOTO opens as
        // _DESIGN and so gets a canvas of its own 640 x 480 size. Touch-up and meme must leave
        // canvasSize unset.
        bool design = c.image == LM_MODE::_DESIGN;
        EXPECT_EQ(design, editor->inputs.canvasSize.has_value());
        if (design) {
            EXPECT_EQ((gfx::Size { 640, 480 }), *editor->inputs.canvasSize);
            EXPECT_EQ(AppData::customCanvasSize(false, 640, 480), editor->inputs.designItem);
            EXPECT_EQ("", editor->inputs.canvasBackgroundImageUrl);
        }
        popAll();

        appData->openEditorForGIF(base::Url::parse("file:///tmp/a.mp4"), c.given, navigation.get());
        // Fetched again because the earlier pointer belongs to the editor that was just popped.
        editor = pushedEditor();
        ASSERT_TRUE(editor);
        EXPECT_EQ(c.video, editor->inputs.editMode);
        EXPECT_EQ(LM_EDIT_SOURCE_TYPE::_GIF, editor->inputs.editSourceType);
        popAll();
    }

    // No image, or an empty one, opens nothing.
    appData->openEditorWithImage(nullptr, std::nullopt, LM_MODE::_DESIGN, navigation.get());
    EXPECT_FALSE(pushedEditor());
}

TEST_F(EditorOpenersTest, SquareCanvasesForCutoutsAndGraphics)
{
    auto cutout = image(10, 10);
    appData->openCutoutEditor(cutout, navigation.get());
    auto* editor = pushedEditor();
    ASSERT_TRUE(editor);
    // The canvas has a fixed size: the 10 x 10 cutout does not affect it.
    EXPECT_EQ((gfx::Size { 1800, 1800 }), editor->inputs.canvasSize);
    EXPECT_EQ(AppData::customCanvasSize(false, 1800, 1800), editor->inputs.designItem);
    EXPECT_EQ(cutout, editor->inputs.cutoutImage);
    popAll();

    appData->openGraphicEditor("https://cdn.example/a.svg", true, std::nullopt, navigation.get());
    editor = pushedEditor();
    ASSERT_TRUE(editor);
    // Compares the whole object, so an unexpected extra entry such as an empty "gifData" would
    // fail as well.
    EXPECT_EQ(
        (base::Json { { "url", "https://cdn.example/a.svg" }, { "isBasicShape", true } }), editor->inputs.graphicItem);
    EXPECT_EQ(LM_MODE::_DESIGN, editor->inputs.editMode);
    popAll();

    // A GIF's bytes reach the canvas in the form it reads them (text bytes, not a JSON binary it skips).
    appData->openGraphicEditor("https://cdn.example/a.gif", false, std::string("GIF89a\0\x01", 8), navigation.get());
    editor = pushedEditor();
    ASSERT_TRUE(editor);
    // The length of 8 is needed because the bytes hold a zero after "GIF89a"; built from the
    // literal alone, the string would end there with 6 bytes. The comparison thus also shows that
    // the bytes past the zero arrive.
    EXPECT_EQ((base::Json { { "gifData", std::string("GIF89a\0\x01", 8) }, { "url", "https://cdn.example/a.gif" } }),
        editor->inputs.graphicItem);
    popAll();

    appData->openImageWizard(cutout, "https://cdn.example/a.png", LM_MODE::_MEME, navigation.get());
    // Reads the top of the stack directly, as pushedEditor looks for the editor's type and would
    // give null for a wizard.
    auto* wizard = dynamic_cast<RecordingWizard*>(navigation->topViewController());
    ASSERT_TRUE(wizard);
    EXPECT_EQ(LM_MODE::_MEME, wizard->inputs.editMode);
    EXPECT_TRUE(wizard->inputs.isFromStartPage);
    EXPECT_EQ("https://cdn.example/a.png", wizard->inputs.imageUrl);
}

TEST_F(EditorOpenersTest, AMissingSceneOpensNothingAndSaysSo)
{
    // Undoes the constructor's registration, so the opener finds no scene to create.
    ui::Storyboard::removeAll();
    std::vector<std::string> lines;
    // The capture writes into lines, so lines is declared first and destroyed last.
    base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
    appData->openEditorForVideo(std::nullopt, LM_MODE::_DESIGN, navigation.get());
    EXPECT_EQ(1u, navigation->viewControllers().size());
    // Stops here on any other number of lines, since the next check reads lines[0].
    ASSERT_EQ(1u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("PhotoEdit/LMEditMainVC is not available"));
}

// Templates are fetched over HTTP from a local fake service, so unlike the other openers this one
// finishes while the main loop runs.
TEST_F(EditorOpenersTest, TemplatesOpenOnlyProjectDocuments)
{
    testing_support::FakeWebService service;
    service.addRoute(shell_testing::closing(testing_support::FakeRoute::json("GET", "/ok.json", R"({"objects":[]})")));
    // Valid JSON, but an array where a project document is an object.
    service.addRoute(shell_testing::closing(testing_support::FakeRoute::json("GET", "/list.json", "[1,2]")));
    service.addRoute(
        shell_testing::closing(testing_support::FakeRoute::json("GET", "/gone.json", R"({"error":1})", 404)));
    // A small compressed answer that inflates to a document far beyond any template.
    service.addRoute(shell_testing::closing(testing_support::FakeRoute::gzippedJson(
        "GET", "/huge.json", R"({"objects":[],"padding":")" + std::string(64 << 20, ' ') + "\"}")));
    struct Case {
        const char* path;
        bool opens;
    };
    // The huge document has the same empty "objects" list as the good one and differs by its
    // padding of 64 << 20 = 67,108,864 spaces, so it is its size that must get it refused.
    const Case cases[]
        = { { "/ok.json", true }, { "/list.json", false }, { "/gone.json", false }, { "/huge.json", false } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<std::string> lines;
        // Made anew for each case, so that a refusal logged for one path cannot end the wait for
        // the next.
        base::ScopedLogCapture capture([&](std::string_view line) { lines.emplace_back(line); });
        LMTemplate item;
        item.src = service.url(c.path);
        item.isEmoji = true;
        appData->openTemplate(item, nullptr, "https://cdn.example/meme.png", LM_MODE::_MEME, navigation.get());
        // Waits for either outcome. Waiting for the editor alone would give the three refused
        // paths nothing to end on, and checking straight away would come before the answer.
        ASSERT_TRUE(loop.runUntil([&] {
            return pushedEditor() || std::any_of(lines.begin(), lines.end(), [](auto& line) {
                return line.find("no project document") != std::string::npos;
            });
        }));
        auto* editor = pushedEditor();
        EXPECT_EQ(c.opens, editor != nullptr);
        if (editor) {
            EXPECT_EQ(LM_MODE::_MEME, editor->inputs.editMode);
            EXPECT_EQ(true, editor->inputs.isEditTemplate);
            // Follows from item.isEmoji, set above; the app icon flag checked next stays false
            // because the item does not ask for it.
            EXPECT_EQ(true, editor->inputs.isEmojiEditMode);
            EXPECT_EQ(false, editor->inputs.isAppIconEditMode);
            // The served document arrives parsed, with nothing added to it.
            EXPECT_EQ((base::Json { { "objects", base::Json::array() } }), editor->inputs.webProjectInfo);
            EXPECT_EQ("https://cdn.example/meme.png", editor->inputs.memeImageUrl);
        }
        popAll();
    }
}

} // namespace

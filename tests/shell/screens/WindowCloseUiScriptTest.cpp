// Closing the window ends the app on a desktop: what the editing screen shows is stored first, as its Back button
// stores it, and the process may go once that is written.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "editor/LMEditorView.h"
#include "editor/LMFolderCopy.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Paths.h"
#include "platform/base/Semaphore.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Application.h"
#include "projects/store/LMKeptCanvases.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppDelegate.h"
#include "tests/shell/screens/AppUiScriptTest.h"
#include "tests/support/EndedProcess.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/UiScriptRoads.h"

namespace {

// A heading typed on the open canvas.
constexpr const char* kHeading = R"(
tap #tool_Text
wait 0.4
tap #btnAddHeading
wait 0.4
type "Kept on close"
tap #btnOk
wait 0.4
)";

class WindowCloseUiScriptTest : public shell_ui_script_test::AppUiScriptTest {
protected:
    // The program's own delegate hears the close.
    WindowCloseUiScriptTest() { ui::Application::shared().setDelegate(base::makeRef<shell::AppDelegate>()); }

    // The texts of the one stored project, or nothing when there is not exactly one.
    static std::optional<std::vector<std::string>> storedTexts()
    {
        auto listed = LMProjectManager::shared().listProjects();
        const auto& folder = LMProjectManager::shared().baseURL();
        if (!listed || listed->size() != 1u || !folder)
            return std::nullopt;
        return textsIn(*folder / listed->front());
    }
    // Calls `visit` with every object of the stored document of the project in that folder; false when the document
    // cannot be read.
    static bool visitDocumentObjects(
        const std::filesystem::path& project, const std::function<void(const base::Json&)>& visit)
    {
        auto bytes = base::readFile(project / LMProjectManager::kProjectFile);
        if (!bytes.hasValue())
            return false;
        std::function<void(const base::Json&)> walk = [&](const base::Json& node) {
            if (node.is_object()) {
                visit(node);
                for (const auto& [key, child] : node.items())
                    walk(child);
            } else if (node.is_array()) {
                for (const auto& child : node)
                    walk(child);
            }
        };
        walk(base::Json::parse(bytes.value(), nullptr, false));
        return true;
    }
    // The texts of the project in that folder, or nothing when its document cannot be read.
    static std::optional<std::vector<std::string>> textsIn(const std::filesystem::path& project)
    {
        std::vector<std::string> texts;
        bool read = visitDocumentObjects(project, [&](const base::Json& node) {
            auto type = node.find("type");
            auto text = node.find("text");
            if (type != node.end() && *type == "Text" && text != node.end() && text->is_string())
                texts.push_back(text->get<std::string>());
        });
        if (!read)
            return std::nullopt;
        return texts;
    }
    // The objects of the one stored project that show a picture file of the project, or 0 when there is not
    // exactly one project.
    static size_t storedPictureCount()
    {
        auto listed = LMProjectManager::shared().listProjects();
        const auto& folder = LMProjectManager::shared().baseURL();
        if (!listed || listed->size() != 1u || !folder)
            return 0;
        auto project = *folder / listed->front();
        size_t pictures = 0;
        visitDocumentObjects(project, [&](const base::Json& node) {
            auto type = node.find("type");
            auto file = node.find("dataUrl");
            if (type != node.end() && *type == "Sprite" && file != node.end() && file->is_string()
                && !file->get<std::string>().empty() && std::filesystem::exists(project / file->get<std::string>()))
                ++pictures;
        });
        return pictures;
    }
    static std::vector<std::string> actionTitles(const ui::AlertController& alert)
    {
        std::vector<std::string> titles;
        for (const auto& action : alert.actions())
            titles.push_back(action->title());
        return titles;
    }
    static void perform(ui::AlertController& alert, const std::string& title)
    {
        for (const auto& action : alert.actions()) {
            if (action->title() == title) {
                alert.performAction(*action);
                return;
            }
        }
        ADD_FAILURE() << "the alert has no action " << title;
    }
    // Holds a Save Elsewhere copy at its first piece: `reached` is told there, and it goes on once `resume` is.
    static auto holdCopyAtItsFirstPiece(base::Semaphore& reached, base::Semaphore& resume)
    {
        return LMFolderCopy::pieceWrittenHook().install([&, first = true](std::uint64_t) mutable {
            if (!std::exchange(first, false))
                return;
            reached.signal();
            resume.wait();
        });
    }
    // From the not-saved alert shown, Save Elsewhere into that folder; the frames go on while the copy runs, as a
    // window's do.
    void saveElsewhere(const std::filesystem::path& folder)
    {
        host->setFramesWaitForWorkersForTesting(false);
        perform(*shownScreen<ui::AlertController>(), LMEditMainVC::kSaveElsewhereTitle);
        host->advance(1.0);
        auto* ask = shownScreen<ui::AlertController>();
        ASSERT_TRUE(ask && ask->textFields().size() == 1u);
        ask->textFields().front()->setText(folder.string());
        perform(*ask, "Save");
        host->advance(1.0);
    }
    // Dark pixels of the window's picture in the canvas, in the strip left of the alert's box.
    size_t darkPixelsLeftOfTheAlert()
    {
        auto canvas = LMEditorView::current();
        auto picture = host->snapshot();
        if (!canvas || !picture)
            return 0;
        auto size = picture->pixelSize();
        std::vector<uint8_t> rgba(size_t(size.width) * size_t(size.height) * 4);
        picture->copyRGBA(rgba.data(), size_t(size.width) * 4, gfx::AlphaFormat::Premultiplied);
        auto frame = canvas->convertRectToView(canvas->bounds(), nullptr);
        double scale = size.width / window->bounds().width();
        double right = (window->bounds().width() - ui::AlertController::kAlertWidth) / 2 - 4;
        size_t dark = 0;
        for (int y = std::max(0, int(frame.minY() * scale)); y < std::min(size.height, int(frame.maxY() * scale));
             ++y) {
            for (int x = std::max(0, int(frame.minX() * scale)); x < int(right * scale); ++x) {
                const auto* p = &rgba[(size_t(y) * size_t(size.width) + size_t(x)) * 4];
                if (p[0] < 60 && p[1] < 60 && p[2] < 60)
                    ++dark;
            }
        }
        return dark;
    }
    // The projects folder made unwritable, a file in its place (which stops root too), and put back; the folder
    // waits beside it meanwhile.
    static std::filesystem::path projectsFolder() { return *LMProjectManager::shared().baseURL(); }
    static void blockProjects()
    {
        auto projects = projectsFolder();
        std::filesystem::rename(projects, projects.parent_path() / "projects-away");
        ASSERT_TRUE(base::writeFile(projects, "not a folder").hasValue());
    }
    static void unblockProjects()
    {
        auto projects = projectsFolder();
        std::filesystem::remove(projects);
        std::filesystem::rename(projects.parent_path() / "projects-away", projects);
    }
    static size_t storedProjectCount()
    {
        auto listed = LMProjectManager::shared().listProjects();
        return listed ? listed->size() : 0;
    }
};

TEST_P(WindowCloseUiScriptTest, ClosingTheWindowStoresTheOpenCanvasAsBackDoes)
{
    run(blankSquareCanvas() + kHeading + "screenshot 91-text-before-close\n", "text");
    ASSERT_TRUE(LMEditorView::current());
    ASSERT_EQ(storedProjectCount(), 0u);
    run("close", "close");
    EXPECT_EQ(storedTexts(), std::optional(std::vector<std::string> { "Kept on close" }))
        << "the close stored the canvas with its text before the app ended";
}

// Closed in the middle of a free drawing: the strokes are kept as its Done keeps them, not only in the thumbnail.
TEST_P(WindowCloseUiScriptTest, ClosingTheWindowWhileDrawingKeepsTheDrawing)
{
    run(blankSquareCanvas() + kHeading + R"(
tap #btnEditBack
wait 0.4
drag #toolCollectionView by -600 0
wait 0.5
tap #tool_Draw
wait 0.5
expect #btnDrawDone
drag #pkCanvasView by 120 60
wait 0.3
)",
        "draw");
    run("close", "close");
    EXPECT_EQ(storedTexts(), std::optional(std::vector<std::string> { "Kept on close" }));
    EXPECT_EQ(storedPictureCount(), 1u) << "the drawing is stored as a picture among the objects";
}

// The projects folder cannot be written (a file in its place stops root too): the close says so and fails the run,
// the canvas is kept aside to be offered at the next start, and the editing screen stays with the alert.
TEST_P(WindowCloseUiScriptTest, AClosingCanvasThatCannotBeSavedIsKeptAndTheEndRefused)
{
    run(blankSquareCanvas() + kHeading, "text");
    ASSERT_NO_FATAL_FAILURE(blockProjects());

    auto closed = runner->run("close", "close");
    ASSERT_FALSE(closed.hasValue()) << "the run ends in the failure, not in silence";
    const std::string message = closed.error().toString();
    EXPECT_NE(message.find("could not be saved"), std::string::npos) << message;
    EXPECT_NE(message.find("Not a directory"), std::string::npos) << message;
    auto kept = LMKeptCanvases::list();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(message.find(kept.front().string()), std::string::npos) << message;
    EXPECT_EQ(textsIn(kept.front()), std::optional(std::vector<std::string> { "Kept on close" }));
    ASSERT_TRUE(editor()) << "the editing screen stays";
    host->advance(1.0);
    auto* alert = shownScreen<ui::AlertController>();
    ASSERT_TRUE(alert);
    EXPECT_NE(message.find(alert->message().value_or("?")), std::string::npos) << "the alert says what the run reports";
    EXPECT_EQ(alert->alertTitle(), std::optional<std::string>(LMEditMainVC::kNotSavedTitle));
    EXPECT_EQ(actionTitles(*alert),
        (std::vector<std::string> { LMEditMainVC::kSaveElsewhereTitle, "Cancel", LMEditMainVC::kQuitAnywayTitle }));
    // The work shows under the alert: the heading's dark letters, left of the alert's box.
    EXPECT_GT(darkPixelsLeftOfTheAlert(), 50u) << "the canvas is drawn under the alert";

    // Saved elsewhere: a typed folder that is no full path, a pipe or the projects database is refused and said so;
    // a folder takes a project copy of the canvas that opens again.
    auto elsewhere = base::Paths::tmp() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    const std::string taken = "Vantor canvas " + kept.front().filename().string();
    std::filesystem::create_directories(elsewhere / taken);
    ASSERT_TRUE(base::writeFile(elsewhere / taken / "mine.txt", "mine").hasValue());
    auto pipe = base::Paths::tmp() / "a-pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto database = base::Paths::documents() / LMProjectFolderManager::kDatabaseFile;
    struct Typed {
        std::string folder;
        std::string title;
        std::string said;
    };
    const Typed typed[] = {
        { "not/a/full/path", LMEditMainVC::kNotSavedTitle, "is not a full folder path" },
        { pipe.string(), LMEditMainVC::kNotSavedTitle, pipe.string() + " is not a folder" },
        { database.string(), LMEditMainVC::kNotSavedTitle, database.string() + " is not a folder" },
        // The copy's name is taken there: it gets a name of its own, and what had the name is left as it is.
        { elsewhere.string(), "Saved", "The canvas is saved in " + elsewhere.string() + "/" + taken + " (2)." },
    };
    // The copy runs off the main thread with its progress shown and a Cancel, which leaves nothing in the folder.
    {
        SCOPED_TRACE("cancelled");
        base::Semaphore reached, resume;
        auto held = holdCopyAtItsFirstPiece(reached, resume);
        ASSERT_NO_FATAL_FAILURE(saveElsewhere(elsewhere));
        ASSERT_TRUE(reached.wait(60)) << "the copy started";
        host->advance(0.5);
        EXPECT_TRUE(kit::ProgressHud::isVisible());
        ASSERT_TRUE(kit::ProgressHud::current());
        EXPECT_EQ(kit::ProgressHud::current()->kind(), kit::ProgressHud::Kind::Progress);
        EXPECT_GT(kit::ProgressHud::current()->progress(), 0.0) << "the first piece is shown";
        EXPECT_FALSE(shownScreen<ui::AlertController>()) << "nothing is told before the copy ends";
        auto* cancel = host->findView("#progressHudCancel");
        ASSERT_TRUE(cancel && host->isVisible(*cancel));
        host->tap(cancel->convertPointToView(cancel->bounds().center(), nullptr));
        resume.signal();
        ASSERT_TRUE(host->finishBackgroundWork().hasValue());
        host->setFramesWaitForWorkersForTesting(true);
        host->advance(1.0);
        EXPECT_FALSE(kit::ProgressHud::isVisible());
        auto* told = shownScreen<ui::AlertController>();
        ASSERT_TRUE(told);
        EXPECT_EQ(told->alertTitle(), std::optional<std::string>(LMEditMainVC::kNotSavedTitle));
        EXPECT_NE(told->message().value_or("").find("cancelled"), std::string::npos) << told->message().value_or("");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere), {}), 1) << "only what was there";
    }
    // Try Again offers the folder typed before: the cancelled copy's, then each refused one's.
    std::string offered = elsewhere.string();
    for (const auto& attempt : typed) {
        SCOPED_TRACE(attempt.folder);
        auto* front = shownScreen<ui::AlertController>();
        ASSERT_TRUE(front);
        perform(*front, LMEditMainVC::kTryAgainTitle);
        host->advance(1.0);
        auto* ask = shownScreen<ui::AlertController>();
        ASSERT_TRUE(ask && ask->textFields().size() == 1u) << "the folder is asked for";
        EXPECT_EQ(ask->textFields().front()->text(), offered);
        ask->textFields().front()->setText(attempt.folder);
        offered = attempt.folder;
        perform(*ask, "Save");
        host->advance(1.0);
        auto* told = shownScreen<ui::AlertController>();
        ASSERT_TRUE(told);
        EXPECT_EQ(told->alertTitle(), std::optional<std::string>(attempt.title)) << told->message().value_or("");
        EXPECT_NE(told->message().value_or("").find(attempt.said), std::string::npos) << told->message().value_or("");
    }
    EXPECT_EQ(textsIn(elsewhere / (taken + " (2)")), std::optional(std::vector<std::string> { "Kept on close" }));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere / taken), {}), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere), {}), 2) << "no temporary folder is left";
    perform(*shownScreen<ui::AlertController>(), "Stay");
    host->advance(1.0);

    // The folder back, the next close of the editing screen stores the canvas and the copy is not needed any more.
    unblockProjects();
    std::optional<base::Expected<void>> again;
    editor()->closeAsTheAppEnds([&](base::Expected<void> result) { again = std::move(result); });
    host->advance(1.0);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->hasValue());
    EXPECT_EQ(storedTexts(), std::optional(std::vector<std::string> { "Kept on close" }));
    EXPECT_TRUE(LMKeptCanvases::list().empty());
}

// Saved elsewhere from the not-saved alert, then Quit: the next start has no kept canvas to offer, since the person
// has it where they put it.
TEST_P(WindowCloseUiScriptTest, ACanvasSavedElsewhereIsNotOfferedAgainAtTheNextStart)
{
    run(blankSquareCanvas() + kHeading, "text");
    ASSERT_NO_FATAL_FAILURE(blockProjects());
    ASSERT_FALSE(runner->run("close", "close").hasValue());
    host->advance(1.0);
    ASSERT_EQ(LMKeptCanvases::list().size(), 1u);
    auto elsewhere = base::Paths::tmp() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    ASSERT_NO_FATAL_FAILURE(saveElsewhere(elsewhere));
    ASSERT_TRUE(host->finishBackgroundWork().hasValue());
    host->setFramesWaitForWorkersForTesting(true);
    host->advance(1.0);
    auto* told = shownScreen<ui::AlertController>();
    ASSERT_TRUE(told);
    ASSERT_EQ(told->alertTitle(), std::optional<std::string>("Saved")) << told->message().value_or("");
    bool quit = false;
    ui::Application::shared().setQuitHandler([&] { quit = true; });
    perform(*told, "Quit");
    host->advance(1.0);
    ui::Application::shared().setQuitHandler(nullptr);
    ASSERT_TRUE(quit);
    unblockProjects();

    auto script = home.path() / "next-start.vui";
    std::ofstream(script) << "wait 1.5\nexpect-not \"A canvas was kept\"\n";
    auto next = testing_support::runProgram(testing_support::programBesideTests("vantor"),
        { "--script", script.string(), "--screenshots", (home.path() / "next-start").string() }, home.path());
    EXPECT_EQ(next.exitCode, 0) << next.standardError;
    EXPECT_TRUE(LMKeptCanvases::list().empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere), {}), 1) << "the copy saved elsewhere stays";
}

// The window closed while "Save Elsewhere…" copies the canvas: the copy stops and removes what it wrote before the
// app's end is over, rather than be cut off with the process and leave its hidden partial folder behind.
TEST_P(WindowCloseUiScriptTest, ClosingTheWindowMidCopyLeavesNothingInTheChosenFolder)
{
    run(blankSquareCanvas() + kHeading, "text");
    ASSERT_NO_FATAL_FAILURE(blockProjects());
    ASSERT_FALSE(runner->run("close", "close").hasValue());
    host->advance(1.0);
    auto elsewhere = base::Paths::tmp() / "elsewhere";
    std::filesystem::create_directories(elsewhere);

    base::Semaphore reached, resume;
    auto held = holdCopyAtItsFirstPiece(reached, resume);
    ASSERT_NO_FATAL_FAILURE(saveElsewhere(elsewhere));
    ASSERT_TRUE(reached.wait(60)) << "the copy started";
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere), {}), 1) << "the partial folder";

    // The window closed again (the headless host takes one close; its end is the application's): the copy goes on
    // from its first piece only once the end has begun.
    ui::Application::shared().terminate();
    resume.signal();
    auto finished = host->finishBackgroundWork();
    ASSERT_TRUE(finished.hasValue()) << finished.error().toString();
    host->setFramesWaitForWorkersForTesting(true);
    host->advance(1.0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere), {}), 0)
        << "nothing of the copy is left in the folder";
    unblockProjects();
}

// Back's save is still waiting for its progress display when the window closes: both saves store the one canvas.
TEST_P(WindowCloseUiScriptTest, ClosingRightAfterBackStoresTheNewCanvasOnce)
{
    run(blankSquareCanvas() + kHeading, "text");
    run("tap #btnEditBack\nwait 0.4\ntap #btnBack\nclose", "back-close");
    EXPECT_EQ(storedProjectCount(), 1u) << "one canvas, one project";
    EXPECT_EQ(storedTexts(), std::optional(std::vector<std::string> { "Kept on close" }));
}

// The video exports' files in the data home's tmp folder.
std::set<std::string> exportFiles()
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(base::Paths::tmp())) {
        if (entry.path().filename().string().starts_with("export_video"))
            names.insert(entry.path().filename().string());
    }
    return names;
}

// A video design's export is the save screen's clip while that shows; once the window closes none of it is
// left, and a canvas's opening has removed what the exports of a process that ended left.
TEST_P(WindowCloseUiScriptTest, NoExportFileOutlivesItsProcess)
{
    pid_t ended = 0;
    ASSERT_NO_FATAL_FAILURE(testing_support::endedProcessId(ended));
    struct Case {
        std::string name;
        bool kept;
    };
    const Case planted[] = {
        { "export_video-" + std::to_string(ended) + "-0.mp4", false },
        // The first process lives on: its export may still be shown.
        { "export_video-1-0.mp4", true },
        { "export_video.mp4", true },
    };
    for (const auto& file : planted)
        ASSERT_TRUE(base::writeFile(base::Paths::tmp() / file.name, "movie").hasValue());

    auto clip = addClip("clip.mp4", 20);
    run(testing_support::roads::editPhotoTool(), "picker");
    run(testing_support::roads::addPicked(pickerCell(clip)) + "tap #btnShare\nwait 3\nexpect #btnSaveVideo\n", "share");
    auto shown = exportFiles();
    for (const auto& file : planted) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(shown.erase(file.name), file.kept ? 1u : 0u);
    }
    ASSERT_EQ(shown.size(), 1u) << "the save screen's clip";
    EXPECT_TRUE(shown.begin()->starts_with("export_video-" + std::to_string(::getpid()) + "-"));

    run("tap #btnBack\nwait 0.6\nclose", "close");
    host->advance(1.0);
    EXPECT_EQ(exportFiles(), (std::set<std::string> { planted[1].name, planted[2].name }));
}

TEST_P(WindowCloseUiScriptTest, ClosingWithNothingChangedStoresNothingAndEndsTheScript)
{
    run(blankSquareCanvas(), "canvas");
    ASSERT_TRUE(LMEditorView::current());
    run("close", "close");
    EXPECT_EQ(storedProjectCount(), 0u) << "an unchanged canvas is no project";
    auto after = runner->run("tap #btnBack", "after");
    ASSERT_FALSE(after.hasValue()) << "nothing is delivered to a closed window";
    EXPECT_NE(after.error().message.find("the window is closed"), std::string::npos) << after.error().message;
}

INSTANTIATE_TEST_SUITE_P(Phone, WindowCloseUiScriptTest, ::testing::Values("iphone"));

} // namespace

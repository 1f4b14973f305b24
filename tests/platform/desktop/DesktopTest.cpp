// The desktop's ways in and out: the user's pictures folder, the file chooser (portal, dialog programs), the
// clipboard for pictures and opening files elsewhere; each with what happens when the desktop lacks it.
#include <cerrno>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/base/FileSystem.h"
#include "platform/desktop/Clipboard.h"
#include "platform/desktop/FileChooser.h"
#include "platform/desktop/FileOpener.h"
#include "platform/desktop/Process.h"
#include "platform/desktop/UserFolders.h"
#include "tests/platform/desktop/DesktopTestSupport.h"
#include "tests/support/HomeAndLoop.h"
#include "tests/support/Idle.h"
#include "tests/support/TempHome.h"

namespace {

using desktop::FileChooser;
using desktop::FileChooserAnswer;
using desktop::FileChooserBackend;
using desktop_test::FakePrograms;
using desktop_test::PrivateBus;
using desktop_test::ScopedEnvironment;
using Outcome = FileChooserAnswer::Outcome;

// A file that cannot be read counts as empty text, so a fake program that never ran shows up as a
// failed comparison.
std::string readText(const std::filesystem::path& file)
{
    return base::readFile(file).valueOr("");
}

TEST(UserFoldersTest, PicturesFolderFromTheUserDirsFile)
{
    struct Case {
        const char* text;
        std::optional<std::filesystem::path> folder;
    };
    // The second text covers blanks around the name and the equals sign, and a closing slash that
    // must go: "/srv/photos/" and "/srv/photos" are unequal as paths. In the third the escaped
    // quotes become plain ones, and the last line needs no line end.
    const Case cases[] = {
        { "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ana/Pictures" },
        { "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR = \"/srv/photos/\"\n", "/srv/photos" },
        { "XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" Shots\"", "/home/ana/My \"Best\" Shots" },
        // The home folder itself turns the folder off; so does a relative path or nothing at all.
        { "XDG_PICTURES_DIR=\"$HOME/\"", std::nullopt },
        { "XDG_PICTURES_DIR=\"$HOME\"", std::nullopt },
        { "XDG_PICTURES_DIR=\"Pictures\"", std::nullopt },
        { "XDG_PICTURES_DIR=$HOME/Pictures", std::nullopt },
        { "XDG_MUSIC_DIR=\"$HOME/Music\"", std::nullopt },
        { "", std::nullopt },
        // A later line wins, as it does for a shell reading the file.
        { "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"", "/home/ana/B" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(desktop::parsePicturesFolder(c.text, "/home/ana"), c.folder);
    }
}

TEST(UserFoldersTest, EnvironmentThenUserDirsFile)
{
    testing_support::TempHome home;
    ScopedEnvironment environment;
    environment.set("HOME", home.path().string());
    environment.set("XDG_CONFIG_HOME", (home.path() / "config").string());
    // The variable beats the file, so it has to be unset for the file to be seen at all.
    environment.set("XDG_PICTURES_DIR", std::nullopt);
    EXPECT_EQ(desktop::picturesFolder(), std::nullopt) << "no file";
    std::filesystem::create_directories(home.path() / "config");
    std::ofstream(home.path() / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    // The $HOME in the file is filled in from the environment, here with the test's own home.
    EXPECT_EQ(desktop::picturesFolder(), home.path() / "Bilder");
    environment.set("XDG_PICTURES_DIR", "/data/pictures");
    // The file still names Bilder at this point, so this passes only if the variable is looked at
    // first.
    EXPECT_EQ(desktop::picturesFolder(), std::filesystem::path("/data/pictures"));
}

TEST(ProcessTest, RunsWithoutAShellAndSurvivesAProgramThatReadsNothing)
{
    testing_support::TempHome home;
    FakePrograms programs(home.path() / "bin");
    // FakePrograms leaves nothing but its own folder on the path, so scripts have to name cat and
    // the like by their full path. This one puts each argument in brackets and then copies its
    // input, which is how "a b" and the input "hi" end up as "[a b]" and a closing "hi".
    programs.add("echoargs", "for a in \"$@\"; do printf '[%s]' \"$a\"; done; /bin/cat");
    auto run = desktop::runProcess({ "echoargs", "a b", "$(touch x)", ";" }, { 'h', 'i' });
    ASSERT_TRUE(run.hasValue()) << run.error().toString();
    EXPECT_EQ(run.value().exitStatus, 0);
    EXPECT_EQ(run.value().output, "[a b][$(touch x)][;]hi");

    // A program that ends without reading a large input must not take this process down with a broken pipe.
    programs.add("quits", "exit 3");
    // 4 << 20 is 4 MiB, far more than a pipe holds by default, so the input cannot all be handed
    // over before the script ends.
    auto quit = desktop::runProcess({ "quits" }, std::vector<uint8_t>(4 << 20, 'x'));
    ASSERT_TRUE(quit.hasValue());
    EXPECT_EQ(quit.value().exitStatus, 3);

    // A program that cannot be started is an error, while one that ran and failed, like the one
    // above, is a value with its exit status.
    EXPECT_FALSE(desktop::runProcess({ "not-installed" }).hasValue());
    EXPECT_EQ(desktop::findProgram("echoargs"), programs.folder() / "echoargs");
    EXPECT_EQ(desktop::findProgram("not-installed"), std::nullopt);
}

TEST(FileChooserTest, AnswersOfDialogProgramsAndFileUris)
{
    // The carriage return of the second line has to go while the blank inside its path stays; the
    // empty line and the relative path are dropped.
    EXPECT_EQ(FileChooser::parseProgramOutput("/a/b.png\n/c d/e.jpg\r\n\nrelative.png\n"),
        (std::vector<std::filesystem::path> { "/a/b.png", "/c d/e.jpg" }));
    EXPECT_TRUE(FileChooser::parseProgramOutput("").empty());

    struct Case {
        const char* uri;
        std::optional<std::filesystem::path> path;
    };
    // Escapes are decoded byte by byte, so %C3%A9 becomes the two bytes of one UTF-8 letter. Only
    // an empty host or localhost means this machine. A cut-off escape is refused, and so is %00,
    // because a zero byte would end the path early in C calls.
    const Case cases[] = {
        { "file:///home/ana/Pictures/cat.png", "/home/ana/Pictures/cat.png" },
        { "file:///home/ana/My%20Pictures/%C3%A9t%C3%A9.jpg", "/home/ana/My Pictures/\xC3\xA9t\xC3\xA9.jpg" },
        { "file://localhost/tmp/a.gif", "/tmp/a.gif" },
        { "file://otherhost/tmp/a.gif", std::nullopt },
        { "https://example.com/a.png", std::nullopt },
        { "file:///tmp/bad%2", std::nullopt },
        { "file:///tmp/nul%00.png", std::nullopt },
        { "file:relative", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(FileChooser::pathFromFileUri(c.uri), c.path);
    }
}

// Runs the chooser against scripts in place of the dialog programs. The request is the same for
// each test, so the arguments that reach a script or the portal can be compared word for word.
class FileChooserProgramTest : public testing::Test {
protected:
    desktop::FileChooserRequest request()
    {
        desktop::FileChooserRequest request;
        request.title = "Photos";
        request.filterName = "Pictures";
        request.mimeTypes = { "image/png" };
        request.patterns = { "*.png", "*.jpg" };
        // An existing folder that differs from run to run, so the expected arguments are built
        // from home.path() too.
        request.folder = home.path();
        return request;
    }
    // No portal: the bus address names nothing.
    FileChooser::Options noPortal()
    {
        return { "unix:path=" + (home.path() / "no-bus").string(), true, { "zenity", "kdialog" } };
    }

    testing_support::TempHome home;
    // Has to stay below home: members are set up in the order of their declaration, and this one
    // needs the folder's path.
    FakePrograms programs { home.path() / "bin" };
};

TEST_F(FileChooserProgramTest, WithoutAPortalTheDialogProgramsAnswerInTurn)
{
    // Kept outside the bin folder, so it is not mistaken for a program. The scripts write their
    // arguments here, one on each line.
    auto arguments = home.path() / "arguments";
    // zenity prints the file and ends with 0; a cancel ends with 1; a broken one with something else.
    programs.add("zenity", "printf '%s\\n' \"$@\" > " + arguments.string() + "; echo /pics/cat.png; exit 0");
    auto answer = FileChooser::choose(request(), noPortal());
    EXPECT_EQ(answer.outcome, Outcome::Chosen);
    EXPECT_EQ(answer.backend, FileChooserBackend::Zenity);
    EXPECT_EQ(answer.files, (std::vector<std::filesystem::path> { "/pics/cat.png" }));
    // Joining an empty name adds a closing slash, so /tmp/x becomes /tmp/x/; zenity then starts
    // inside the folder instead of selecting it in its parent. The filter is built from the
    // patterns, and the MIME types do not appear in it.
    EXPECT_EQ(readText(arguments),
        "--file-selection\n--title=Photos\n--filename=" + (home.path() / "").string()
            + "\n--file-filter=Pictures | *.png *.jpg\n--file-filter=All files | *\n");

    // Adding a name again replaces its script. A cancel has to end the search: kdialog is not
    // installed yet, so going on to it would give Unavailable instead.
    programs.add("zenity", "exit 1");
    EXPECT_EQ(FileChooser::choose(request(), noPortal()).outcome, Outcome::Cancelled);

    // A zenity that cannot show a dialog (no display) hands over to kdialog.
    programs.add("zenity", "exit 255");
    // The script has no exit of its own, so it ends with the status of printf, which is 0. It
    // prints one path on each line, the form that --separate-output asks kdialog for and
    // parseProgramOutput reads.
    programs.add("kdialog", "printf '%s\\n' \"$@\" > " + arguments.string() + "; printf '/a.png\\n/b.png\\n'");
    auto multiple = request();
    multiple.multiple = true;
    answer = FileChooser::choose(multiple, noPortal());
    EXPECT_EQ(answer.backend, FileChooserBackend::Kdialog);
    EXPECT_EQ(answer.files, (std::vector<std::filesystem::path> { "/a.png", "/b.png" }));
    // Unlike zenity, kdialog gets the folder without a closing slash and as an argument of its own
    // after --getopenfilename, followed by the filter.
    EXPECT_EQ(readText(arguments),
        "--title\nPhotos\n--multiple\n--separate-output\n--getopenfilename\n" + home.path().string()
            + "\nPictures (*.png *.jpg)\n");

    // Nothing at all: the answer says why, so the picker can tell the user and keep its own grid.
    std::filesystem::remove(programs.folder() / "zenity");
    std::filesystem::remove(programs.folder() / "kdialog");
    answer = FileChooser::choose(request(), noPortal());
    EXPECT_EQ(answer.outcome, Outcome::Unavailable);
    // The message gathers a reason from each way that was tried, the portal first and then both
    // programs, so all three have to be found in it.
    EXPECT_NE(answer.message.find("session bus"), std::string::npos) << answer.message;
    EXPECT_NE(answer.message.find("zenity is not installed"), std::string::npos) << answer.message;
    EXPECT_NE(answer.message.find("kdialog is not installed"), std::string::npos) << answer.message;
    EXPECT_TRUE(answer.noneInstalled);

    // A chooser that is there but fails is not a missing one.
    programs.add("zenity", "exit 255");
    answer = FileChooser::choose(request(), noPortal());
    EXPECT_EQ(answer.outcome, Outcome::Unavailable);
    EXPECT_FALSE(answer.noneInstalled);
    EXPECT_NE(answer.message.find("zenity ended with status 255"), std::string::npos) << answer.message;
}

TEST_F(FileChooserProgramTest, ThePortalAnswersOverTheSessionBus)
{
    PrivateBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    // The path tells who answered: the portal is never given this file, so it can only come from
    // the script.
    programs.add("zenity", "echo /from/zenity.png");
    FileChooser::Options options { bus.address(), true, { "zenity" } };

    // A bus without a portal: the dialog program stands in.
    EXPECT_EQ(FileChooser::choose(request(), options).backend, FileChooserBackend::Zenity);
    // Without the program too, the portal counts as missing, and the reason reads without the bus's error names.
    auto none = FileChooser::choose(request(), { bus.address(), true, { "kdialog" } });
    // zenity is installed but not in this list, and kdialog is in the list but not installed. Only
    // listed programs may be run, so nothing is left to answer.
    EXPECT_EQ(none.outcome, Outcome::Unavailable);
    EXPECT_TRUE(none.noneInstalled);
    EXPECT_NE(none.message.find("no desktop portal: "), std::string::npos) << none.message;
    EXPECT_EQ(none.message.find("Error"), std::string::npos) << none.message;

    // The portal appears on a bus that the calls above have already used, so its absence must not
    // be remembered from one call to the next. Code 0 stands for files that were chosen; the web
    // address among them is no local file and has to be left out of the answer.
    ASSERT_TRUE(bus.startPortal(0, { "file:///home/ana/My%20Pictures/cat.png", "https://example.com/x.png" }));
    auto answer = FileChooser::choose(request(), options);
    EXPECT_EQ(answer.outcome, Outcome::Chosen);
    EXPECT_EQ(answer.backend, FileChooserBackend::Portal);
    EXPECT_EQ(answer.files, (std::vector<std::filesystem::path> { "/home/ana/My Pictures/cat.png" }));
    auto requests = bus.requests();
    // The earlier calls found no portal on the bus, so only the last one has left a request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "OpenFile");
    EXPECT_EQ(requests[0].title, "Photos");
    EXPECT_FALSE(requests[0].multiple);
    EXPECT_EQ(requests[0].filterMimeTypes, (std::vector<std::string> { "image/png" }));
    EXPECT_EQ(requests[0].currentFolder, home.path().string());
}

TEST_F(FileChooserProgramTest, APortalCancelIsTheUsersAnswer)
{
    PrivateBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    // A program that would answer at once: falling back to it after the cancel would turn the
    // outcome into Chosen, and a real user would face a second dialog.
    programs.add("zenity", "echo /from/zenity.png");
    // Code 1 is the portal's way of saying that the user cancelled, and it comes without files.
    ASSERT_TRUE(bus.startPortal(1, {}));
    auto answer = FileChooser::choose(request(), { bus.address(), true, { "zenity" } });
    EXPECT_EQ(answer.outcome, Outcome::Cancelled);
    EXPECT_EQ(answer.backend, FileChooserBackend::Portal);
}

// Whoever asked for the chooser may go while it is open (the picker cancelled, its screen gone): closing the handle
// takes the desktop's dialog away, and its answer goes nowhere.
TEST_F(FileChooserProgramTest, ClosingTheHandleClosesThePortalsRequest)
{
    PrivateBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    testing_support::ManualMainLoop main;
    // The script creates this file as soon as it runs, so the file's absence at the end proves
    // that there was no fallback.
    auto fallback = home.path() / "zenity-ran";
    programs.add("zenity", ": > " + fallback.string() + "; echo /from/zenity.png");
    // This portal takes the request but never sends a response, like a dialog that stays open.
    ASSERT_TRUE(bus.startHoldingPortal());
    int answers = 0;
    auto chooser
        = FileChooser::open(request(), [&](FileChooserAnswer) { ++answers; }, { bus.address(), true, { "zenity" } });
    // The portal has to know the request before the handle goes, or there would be nothing to
    // close.
    ASSERT_TRUE(testing_support::waitUntil([&] { return bus.requests().size() == 1; }, "the portal's request"));

    // Dropping the last handle has to do what close() does in the next test.
    chooser = nullptr;
    ASSERT_TRUE(testing_support::waitUntil([&] { return !bus.closedRequests().empty(); }, "the request's Close"));
    auto closed = bus.closedRequests();
    ASSERT_EQ(closed.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // path begins with the prefix.
    EXPECT_EQ(closed[0].rfind("/org/freedesktop/portal/desktop/request/", 0), 0u) << closed[0];
    // An answer that was queued while closing gets its chance to arrive here, before the count is
    // checked.
    main.loop.runUntilIdle();
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(std::filesystem::exists(fallback)) << "a closed portal's chooser is not one that is missing";
}

TEST_F(FileChooserProgramTest, ClosingTheHandleEndsTheDialogProgram)
{
    testing_support::ManualMainLoop main;
    // The script writes its process id to a .part file and renames that, so this file appears only
    // once it is complete. Without the rename the test could read it while still empty, and
    // std::stoi would throw.
    auto pidFile = home.path() / "zenity.pid";
    // Still open, as a dialog the user has not answered; exec keeps the script's process id for the dialog.
    programs.add("zenity",
        "echo $$ > " + pidFile.string() + ".part; /bin/mv " + pidFile.string() + ".part " + pidFile.string()
            + "; exec /bin/sleep 600 2>/dev/null");
    int answers = 0;
    auto chooser = FileChooser::open(
        request(), [&](FileChooserAnswer) { ++answers; }, noPortal());
    ASSERT_TRUE(testing_support::waitUntil([&] { return std::filesystem::exists(pidFile); }, "zenity to start"));
    pid_t pid = std::stoi(readText(pidFile));
    // Signal 0 is not delivered; it only asks whether the process exists. It succeeds for a zombie
    // too, which is why the check after closing insists on ESRCH.
    ASSERT_EQ(::kill(pid, 0), 0) << "zenity is running";

    chooser->close();
    // Gone, not a zombie: the chooser's thread reaped it. A failed run does not leave its dialog behind.
    if (!testing_support::waitUntil(
            [&] { return ::kill(pid, 0) != 0 && errno == ESRCH; }, "zenity to be ended and reaped"))
        ::kill(pid, SIGKILL);
    // As above, lets a late answer arrive before the count is checked: ending the program must not
    // be passed on as a cancel.
    main.loop.runUntilIdle();
    EXPECT_EQ(answers, 0);
}

class ClipboardTest : public testing::Test {
protected:
    ClipboardTest()
    {
        // The session the tests run in must not choose the program, so both variables start unset
        // and a test sets what it needs.
        environment.set("WAYLAND_DISPLAY", std::nullopt);
        environment.set("DISPLAY", std::nullopt);
    }
    testing_support::TempHome home;
    FakePrograms programs { home.path() / "bin" };
    ScopedEnvironment environment;
};

TEST_F(ClipboardTest, TheSessionPicksTheProgramAndThePictureGoesToItsInput)
{
    auto received = home.path() / "received";
    auto arguments = home.path() / "arguments";
    // The same script serves both programs: copyCommand tells which one is picked, and the
    // received file shows that the bytes arrived.
    std::string keep = "printf '%s\\n' \"$@\" > " + arguments.string() + "; /bin/cat > " + received.string();
    programs.add("wl-copy", keep);
    programs.add("xclip", keep);
    // Contains a zero byte and line ends, so a copy that treated the picture as text would come
    // out different.
    std::vector<uint8_t> png { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 1, 2, 3 };

    struct Case {
        const char* wayland;
        const char* x11;
        std::optional<std::vector<std::string>> command;
    };
    // With both displays set Wayland wins, as the second row shows; with neither there is no
    // command, and copying has to fail.
    const Case cases[] = {
        { "wayland-0", nullptr, std::vector<std::string> { "wl-copy", "--type", "image/png" } },
        { "wayland-0", ":0", std::vector<std::string> { "wl-copy", "--type", "image/png" } },
        { nullptr, ":0", std::vector<std::string> { "xclip", "-selection", "clipboard", "-t", "image/png", "-i" } },
        { nullptr, nullptr, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wayland ? c.wayland : "-") + " " + (c.x11 ? c.x11 : "-"));
        environment.set("WAYLAND_DISPLAY", c.wayland ? std::optional<std::string>(c.wayland) : std::nullopt);
        environment.set("DISPLAY", c.x11 ? std::optional<std::string>(c.x11) : std::nullopt);
        EXPECT_EQ(desktop::Clipboard::copyCommand("image/png"), c.command);
        // Without this the second case could pass on the bytes that the first one left behind.
        std::filesystem::remove(received);
        auto copied = desktop::Clipboard::copyNow(png, "image/png");
        EXPECT_EQ(copied.hasValue(), c.command.has_value());
        if (c.command) {
            // The string is built from the whole range, because building it from a plain pointer
            // would stop at the zero byte.
            EXPECT_EQ(readText(received), std::string(png.begin(), png.end()));
        }
    }
}

TEST_F(ClipboardTest, WithoutAProgramOrWithAFailingOneTheErrorSaysSo)
{
    environment.set("WAYLAND_DISPLAY", "wayland-0");
    // The bin folder is still empty here. Although the session is a Wayland one, the error has to
    // name both programs.
    auto none = desktop::Clipboard::copyNow({ 1, 2 }, "image/png");
    ASSERT_FALSE(none.hasValue());
    EXPECT_NE(none.error().message.find("wl-copy"), std::string::npos);
    EXPECT_NE(none.error().message.find("xclip"), std::string::npos);

    // Reads all of its input before failing, so the status is the only thing that can go wrong and
    // not a broken pipe as well.
    programs.add("wl-copy", "/bin/cat > /dev/null; exit 1");
    auto failed = desktop::Clipboard::copyNow({ 1, 2 }, "image/png");
    ASSERT_FALSE(failed.hasValue());
    EXPECT_EQ(failed.error().message, "wl-copy failed (status 1)");
}

class FileOpenerTest : public testing::Test {
protected:
    // The members are ready before this body runs, so the folder exists and the file's path is
    // known. The stream closes at the end of the statement, which puts the text on disk.
    FileOpenerTest() { std::ofstream(file) << "picture"; }
    testing_support::TempHome home;
    FakePrograms programs { home.path() / "bin" };
    // The blank in the name would show if the path were split into two arguments on its way.
    std::filesystem::path file { home.path() / "My Picture.png" };
};

TEST_F(FileOpenerTest, WithoutAPortalXdgOpenOpensTheFileOrItsFolder)
{
    desktop::FileOpener::Options noPortal { "unix:path=" + (home.path() / "no-bus").string(), true };
    // The bin folder is empty until xdg-open is added below, so both ways of opening the file are
    // missing.
    auto missing = desktop::FileOpener::openWithNowForTesting(file, noPortal);
    ASSERT_FALSE(missing.hasValue()) << "neither a portal nor xdg-open";
    EXPECT_NE(missing.error().message.find("xdg-open is not installed"), std::string::npos);

    auto arguments = home.path() / "arguments";
    // Appends instead of overwriting, so the two calls below leave their arguments in the order in
    // which they were made.
    programs.add("xdg-open", "printf '%s\\n' \"$@\" >> " + arguments.string());
    EXPECT_TRUE(desktop::FileOpener::openWithNowForTesting(file, noPortal).hasValue());
    EXPECT_TRUE(desktop::FileOpener::showInFolderNowForTesting(file, noPortal).hasValue());
    // Showing a file in its folder hands xdg-open the folder, since it has no way to select a file
    // inside one.
    EXPECT_EQ(readText(arguments), file.string() + "\n" + home.path().string() + "\n");

    // xdg-open would still report success here, so the failure has to come from the file being
    // absent. This has to stay ahead of the script that fails.
    EXPECT_FALSE(desktop::FileOpener::openWithNowForTesting(home.path() / "gone.png", noPortal).hasValue());
    programs.add("xdg-open", "exit 4");
    auto failed = desktop::FileOpener::openWithNowForTesting(file, noPortal);
    ASSERT_FALSE(failed.hasValue());
    EXPECT_EQ(failed.error().message, "xdg-open failed (status 4)");
}

TEST_F(FileOpenerTest, ThePortalGetsTheFileItselfAndAsksForTheProgram)
{
    PrivateBus bus;
    if (bus.address().empty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_TRUE(bus.startPortal(0, {}));
    // No xdg-open has been added in this test, so success can only come from the portal.
    desktop::FileOpener::Options options { bus.address(), true };
    EXPECT_TRUE(desktop::FileOpener::openWithNowForTesting(file, options).hasValue());
    EXPECT_TRUE(desktop::FileOpener::showInFolderNowForTesting(file, options).hasValue());
    auto requests = bus.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The file chooser's interface has a method called OpenFile too, so the method's name alone
    // would not tell them apart.
    EXPECT_EQ(requests[0].interface, "org.freedesktop.portal.OpenURI");
    EXPECT_EQ(requests[0].method, "OpenFile");
    EXPECT_TRUE(requests[0].ask);
    EXPECT_EQ(requests[0].fdTarget, file.string());
    EXPECT_EQ(requests[1].method, "OpenDirectory");
    // The portal is given the file even when the folder is to be shown and finds the folder
    // itself, whereas xdg-open gets the folder.
    EXPECT_EQ(requests[1].fdTarget, file.string());
}

} // namespace

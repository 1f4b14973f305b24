// The program's close as a person meets it. A canvas that cannot be saved fails the run, saying why, and is offered
// back at the next start. The program killed while its close saves a new canvas leaves no half project among the
// projects (a folder the sticker browser and the lists would take for one), and the next start sweeps what the save
// left aside.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "projects/store/LMKeptCanvases.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ProjectStores.h"
#include "tests/support/TempHome.h"
#include "tests/support/UiScriptRoads.h"

extern char** environ;

namespace {

// Watches the projects folder and every folder made below it, counting what appears there.
class ProjectsWatch {
public:
    explicit ProjectsWatch(const std::filesystem::path& projects)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        add(projects);
    }
    ~ProjectsWatch() { ::close(m_fd); }

    int fd() const { return m_fd; }

    // The changes read now (a name made, or renamed in), watching the folders among them.
    int read()
    {
        alignas(inotify_event) char buffer[8192];
        int changes = 0;
        for (ssize_t length; (length = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + length;) {
                auto* event = reinterpret_cast<inotify_event*>(at);
                at += sizeof(inotify_event) + event->len;
                if (!(event->mask & (IN_CREATE | IN_MOVED_TO)))
                    continue;
                ++changes;
                if ((event->mask & IN_ISDIR) && m_folders.contains(event->wd))
                    add(m_folders[event->wd] / event->name);
            }
        }
        return changes;
    }

private:
    void add(const std::filesystem::path& folder)
    {
        int wd = inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_MOVED_TO);
        if (wd >= 0)
            m_folders[wd] = folder;
    }

    int m_fd;
    std::map<int, std::filesystem::path> m_folders;
};

pid_t spawn(const std::vector<std::string>& words, const std::filesystem::path& output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> copy = words;
    std::vector<char*> argv;
    for (auto& word : copy)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// A heading typed on the start page's blank canvas, then the window's close.
std::string headingThenClose()
{
    return testing_support::roads::blankSquareCanvas()
        + "tap #tool_Text\nwait 0.4\ntap #btnAddHeading\nwait 0.4\ntype \"Kept on close\"\ntap #btnOk\nwait "
          "0.4\nclose\n";
}

TEST(ProgramCloseTest, ACanvasThatCannotBeSavedFailsTheRunAndIsOfferedAtTheNextStart)
{
    auto program = testing_support::programBesideTests("vantor");
    testing_support::TempHome home;
    auto projects = home.path() / "group" / "projects";
    std::filesystem::create_directories(projects.parent_path());
    std::ofstream(projects) << "a file where the projects folder should be";
    auto script = home.path() / "close.vui";
    std::ofstream(script) << headingThenClose();
    auto shots = (home.path() / "shots").string();
    auto closed
        = testing_support::runProgram(program, { "--script", script.string(), "--screenshots", shots }, home.path());
    EXPECT_EQ(closed.exitCode, 1) << "the run does not end as if the canvas were kept";
    EXPECT_NE(closed.standardError.find("The project could not be saved (cannot make a project folder in "
                  + projects.string() + ": Not a directory). A copy of the canvas is kept in "),
        std::string::npos)
        << closed.standardError;

    std::filesystem::remove(projects);
    std::ofstream(script) << "wait 1.5\nexpect \"A canvas was kept\"\ntap \"Open\"\nwait 1.5\n";
    auto reopened
        = testing_support::runProgram(program, { "--script", script.string(), "--screenshots", shots }, home.path());
    EXPECT_EQ(reopened.exitCode, 0) << reopened.standardError;
    auto store = testing_support::installProjectsInTestGroup();
    auto listed = LMProjectManager::shared().listProjects();
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u) << "the kept canvas is a project now";
    auto document = LMProjectManager::shared().loadProject(listed->front());
    ASSERT_TRUE(document);
    EXPECT_NE(document->dump().find("Kept on close"), std::string::npos);
    EXPECT_TRUE(LMKeptCanvases::list().empty());
}

TEST(ProgramCloseTest, AKilledCloseLeavesNoHalfProjectAndTheNextStartSweeps)
{
    auto program = testing_support::programBesideTests("vantor");
    struct Case {
        const char* when;
        // The change under the projects folder at which the program is ended.
        int change;
        int signal;
    };
    const Case cases[] = {
        { "killed as the project's folder appears", 1, SIGKILL },
        { "killed as its first file appears", 2, SIGKILL },
        { "killed while its files are written", 5, SIGKILL },
        { "terminated while its files are written", 5, SIGTERM },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        testing_support::TempHome home;
        auto projects = home.path() / "group" / "projects";
        std::filesystem::create_directories(projects);
        auto script = home.path() / "close.vui";
        std::ofstream(script) << headingThenClose();
        ProjectsWatch watch(projects);
        pid_t child = spawn({ program.string(), "--headless", "--script", script.string(), "--screenshots",
                                (home.path() / "shots").string() },
            home.path() / "output");
        ASSERT_GT(child, 0);
        int childFd = int(syscall(SYS_pidfd_open, child, 0));
        ASSERT_GE(childFd, 0);
        // Waits for the change (or the program's end), however long the program takes to get there.
        bool ended = false;
        for (int seen = 0; seen < c.change && !ended;) {
            pollfd waits[] = { { watch.fd(), POLLIN, 0 }, { childFd, POLLIN, 0 } };
            ASSERT_GT(poll(waits, 2, 120'000), 0) << "neither a change nor the program's end";
            seen += watch.read();
            ended = waits[1].revents != 0 && seen < c.change;
        }
        if (!ended)
            kill(child, c.signal);
        int status = 0;
        waitpid(child, &status, 0);
        ::close(childFd);
        EXPECT_FALSE(ended) << "the program ended before the change";

        for (const auto& entry : std::filesystem::directory_iterator(projects)) {
            std::string name = entry.path().filename().string();
            if (name.starts_with('.'))
                continue;
            for (const char* file : { "project.lumetto", "thumbnail.png", "sticker.png" })
                EXPECT_TRUE(std::filesystem::exists(entry.path() / file)) << name << " is a project without " << file;
        }
        // The next start.
        auto store = testing_support::installProjectsInTestGroup();
        for (const auto& entry : std::filesystem::directory_iterator(projects))
            EXPECT_FALSE(entry.path().filename().string().starts_with('.')) << entry.path() << " stays after the start";
    }
}

} // namespace

// The hand-off tool: what it tells the app a file is, the hand-off file and query it writes, and how it falls
// back when the desktop has no handler for the app's scheme.
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "extensions/action/AEAppData.h"
#include "extensions/action/ActionViewController.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/base/Url.h"
#include "tests/support/TempHome.h"

namespace {

std::span<const std::uint8_t> bytes(const std::string& text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

TEST(ActionHandOffTest, TypeComesFromTheFirstBytes)
{
    struct Case {
        const char* name;
        std::string head;
        std::optional<std::string> type;
    };
    const Case cases[] = {
        { "png", "\x89PNG\r\n\x1a\n....", "public.png" },
        { "jpeg", "\xFF\xD8\xFF\xE0....", "public.jpeg" },
        { "gif87", "GIF87a....", "com.compuserve.gif" },
        { "gif89", "GIF89a....", "com.compuserve.gif" },
        { "mp4", std::string("\0\0\0\x18", 4) + "ftypisom", "public.mpeg-4" },
        { "mov", std::string("\0\0\0\x14", 4) + "ftypqt  ", "com.apple.quicktime-movie" },
        { "heic is a still in a movie's box", std::string("\0\0\0\x18", 4) + "ftypheic", std::nullopt },
        { "text", "hello world", std::nullopt },
        { "too short", "\x89PN", std::nullopt },
        { "empty", "", std::nullopt },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AEActionBaseVC::typeIdentifier(bytes(c.head)), c.type);
    }
}

class ActionHandOffRunTest : public testing::Test {
protected:
    ActionHandOffRunTest()
    {
        action.viewDidLoad();
        action.openWithHandler = [this](const std::vector<std::string>& argv) -> base::Expected<void> {
            handler.push_back(argv);
            if (!handlerWorks)
                return base::makeError(base::ErrorCode::Io, "no handler");
            return {};
        };
        action.startApp = [this](const std::vector<std::string>& argv) -> base::Expected<void> {
            started.push_back(argv);
            if (!appStarts)
                return base::makeError(base::ErrorCode::Io, "not installed");
            return {};
        };
        action.appProgram = "/opt/vantor/vantor";
    }

    std::filesystem::path input(const std::string& name, const std::string& content)
    {
        auto file = home.path() / name;
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }
    std::filesystem::path handOff() const { return base::Paths::groupContainer() / "temp" / "action-temp-file"; }

    testing_support::TempHome home;
    ActionViewController action;
    std::vector<std::vector<std::string>> handler;
    std::vector<std::vector<std::string>> started;
    bool handlerWorks { true };
    bool appStarts { true };
};

TEST_F(ActionHandOffRunTest, TheFileIsStoredAndTheAppOpenedOnItThroughTheScheme)
{
    std::string gif = "GIF89a" + std::string(1000, '\x01');
    std::string message;
    ASSERT_EQ(action.handleInputItems(input("clip & co #1.gif", gif), message), 0) << message;
    ASSERT_EQ(handler.size(), 1u);
    ASSERT_EQ(handler[0].size(), 2u);
    EXPECT_EQ(handler[0][0], "xdg-open");
    EXPECT_TRUE(started.empty());
    // The app reads back exactly the file's address and the type from the query.
    auto url = base::Url::parse(handler[0][1]);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "vantorphotoeditor");
    EXPECT_EQ(url->host(), "edit");
    EXPECT_EQ(url->components().firstQueryValue("url"), base::Url::fileUrl(handOff()).absoluteString());
    EXPECT_EQ(url->components().firstQueryValue("type"), "com.compuserve.gif");
    EXPECT_EQ(base::readFile(handOff()).value(), gif);

    // The next hand-off replaces the file.
    ASSERT_EQ(action.handleInputItems(input("b.png", "\x89PNG\r\n\x1a\nrest"), message), 0);
    EXPECT_EQ(base::readFile(handOff()).value(), "\x89PNG\r\n\x1a\nrest");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(handOff().parent_path()), {}), 1);
}

TEST_F(ActionHandOffRunTest, WithoutAHandlerTheAppIsStartedWithTheUrl)
{
    handlerWorks = false;
    std::string message;
    ASSERT_EQ(action.handleInputItems(input("a.jpg", "\xFF\xD8\xFF\xE0 jpeg"), message), 0) << message;
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0][0], "/opt/vantor/vantor");
    EXPECT_EQ(started[0][1], handler[0][1]);

    appStarts = false;
    EXPECT_EQ(action.handleInputItems(input("a.jpg", "\xFF\xD8\xFF\xE0 jpeg"), message), 1);
    EXPECT_EQ(message, "the app could not be opened");
}

TEST_F(ActionHandOffRunTest, NothingIsHandedOffForWhatTheAppCannotOpen)
{
    struct Case {
        const char* name;
        std::filesystem::path file;
        std::string message;
    };
    auto text = input("notes.txt", "hello");
    auto empty = input("empty.png", "");
    // A name's line break and escape bytes reach the message spelled out.
    auto odd = input("two\nlines\x1b[31m.txt", "hello");
    std::vector<Case> cases {
        { "odd name", odd,
            (home.path() / "two\\nlines\\x1b[31m.txt").string() + " is not a PNG, JPEG, GIF, MP4 or MOV file" },
        { "missing", home.path() / "missing.png", "not a file: " + (home.path() / "missing.png").string() },
        { "folder", home.path(), "not a file: " + home.path().string() },
        { "text", text, text.string() + " is not a PNG, JPEG, GIF, MP4 or MOV file" },
        { "empty", empty, empty.string() + " is not a PNG, JPEG, GIF, MP4 or MOV file" },
    };
    // A file the user may not read says so. Without permissions a file is still read by root, who cannot read a
    // write-only setting of the kernel.
    auto locked = input("locked.png", "\x89PNG\r\n\x1a\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    if (::access(locked.c_str(), R_OK) == 0)
        locked = "/proc/sys/vm/compact_memory";
    // (A system without such a setting leaves the case out.)
    if (std::filesystem::is_regular_file(locked) && ::access(locked.c_str(), R_OK) != 0)
        cases.push_back({ "unreadable", locked, "cannot read " + locked.string() + ": Permission denied" });
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        EXPECT_EQ(action.handleInputItems(c.file, message), 1);
        EXPECT_EQ(message, c.message);
    }
    EXPECT_TRUE(handler.empty());
    EXPECT_FALSE(std::filesystem::exists(handOff()));
}

TEST_F(ActionHandOffRunTest, NoSchemeOpensNothing)
{
    action.mAppURLScheme.clear();
    std::string message;
    EXPECT_EQ(action.handleInputItems(input("a.png", "\x89PNG\r\n\x1a\n"), message), 1);
    EXPECT_TRUE(handler.empty());
    EXPECT_TRUE(started.empty());
}

// What may lie in the container when the tool runs, put there by anything that shares it: the bytes go to the
// hand-off file in the container's own "temp" folder or nowhere, never through a link to a file outside.
TEST_F(ActionHandOffRunTest, NothingPlantedInTheContainerIsWrittenThrough)
{
    auto outside = home.path() / "outside";
    std::filesystem::create_directories(outside);
    auto victim = outside / "victim.txt";
    auto temp = handOff().parent_path();
    auto linkAt = [&](const std::filesystem::path& name) {
        std::filesystem::remove_all(name);
        std::filesystem::create_symlink(victim, name);
    };
    auto linkTemp = [&] {
        std::filesystem::remove_all(temp);
        std::filesystem::create_directory_symlink(outside, temp);
    };
    struct Case {
        const char* name;
        // Plants before the tool starts (false: between its set-up and its write).
        std::function<void()> plant;
        bool beforeSetup;
        bool handedOff;
    };
    const Case cases[] = {
        { "a link at this run's old partial name",
            [&] { linkAt(temp / ("action-temp-file.partial-" + std::to_string(::getpid()))); }, true, true },
        { "the same, planted after the set-up",
            [&] { linkAt(temp / ("action-temp-file.partial-" + std::to_string(::getpid()))); }, false, true },
        { "a link at the hand-off name", [&] { linkAt(handOff()); }, true, true },
        { "temp is a link to a folder outside", linkTemp, true, false },
        { "temp becomes a link after the set-up", linkTemp, false, false },
    };
    std::string gif = "GIF89a" + std::string(64, '\x02');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(temp);
        std::filesystem::create_directories(temp);
        for (const auto& entry : std::filesystem::directory_iterator(outside))
            std::filesystem::remove_all(entry.path());
        std::ofstream(victim) << "keep";
        ActionViewController tool;
        tool.openWithHandler = action.openWithHandler;
        if (c.beforeSetup)
            c.plant();
        tool.viewDidLoad();
        if (!c.beforeSetup)
            c.plant();
        std::string message;
        EXPECT_EQ(tool.handleInputItems(input("clip.gif", gif), message), c.handedOff ? 0 : 1) << message;
        EXPECT_EQ(base::readFile(victim).value(), "keep");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), {}), 1) << "nothing new outside";
        if (c.handedOff) {
            EXPECT_FALSE(std::filesystem::is_symlink(handOff()));
            EXPECT_EQ(base::readFile(handOff()).value(), gif);
        } else {
            EXPECT_EQ(message, "the file could not be stored for the app");
        }
    }
}

// A hand-off killed while it wrote leaves its partial file; the next run removes it, but not the partial of a
// hand-off still writing (which holds a lock on it), nor anything else in the folder.
TEST_F(ActionHandOffRunTest, PartialsLeftByAKilledHandOffGoAtTheNextRun)
{
    auto temp = handOff().parent_path();
    auto outside = home.path() / "outside.txt";
    std::ofstream(outside) << "keep";
    const char* left[] = { "action-temp-file.partial-4242", "action-temp-file.partial-7F3A9C2E" };
    for (auto* name : left)
        std::ofstream(temp / name) << "half a video";
    std::filesystem::create_symlink(outside, temp / "action-temp-file.partial-link");
    std::ofstream(temp / "action-temp-file.partial-writing") << "being written";
    int writing = ::open((temp / "action-temp-file.partial-writing").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writing, 0);
    ASSERT_EQ(::flock(writing, LOCK_EX), 0);
    std::ofstream(temp / "notes") << "not a partial";

    ActionViewController next;
    next.viewDidLoad();
    ::close(writing);
    for (auto* name : left)
        EXPECT_FALSE(std::filesystem::exists(temp / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(temp / "action-temp-file.partial-link")));
    EXPECT_EQ(base::readFile(outside).value(), "keep");
    EXPECT_TRUE(std::filesystem::exists(temp / "action-temp-file.partial-writing"));
    EXPECT_TRUE(std::filesystem::exists(temp / "notes"));
}

// No more is copied than the app opens: a larger file is refused before a byte is copied, and data that grows
// past the limit while it is copied leaves nothing behind.
TEST_F(ActionHandOffRunTest, NothingLargerThanTheAppOpensIsCopied)
{
    auto huge = input("huge.png", "\x89PNG\r\n\x1a\n");
    std::filesystem::resize_file(huge, AEAppData::kMaximumFileBytes + 1);
    std::string message;
    EXPECT_EQ(action.handleInputItems(huge, message), 1);
    EXPECT_EQ(message, huge.string() + " is larger than the app opens (2 GB)");
    EXPECT_TRUE(handler.empty());

    struct Case {
        std::size_t bytes;
        std::uintmax_t limit;
        bool stored;
    };
    const Case cases[] = { { 4096, 4096, true }, { 4097, 4096, false }, { 3 << 20, 1 << 20, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::filesystem::remove(handOff());
        std::istringstream data(std::string(c.bytes, 'v'));
        EXPECT_EQ(AEAppData::shared().writeSharedFile(data, "public.mpeg-4", c.limit).has_value(), c.stored);
        EXPECT_EQ(std::filesystem::exists(handOff()), c.stored);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(handOff().parent_path()), {}), c.stored ? 1 : 0)
            << "no partial file is left";
    }
}

// Bytes read from a pipe; the first time it is asked for more it says so on another pipe, by then the hand-off
// file is open and being written.
class PipeBuffer : public std::streambuf {
public:
    PipeBuffer(int data, int reading)
        : m_data(data)
        , m_reading(reading)
    {
    }

protected:
    int_type underflow() override
    {
        if (m_reading >= 0) {
            char ready = 'r';
            (void)!::write(m_reading, &ready, 1);
            m_reading = -1;
        }
        ssize_t count = ::read(m_data, m_buffer, sizeof m_buffer);
        if (count <= 0)
            return traits_type::eof();
        setg(m_buffer, m_buffer, m_buffer + count);
        return traits_type::to_int_type(m_buffer[0]);
    }

private:
    int m_data;
    int m_reading;
    char m_buffer[4096];
};

// A hand-off ended by SIGTERM or SIGINT while it copies (a person closing the terminal, a desktop ending the
// session) leaves nothing in the container: no partial file waits there for the next run.
TEST_F(ActionHandOffRunTest, AHandOffEndedByASignalWhileItCopiesLeavesNothing)
{
    auto temp = handOff().parent_path();
    for (int signal : { SIGTERM, SIGINT }) {
        SCOPED_TRACE(signal);
        int data[2], reading[2];
        ASSERT_EQ(::pipe(data), 0);
        ASSERT_EQ(::pipe(reading), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // As a program started from a terminal has them, whatever the test's runner left.
            std::signal(SIGTERM, SIG_DFL);
            std::signal(SIGINT, SIG_DFL);
            ::close(data[1]);
            ::close(reading[0]);
            PipeBuffer buffer(data[0], reading[1]);
            std::istream in(&buffer);
            AEAppData::shared().writeSharedFile(in, "public.png");
            ::_exit(0);
        }
        ::close(data[0]);
        ::close(reading[1]);
        std::string head = "\x89PNG\r\n\x1a\n" + std::string(1000, 'p');
        EXPECT_EQ(::write(data[1], head.data(), head.size()), ssize_t(head.size()));
        // The child is copying once it asks for bytes; more never come.
        char ready = 0;
        EXPECT_EQ(::read(reading[0], &ready, 1), 1);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(data[1]);
        ::close(reading[0]);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(temp))
            left.push_back(entry.path().filename().string());
        EXPECT_TRUE(left.empty()) << "left: " << (left.empty() ? "" : left.front());
    }
}

} // namespace

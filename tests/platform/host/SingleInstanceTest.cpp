#include "platform/host/SingleInstance.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/FileSystem.h"
#include "tests/support/TempHome.h"

namespace {

constexpr auto kTaken = host::SingleInstance::Answer::Taken;
constexpr auto kRefused = host::SingleInstance::Answer::Refused;
constexpr auto kNone = host::SingleInstance::Answer::None;

class Received {
public:
    void add(std::string url)
    {
        std::lock_guard lock(m_mutex);
        m_urls.push_back(std::move(url));
        m_changed.notify_all();
    }
    std::vector<std::string> urls()
    {
        std::lock_guard lock(m_mutex);
        return m_urls;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_urls;
};

// A sender that writes whatever bytes the test gives it, as a broken or hostile one would.
class RawSender {
public:
    explicit RawSender(const std::filesystem::path& socketPath)
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::string text = socketPath.string();
        std::copy(text.begin(), text.end(), address.sun_path);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawSender() { ::close(m_fd); }
    RawSender(const RawSender&) = delete;
    RawSender& operator=(const RawSender&) = delete;

    bool isConnected() const { return m_connected; }
    // The listener may hang up while the bytes go out; that is one of the outcomes the tests look at.
    void send(std::string_view bytes) { (void)!::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    void finishSending() { ::shutdown(m_fd, SHUT_WR); }
    // The listener's one-byte answer, or nothing when none came within the time.
    std::optional<char> answer(double seconds)
    {
        pollfd entry { m_fd, POLLIN, 0 };
        if (::poll(&entry, 1, static_cast<int>(seconds * 1000)) <= 0)
            return std::nullopt;
        char byte = 0;
        return ::recv(m_fd, &byte, 1, MSG_DONTWAIT) == 1 ? std::optional(byte) : std::nullopt;
    }

private:
    int m_fd;
    bool m_connected { false };
};

TEST(SingleInstanceTest, ASecondStartHandsItsUrlToTheFirst)
{
    testing_support::TempHome home;
    auto path = host::SingleInstance::defaultSocketPath();
    EXPECT_EQ(home.path(), path.parent_path());
    EXPECT_EQ(kNone, host::SingleInstance::forward(path, "vantorphotoeditor://search?q=cat")) << "nobody listens yet";

    Received received;
    auto listener = host::SingleInstance::listen(path, [&](std::string url) { received.add(std::move(url)); });
    ASSERT_TRUE(listener.hasValue()) << listener.error().toString();
    struct stat info { };
    ASSERT_EQ(0, ::stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);

    // The answer comes after the listener handed the URL on, so it is there once forward returns.
    EXPECT_EQ(kTaken, host::SingleInstance::forward(path, "vantorphotoeditor://search?q=birthday%20cake"));
    EXPECT_EQ(kNone, host::SingleInstance::forward(path, ""));
    EXPECT_EQ(kNone, host::SingleInstance::forward(path, std::string(host::SingleInstance::kMaximumUrlBytes + 1, 'a')));
    EXPECT_EQ(std::vector<std::string> { "vantorphotoeditor://search?q=birthday%20cake" }, received.urls());

    // A second listener on a live socket is refused; once the first is gone the place is free again.
    EXPECT_FALSE(host::SingleInstance::listen(path, nullptr).hasValue());
    listener.value().reset();
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(host::SingleInstance::listen(path, nullptr).hasValue());
}

TEST(SingleInstanceTest, EachProgramHasItsOwnInstance)
{
    testing_support::TempHome home;
    auto app = host::SingleInstance::defaultSocketPath("vantor");
    auto stickers = host::SingleInstance::defaultSocketPath("vantor-messages");
    EXPECT_NE(app, stickers);
    EXPECT_EQ(app, host::SingleInstance::defaultSocketPath());

    // The sticker browser running alone takes no URL meant for the app: the app starts and gets it itself.
    Received stickerUrls;
    auto stickerListener
        = host::SingleInstance::listen(stickers, [&](std::string url) { stickerUrls.add(std::move(url)); });
    ASSERT_TRUE(stickerListener.hasValue()) << stickerListener.error().toString();
    EXPECT_EQ(kNone, host::SingleInstance::forward(app, "vantorphotoeditor://search?q=cat"));

    Received appUrls;
    auto appListener = host::SingleInstance::listen(app, [&](std::string url) { appUrls.add(std::move(url)); });
    ASSERT_TRUE(appListener.hasValue()) << appListener.error().toString();
    EXPECT_EQ(kTaken, host::SingleInstance::forward(app, "vantorphotoeditor://search?q=cat"));
    EXPECT_EQ(std::vector<std::string> { "vantorphotoeditor://search?q=cat" }, appUrls.urls());
    EXPECT_TRUE(stickerUrls.urls().empty());
}

TEST(SingleInstanceTest, AStalledSenderHoldsUpNoOtherStart)
{
    testing_support::TempHome home;
    auto path = host::SingleInstance::defaultSocketPath();
    Received received;
    auto listener = host::SingleInstance::listen(path, [&](std::string url) { received.add(std::move(url)); });
    ASSERT_TRUE(listener.hasValue()) << listener.error().toString();

    RawSender stalled(path);
    ASSERT_TRUE(stalled.isConnected());
    stalled.send("vantorphotoeditor://search?q=ca");
    EXPECT_EQ(kTaken, host::SingleInstance::forward(path, "vantorphotoeditor://search?q=dog"));
    EXPECT_EQ(std::vector<std::string> { "vantorphotoeditor://search?q=dog" }, received.urls());

    // Hanging up does not make the fragment a message.
    stalled.finishSending();
    EXPECT_EQ(std::optional('0'), stalled.answer(5));
    EXPECT_EQ(kTaken, host::SingleInstance::forward(path, "vantorphotoeditor://search?q=owl"));
    EXPECT_EQ((std::vector<std::string> { "vantorphotoeditor://search?q=dog", "vantorphotoeditor://search?q=owl" }),
        received.urls());
}

TEST(SingleInstanceTest, OnlyACompleteMessageWithinTheDeadlineIsDelivered)
{
    testing_support::TempHome home;
    auto path = host::SingleInstance::defaultSocketPath();
    Received received;
    auto listener = host::SingleInstance::listen(
        path, [&](std::string url) { received.add(std::move(url)); }, 0.2);
    ASSERT_TRUE(listener.hasValue()) << listener.error().toString();

    const std::string url = "vantorphotoeditor://search?q=cat";
    struct Case {
        const char* name;
        std::string bytes;
        bool finishSending { false };
        bool oneByteAtATime { false };
    };
    const Case cases[] = {
        { "stalls after half a URL", url.substr(0, 20) },
        { "hangs up after half a URL", url.substr(0, 20), true },
        { "hangs up without the terminator", url, true },
        { "sends a byte now and then, without end", std::string(200, 'a'), false, true },
        { "sends more after the terminator", url + '\0' + "vantorphotoeditor://search?q=dog", true },
        { "sends only the terminator", std::string(1, '\0'), true },
        { "sends a URL longer than allowed", std::string(host::SingleInstance::kMaximumUrlBytes + 1, 'a') + '\0' },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawSender sender(path);
        ASSERT_TRUE(sender.isConnected());
        std::optional<char> answer;
        if (c.oneByteAtATime) {
            for (char byte : c.bytes) {
                sender.send(std::string_view(&byte, 1));
                if ((answer = sender.answer(0.02)))
                    break;
            }
        } else {
            sender.send(c.bytes);
            if (c.finishSending)
                sender.finishSending();
            answer = sender.answer(5);
        }
        EXPECT_EQ(std::optional('0'), answer);
    }
    EXPECT_TRUE(received.urls().empty());
    EXPECT_EQ(kTaken, host::SingleInstance::forward(path, url));
    EXPECT_EQ(std::vector<std::string> { url }, received.urls());
}

TEST(SingleInstanceTest, AFirstInstanceThatNeverAnswersDoesNotHoldUpASecondStart)
{
    testing_support::TempHome home;
    auto path = host::SingleInstance::defaultSocketPath();
    // A first instance that is wedged: it takes the connection and then never reads or answers.
    int wedged = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::string text = path.string();
    std::copy(text.begin(), text.end(), address.sun_path);
    ASSERT_EQ(0, ::bind(wedged, reinterpret_cast<sockaddr*>(&address), sizeof address));
    ASSERT_EQ(0, ::listen(wedged, 1));

    auto forwarding = std::async(std::launch::async,
        [&] { return host::SingleInstance::forward(path, "vantorphotoeditor://search?q=cat", 0.2); });
    pollfd entry { wedged, POLLIN, 0 };
    ASSERT_EQ(1, ::poll(&entry, 1, 5000)) << "the second start never connected";
    int taken = ::accept4(wedged, nullptr, nullptr, SOCK_CLOEXEC);
    auto finished = forwarding.wait_for(std::chrono::seconds(5));
    // Hanging up lets a forward that waits without end return, so the test ends either way.
    ::close(taken);
    ::close(wedged);
    EXPECT_EQ(std::future_status::ready, finished) << "the second start still waits for an answer";
    EXPECT_EQ(kNone, forwarding.get()) << "no instance took the URL";
}

namespace planted {

    // A socket bound and listening at `path` with nothing serving it; -1 when it cannot be made.
    int bindRaw(const std::filesystem::path& path)
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::string text = path.string();
        std::copy(text.begin(), text.end(), address.sun_path);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    // Whether someone connected to the raw listening socket.
    bool connectionWaits(int fd)
    {
        pollfd entry { fd, POLLIN, 0 };
        return ::poll(&entry, 1, 0) == 1;
    }

    constexpr uid_t kOtherUser = 65534;

    // A listener in a child process running as another user on a socket file of ours: the child starts
    // listening after it gave up our user, so the peer credentials a sender sees are the other user's. It tells
    // through a pipe when it listens and how many bytes the one connection it takes brought.
    class ForeignListener {
    public:
        explicit ForeignListener(const std::filesystem::path& path)
        {
            int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            std::string text = path.string();
            std::copy(text.begin(), text.end(), address.sun_path);
            int report[2];
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
                || ::pipe2(report, O_CLOEXEC) != 0) {
                ::close(fd);
                return;
            }
            m_pid = ::fork();
            if (m_pid == 0) {
                // Only calls that are safe after a fork of a threaded process.
                if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0 || ::listen(fd, 4) != 0)
                    ::_exit(1);
                char listening = 'l';
                (void)!::write(report[1], &listening, 1);
                int client = ::accept(fd, nullptr, nullptr);
                char buffer[256];
                ssize_t total = 0;
                for (ssize_t n; client >= 0 && (n = ::read(client, buffer, sizeof buffer)) > 0;)
                    total += n;
                char count = char('0' + std::min<ssize_t>(total, 9));
                (void)!::write(report[1], &count, 1);
                ::_exit(0);
            }
            ::close(fd);
            ::close(report[1]);
            m_pipe = report[0];
            char listening = 0;
            pollfd entry { m_pipe, POLLIN, 0 };
            m_listening
                = m_pid > 0 && ::poll(&entry, 1, 10000) == 1 && ::read(m_pipe, &listening, 1) == 1 && listening == 'l';
        }
        ~ForeignListener()
        {
            if (m_pid > 0) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, nullptr, 0);
            }
            if (m_pipe >= 0)
                ::close(m_pipe);
        }
        bool isListening() const { return m_listening; }
        // The bytes its connection brought (up to 9), once the sender hung up; none when nobody connected.
        std::optional<int> bytesReceived()
        {
            pollfd entry { m_pipe, POLLIN, 0 };
            char count = 0;
            if (::poll(&entry, 1, 10000) != 1 || ::read(m_pipe, &count, 1) != 1)
                return std::nullopt;
            return count - '0';
        }

    private:
        pid_t m_pid { -1 };
        int m_pipe { -1 };
        bool m_listening { false };
    };

} // namespace planted

// Something planted where a program's socket goes must not receive what a second start hands over (a URL
// carries the path of the file handed to the app), nor be deleted unless it is a stale socket of our own.
TEST(SingleInstanceTest, APlantedSocketPathGetsNothingAndIsReplacedOnlyWhenItIsOurStaleSocket)
{
    enum class Plant {
        LinkToASocketElsewhere,
        SocketOfAnotherUser,
        OurSocketServedByAnotherUser,
        RegularFile,
        StaleSocketOfOurs,
    };
    struct Case {
        const char* name;
        Plant plant;
        bool needsRoot;
        // Whether a first start may take the place (the planted file replaced by its own socket).
        bool replaced;
    };
    const Case cases[] = {
        { "a link to a live socket elsewhere", Plant::LinkToASocketElsewhere, false, false },
        { "a live socket owned by another user", Plant::SocketOfAnotherUser, true, false },
        { "a socket file of ours that another user listens on", Plant::OurSocketServedByAnotherUser, true, true },
        { "a regular file", Plant::RegularFile, false, false },
        { "a stale socket of ours", Plant::StaleSocketOfOurs, false, true },
    };
    const std::string url = "vantorphotoeditor://edit?file=%2Fhome%2Fme%2Fgroup%2Fshared.png";
    for (const char* program : { "vantor", "vantor-messages" }) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(program) + ": " + c.name);
            if (c.needsRoot && ::geteuid() != 0)
                continue;
            testing_support::TempHome home;
            auto path = host::SingleInstance::defaultSocketPath(program);
            Received elsewhereUrls;
            std::unique_ptr<host::SingleInstance> elsewhere;
            int raw = -1;
            std::unique_ptr<planted::ForeignListener> foreign;
            switch (c.plant) {
            case Plant::LinkToASocketElsewhere: {
                auto target = home.path() / "elsewhere.sock";
                auto listening = host::SingleInstance::listen(target, [&](std::string got) { elsewhereUrls.add(got); });
                ASSERT_TRUE(listening.hasValue()) << listening.error().toString();
                elsewhere = std::move(listening.value());
                std::filesystem::create_symlink(target, path);
                break;
            }
            case Plant::SocketOfAnotherUser:
                raw = planted::bindRaw(path);
                ASSERT_GE(raw, 0);
                ASSERT_EQ(0, ::chown(path.c_str(), planted::kOtherUser, planted::kOtherUser));
                break;
            case Plant::OurSocketServedByAnotherUser:
                foreign = std::make_unique<planted::ForeignListener>(path);
                ASSERT_TRUE(foreign->isListening());
                break;
            case Plant::RegularFile:
                ASSERT_TRUE(base::writeFile(path, "planted").hasValue());
                break;
            case Plant::StaleSocketOfOurs:
                ::close(planted::bindRaw(path));
                break;
            }
            struct stat before { };
            ASSERT_EQ(0, ::lstat(path.c_str(), &before));

            EXPECT_EQ(kNone, host::SingleInstance::forward(path, url)) << "nobody of ours took the URL";
            EXPECT_EQ(kNone, host::SingleInstance::raise(path));
            EXPECT_TRUE(elsewhereUrls.urls().empty());
            if (raw >= 0) {
                EXPECT_FALSE(planted::connectionWaits(raw)) << "the other user's listener was not even reached";
            }
            if (foreign) {
                EXPECT_EQ(std::optional(0), foreign->bytesReceived()) << "the other user's listener got no byte";
            }

            Received ownUrls;
            auto listener = host::SingleInstance::listen(path, [&](std::string got) { ownUrls.add(got); });
            EXPECT_EQ(c.replaced, listener.hasValue());
            if (c.replaced) {
                EXPECT_EQ(kTaken, host::SingleInstance::forward(path, url));
                EXPECT_EQ(std::vector<std::string> { url }, ownUrls.urls());
            } else {
                struct stat after { };
                ASSERT_EQ(0, ::lstat(path.c_str(), &after)) << "the planted file is left where it was";
                EXPECT_EQ(before.st_ino, after.st_ino);
            }
            if (raw >= 0)
                ::close(raw);
        }
    }
}

TEST(SingleInstanceTest, ASecondStartWithoutAUrlRaisesTheFirst)
{
    testing_support::TempHome home;
    auto path = host::SingleInstance::defaultSocketPath();
    EXPECT_EQ(kNone, host::SingleInstance::handOff(path, std::nullopt)) << "nobody listens yet";

    Received urls;
    std::atomic<int> raised { 0 };
    struct RaiseHandlers final : host::SingleInstance::Handlers {
        RaiseHandlers(Received& urls, std::atomic<int>& raised)
            : urls(urls)
            , raised(raised)
        {
        }
        void openUrl(std::string url) override { urls.add(std::move(url)); }
        void raise() override { ++raised; }
        Received& urls;
        std::atomic<int>& raised;
    };
    auto listener = host::SingleInstance::listen(path, std::make_unique<RaiseHandlers>(urls, raised));
    ASSERT_TRUE(listener.hasValue()) << listener.error().toString();
    EXPECT_EQ(kTaken, host::SingleInstance::handOff(path, std::nullopt));
    EXPECT_EQ(1, raised.load());
    EXPECT_TRUE(urls.urls().empty()) << "a raise is no URL";
    EXPECT_EQ(kTaken, host::SingleInstance::handOff(path, std::string("vantorphotoeditor://search?q=cat")));
    EXPECT_EQ(std::vector<std::string> { "vantorphotoeditor://search?q=cat" }, urls.urls());
    EXPECT_EQ(1, raised.load()) << "a URL is no raise";
    // No URL can pass for the raise request.
    EXPECT_EQ(kNone, host::SingleInstance::forward(path, std::string(host::SingleInstance::kRaiseMessage)));
    EXPECT_EQ(1, raised.load());
    // Nor for a push payload.
    EXPECT_EQ(kNone, host::SingleInstance::forward(path, std::string(host::SingleInstance::kPushPrefix) + "{}"));
}

// What the app would not open is refused with an answer of its own, before it reaches the app; the second start
// that sent it is told so and is not taken for one whose URL went through.
TEST(SingleInstanceTest, AUrlTheAppWouldNotOpenIsRefused)
{
    testing_support::TempHome home;
    auto path = host::SingleInstance::defaultSocketPath();
    Received received;
    struct AppUrlHandlers final : host::SingleInstance::Handlers {
        explicit AppUrlHandlers(Received& received)
            : received(received)
        {
        }
        void openUrl(std::string url) override { received.add(std::move(url)); }
        bool accepts(const std::string& url) override { return url.starts_with("vantorphotoeditor://"); }
        Received& received;
    };
    auto listener = host::SingleInstance::listen(path, std::make_unique<AppUrlHandlers>(received));
    ASSERT_TRUE(listener.hasValue()) << listener.error().toString();
    struct Case {
        const char* name;
        std::string url;
        host::SingleInstance::Answer answer;
        // What a sender writing the bytes itself is answered.
        char reply;
    };
    const Case cases[] = {
        { "a URL the app opens", "vantorphotoeditor://search?q=cat", kTaken, '1' },
        { "bytes that are no text", "\xff\xfe", kRefused, '2' },
        { "a script", "javascript:alert(1)", kRefused, '2' },
        { "a file of the system", "file:///etc/passwd", kRefused, '2' },
        { "a web page", "https://evil.example/", kRefused, '2' },
        { "nothing", "", kNone, '0' },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.answer, host::SingleInstance::forward(path, c.url));
        RawSender raw(path);
        ASSERT_TRUE(raw.isConnected());
        raw.send(c.url + std::string(1, '\0'));
        raw.finishSending();
        EXPECT_EQ(std::optional(c.reply), raw.answer(5));
    }
    EXPECT_EQ((std::vector<std::string> { "vantorphotoeditor://search?q=cat", "vantorphotoeditor://search?q=cat" }),
        received.urls());
    // The raise request is no URL: it is never refused.
    EXPECT_EQ(kTaken, host::SingleInstance::raise(path));
    // A second start with a URL that cannot even be sent is refused as well, not left to start beside the first.
    for (const auto& unsendable : { std::string(), std::string(host::SingleInstance::kRaiseMessage),
             std::string(host::SingleInstance::kMaximumUrlBytes + 1, 'a'), std::string("a\0b", 3) }) {
        EXPECT_EQ(kNone, host::SingleInstance::forward(path, unsendable));
        EXPECT_EQ(kRefused, host::SingleInstance::handOff(path, unsendable));
    }
    listener.value().reset();
    EXPECT_EQ(kNone, host::SingleInstance::handOff(path, std::string())) << "with none running, this start runs";
    EXPECT_EQ(2u, received.urls().size());
}

} // namespace

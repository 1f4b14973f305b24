// A later start's request reaches the running app: its push payload and its URL go to the app, and the window
// comes to the front either way, so a file handed over to a minimised or hidden window is seen.
#include "platform/host/HandOff.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/ApplicationDelegate.h"
#include "tests/support/TempHome.h"

namespace {

// Writes what the app is handed into the test's log, in order of arrival. The log is held by
// reference, so it has to outlive the delegate's use by the application.
class RecordingDelegate : public ui::ApplicationDelegate {
public:
    explicit RecordingDelegate(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    bool openUrl(ui::Application&, const std::string& url) override
    {
        m_log.push_back("open " + url);
        return true;
    }
    bool canOpenUrl(ui::Application&, const std::string& url) const override
    {
        // The scheme prefix alone decides: "javascript:alert(1)" fails it, which is why that case
        // expects a refusal and an empty log.
        return url.starts_with("vantorphotoeditor://");
    }
    void didReceivePush(ui::Application&, const std::string& payload) override { m_log.push_back("push " + payload); }

private:
    std::vector<std::string>& m_log;
};

TEST(HandOffTest, EveryRequestBringsTheWindowToTheFrontAfterItsUrl)
{
    struct Case {
        const char* name;
        std::optional<std::string> url;
        std::optional<std::string> push;
        host::SingleInstance::Answer answer;
        std::vector<std::string> log;
    };
    // A push goes before a URL and each is followed by its own "show", so a request with both
    // leaves four entries. A refused URL or a payload that is no JSON object leaves none, yet the
    // payload of kMaximumUrlBytes spaces is answered Refused and still shows the window.
    const Case cases[] = {
        { "a file handed over", "vantorphotoeditor://edit?url=file%3A%2F%2F%2Fa.png", std::nullopt,
            host::SingleInstance::Answer::Taken,
            { "open vantorphotoeditor://edit?url=file%3A%2F%2F%2Fa.png", "show" } },
        { "a plain second start", std::nullopt, std::nullopt, host::SingleInstance::Answer::Taken, { "show" } },
        { "a URL the app does not open", "javascript:alert(1)", std::nullopt, host::SingleInstance::Answer::Refused,
            {} },
        { "a push message alone", std::nullopt, R"({"searchTag":"cats"})", host::SingleInstance::Answer::Taken,
            { R"(push {"searchTag":"cats"})", "show" } },
        { "a push message and a link", "vantorphotoeditor://search?q=dogs", R"({"badge":1})",
            host::SingleInstance::Answer::Taken,
            { R"(push {"badge":1})", "show", "open vantorphotoeditor://search?q=dogs", "show" } },
        { "a push payload that is no JSON object", std::nullopt, "[1, 2]", host::SingleInstance::Answer::Refused, {} },
        { "a push payload too long to send", std::nullopt, std::string(host::SingleInstance::kMaximumUrlBytes, ' '),
            host::SingleInstance::Answer::Refused, { "show" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempHome home;
        base::ManualClock clock;
        base::RunLoop loop(clock);
        // Makes this the main loop for the round, so that runUntilIdle below runs what the
        // handlers have queued.
        base::ScopedMainRunLoop scope(loop);
        std::vector<std::string> log;
        ui::Application::shared().setDelegate(base::makeRef<RecordingDelegate>(log));
        auto path = host::SingleInstance::defaultSocketPath();
        // The handler captures the log by reference. The listener is declared after the log and so
        // is destroyed before it.
        auto listener = host::SingleInstance::listen(path, host::handOffHandlers([&log] { log.push_back("show"); }));
        ASSERT_TRUE(listener.hasValue()) << listener.error().toString();

        // The listener has handed the request to the main queue once the sender has its answer.
        ASSERT_EQ(host::SingleInstance::handOff(path, c.url, c.push), c.answer);
        EXPECT_TRUE(log.empty()) << "the work waits for the main thread";
        loop.runUntilIdle();
        EXPECT_EQ(log, c.log);
        // The application is shared between rounds while the delegate refers to this round's log,
        // so it is reset before the log goes out of scope.
        ui::Application::shared().reset();
    }
}

} // namespace

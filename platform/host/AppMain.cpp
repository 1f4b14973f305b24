#include "platform/host/AppMain.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/base/BackgroundWork.h"
#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/MemoryArenas.h"
#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/host/AppEnding.h"
#include "platform/host/HandOff.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/InstanceLock.h"
#include "platform/host/LaunchArguments.h"
#include "platform/host/SdlHost.h"
#include "platform/host/SingleInstance.h"
#include "platform/host/UiScriptRunner.h"
#include "platform/text/FontRegistry.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/Window.h"

namespace host {

namespace {

    constexpr const char* kDefaultScreenshotFolder = "vantor-screenshots";
    // What a start waiting for an ending instance allows beyond that instance's own limits.
    constexpr double kLockMargin = 10;

    std::string noDisplayMessage(std::string_view program)
    {
        std::string name(program);
        return name + ": no display found ($DISPLAY and $WAYLAND_DISPLAY are unset), so no window can open\n" + name
            + ": to run without a window, give it a UI script: " + name
            + " --headless --script FILE [--screenshots DIR]\n";
    }

    // How long a start waits for the holder of the lock before it looks at who that is: an instance ending at the
    // moment of the start is gone by then.
    constexpr auto kLookAtHolderAfter = std::chrono::seconds(1);

    // The holder of the lock when it cannot be an instance that is ending: a stopped process never goes on, and
    // another program is no instance of this one.
    std::optional<InstanceLock::Holder> cannotBeEnding(const std::filesystem::path& lock, std::string_view program)
    {
        auto holder = InstanceLock::holderOf(lock);
        if (!holder || holder->pid == ::getpid())
            return std::nullopt;
        // The kernel keeps 15 characters of a command's name.
        constexpr size_t kCommandNameLength = 15;
        bool isThisProgram = holder->name == program.substr(0, kCommandNameLength);
        if (holder->stopped || !isThisProgram)
            return holder;
        return std::nullopt;
    }

    // Says who holds the data folder and what to do, on standard error and, as the start was to open a window, in a
    // message box. `waited`: the seconds waited for a holder that seemed to be ending.
    void tellNotAnswering(std::string_view program, const InstanceLock::Holder& holder, std::optional<double> waited)
    {
        std::string name(program);
        std::string pid = std::to_string(holder.pid);
        std::string who = (holder.name.empty() ? std::string("a process") : holder.name) + " (process " + pid + ")";
        // One sentence, said in parts: a line each in the message box, which does not wrap.
        std::vector<std::string> parts { who + " holds the data folder", base::Paths::home().string() };
        if (waited)
            parts.push_back("and has not let go of it in " + std::to_string(int(*waited)) + " seconds");
        if (holder.stopped) {
            parts.push_back("and does not answer: it is stopped.");
            parts.push_back("Let it go on (kill -CONT " + pid + ") or end it (kill " + pid + "),");
        } else {
            parts.push_back("and does not answer.");
            parts.push_back("End it (kill " + pid + "),");
        }
        parts.push_back("then start " + name + " again.");
        std::string line, lines;
        for (const auto& part : parts) {
            line += (line.empty() ? "" : " ") + part;
            lines += (lines.empty() ? "" : "\n") + part;
        }
        std::cerr << name << ": cannot start: " << line << std::endl;
        SdlHost::showError(name + " cannot start", lines);
    }

    ui::LaunchOptions launchOptionsFor(const LaunchArguments& arguments)
    {
        ui::LaunchOptions options;
        if (arguments.url)
            options[ui::Application::kLaunchOptionsUrlKey] = *arguments.url;
        if (arguments.pushPayload)
            options[ui::Application::kLaunchOptionsRemoteNotificationKey] = *arguments.pushPayload;
        return options;
    }

    // `script`: the text of the script the arguments name.
    int runHeadless(const LaunchArguments& arguments, const std::optional<std::string>& script,
        Ref<ui::ApplicationDelegate> delegate)
    {
        const std::string& program = arguments.program;
        base::ManualClock clock;
        base::RunLoop loop(clock);
        base::ScopedMainRunLoop scope(loop);
        auto& application = ui::Application::shared();
        application.setDelegate(std::move(delegate));
        application.launch(launchOptionsFor(arguments));
        loop.runUntilIdle();
        int status = 0;
        if (auto* window = application.keyWindow()) {
            Ref<ui::Window> protect = std::static_pointer_cast<ui::Window>(window->shared_from_this());
            HeadlessHost host(loop, clock, *window);
            host.settle();
            std::filesystem::path folder = arguments.screenshots.value_or(kDefaultScreenshotFolder);
            if (arguments.script && script) {
                UiScriptRunner runner(host, folder);
                runner.setLog([&program](std::string_view line) { std::cout << program << ": " << line << std::endl; });
                auto result = runner.run(*script, arguments.script->filename().string());
                if (!result.hasValue()) {
                    std::cerr << program << ": " << result.error().toString() << std::endl;
                    status = 1;
                }
                if (!runner.screenshots().empty())
                    std::cout << program << ": screenshots are in " << std::filesystem::absolute(folder).string()
                              << std::endl;
            } else if (arguments.screenshots) {
                auto path = folder / "launch.png";
                auto saved = host.screenshot(path);
                if (!saved.hasValue()) {
                    std::cerr << program << ": " << saved.error().toString() << std::endl;
                    status = 1;
                } else {
                    std::cout << program << ": screenshot " << std::filesystem::absolute(path).string() << std::endl;
                }
            }
            // The end of the run is the end of the app, as a closed window's is.
            if (auto ended = host.close(); !ended.hasValue()) {
                std::cerr << program << ": " << ended.error().toString() << std::endl;
                status = 1;
            }
        } else {
            std::cerr << program << ": the application opened no window" << std::endl;
            status = 1;
            application.terminate();
        }
        application.reset();
        return status;
    }

    int runWindowed(const LaunchArguments& arguments, Ref<ui::ApplicationDelegate> delegate)
    {
        const std::string& program = arguments.program;
        // A second start of the same program hands its push payload and URL to the running one, or has it raise
        // its window, and ends: two apps would write to the same projects.
        auto socketPath = SingleInstance::defaultSocketPath(program);
        std::optional<std::string> push;
        if (arguments.pushPayload)
            push = arguments.pushPayload->dump();
        auto refused = [&] {
            constexpr size_t kKilobyte = 1024;
            if (push && !SingleInstance::fitsPush(*push)) {
                std::cerr << program << ": the push payload is too large for the running " << program << " ("
                          << push->size() << " bytes; it takes at most " << SingleInstance::kMaximumUrlBytes / kKilobyte
                          << " KB), so it was not delivered" << std::endl;
            } else if (arguments.url && arguments.url->size() > SingleInstance::kMaximumUrlBytes) {
                std::cerr << program << ": the URL is too long for the running " << program << " ("
                          << arguments.url->size() << " bytes; it takes at most "
                          << SingleInstance::kMaximumUrlBytes / kKilobyte << " KB)" << std::endl;
            } else {
                std::cerr << program << ": the running " << program << " does not open that URL" << std::endl;
            }
            return 2;
        };
        switch (SingleInstance::handOff(socketPath, arguments.url, push)) {
        case SingleInstance::Answer::Taken:
            return 0;
        case SingleInstance::Answer::Refused:
            return refused();
        case SingleInstance::Answer::None:
            break;
        }
        // One that is ending (still storing what was open) takes no requests: this start waits for it to go, so
        // it reads what that one stored.
        auto answer = SingleInstance::Answer::None;
        auto lockPath = InstanceLock::defaultPath(program);
        auto waitStarted = std::chrono::steady_clock::now();
        std::optional<InstanceLock::Holder> unanswering;
        double limit = 2 * kEndTimeLimit + kLockMargin;
        auto lock = InstanceLock::acquire(lockPath, limit, [&] {
            answer = SingleInstance::handOff(socketPath, arguments.url, push);
            if (answer != SingleInstance::Answer::None)
                return true;
            if (std::chrono::steady_clock::now() - waitStarted < kLookAtHolderAfter)
                return false;
            unanswering = cannotBeEnding(lockPath, program);
            return unanswering.has_value();
        });
        if (unanswering) {
            tellNotAnswering(program, *unanswering, std::nullopt);
            return 1;
        }
        if (!lock.hasValue()) {
            // One still ending after its limits is wedged: this start gives up. A lock that cannot be had at all (a
            // link in its place) only loses the wait.
            if (lock.error().code == base::ErrorCode::Timeout) {
                if (auto holder = InstanceLock::holderOf(lockPath)) {
                    tellNotAnswering(program, *holder, limit);
                    return 1;
                }
                std::cerr << program << ": " << lock.error().toString() << std::endl;
                return 1;
            }
            std::cerr << program << ": " << lock.error().toString() << std::endl;
        } else if (!lock.value()) {
            return answer == SingleInstance::Answer::Refused ? refused() : 0;
        } else {
            InstanceLock::keepUntilProcessEnds(std::move(lock.value()));
        }
        base::RunLoop loop;
        base::ScopedMainRunLoop scope(loop);
        auto& application = ui::Application::shared();
        application.setDelegate(std::move(delegate));
        application.launch(launchOptionsFor(arguments));
        // Requests reach the window only once it shows; the listener goes before the host.
        std::unique_ptr<SdlHost> host;
        std::unique_ptr<SingleInstance> listener;
        auto startListening = [&] {
            auto made = SingleInstance::listen(socketPath, handOffHandlers([&host] {
                if (host)
                    host->raise();
            }));
            if (made.hasValue())
                listener = std::move(made.value());
            else
                std::cerr << program << ": " << made.error().toString() << std::endl;
        };
        startListening();
        auto* window = application.keyWindow();
        if (!window) {
            std::cerr << program << ": the application opened no window" << std::endl;
            return 1;
        }
        Ref<ui::Window> protect = std::static_pointer_cast<ui::Window>(window->shared_from_this());
        auto created = SdlHost::create(loop, *window, arguments.windowTitle, arguments.windowPlace);
        if (!created.hasValue()) {
            std::cerr << program << ": " << created.error().toString() << std::endl;
            application.reset();
            return 1;
        }
        host = std::move(created.value());
        bool quit = false;
        application.setQuitHandler([&] {
            quit = true;
            loop.stop();
        });
        int status = 0;
        for (;;) {
            host->run();
            // The window has closed: a later start waits for the lock rather than hand its request to an app that is
            // going.
            listener = nullptr;
            if (quit) {
                // The user chose to leave what the app could not store: only the worker queues' work is finished.
                if (auto finished = base::finishBackgroundWork(loop, kEndTimeLimit); !finished.hasValue())
                    std::cerr << program << ": " << finished.error().toString() << std::endl;
                break;
            }
            // Closing the window ends the app: the delegate stores what is open, and that work is finished (in
            // real time, its timers firing) before the process goes.
            auto ending = endApplication(
                [&loop](const std::function<bool()>& held, double limit) -> base::Expected<void> {
                    if (loop.runUntil([&] { return !held(); }, limit))
                        return {};
                    return base::makeError(base::ErrorCode::Timeout, "the app was still ending after its time limit");
                },
                [&loop] { return base::finishBackgroundWork(loop, kEndTimeLimit); });
            if (ending.outcome == AppEnding::Outcome::Refused && !host->windowGone()) {
                // The window stays, with the app's alert: the user can store the canvas elsewhere or quit on purpose.
                std::cerr << program << ": " << ending.error->toString() << std::endl;
                startListening();
                continue;
            }
            // With no window left to show the alert in, the canvas stays kept aside for the next start.
            if (ending.error) {
                std::cerr << program << ": " << ending.error->toString() << std::endl;
                status = 1;
            }
            break;
        }
        application.reset();
        return status;
    }

} // namespace

bool displayAvailable()
{
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

int runApplication(const LaunchArguments& arguments, Ref<ui::ApplicationDelegate> delegate)
{
    // A start from a terminal or a session without one would otherwise end at once, silently.
    if (!arguments.headless && !displayAvailable()) {
        std::cerr << noDisplayMessage(arguments.program);
        return 1;
    }
    // The script is read before anything starts, so one that cannot be run is refused at once.
    std::optional<std::string> script;
    if (arguments.script) {
        auto read = UiScriptRunner::readScript(*arguments.script);
        if (!read.hasValue()) {
            std::cerr << arguments.program << ": " << read.error().toString() << std::endl;
            return 1;
        }
        script = std::move(read.value());
    }
    ui::Screen::main().configure(arguments.device);
    text::FontRegistry::the().registerBundleFonts(base::Bundle::main().resourcePath());
    if (arguments.headless)
        return runHeadless(arguments, script, std::move(delegate));
    return runWindowed(arguments, std::move(delegate));
}

int appMain(int argc, char** argv, std::string_view program,
    const std::function<Ref<ui::ApplicationDelegate>()>& makeDelegate, HomeUse use, WindowPlace place,
    std::string_view windowTitle)
{
    // Before any worker starts.
    base::shareMemoryArenas();
    auto arguments = LaunchArguments::parse(argc, argv);
    if (!arguments.hasValue()) {
        std::cerr << program << ": " << arguments.error().message << "\n" << LaunchArguments::usage(program);
        return 2;
    }
    arguments.value().program = std::string(program);
    // The sticker browser would take a link or a push message and drop it unseen.
    if (program != "vantor" && (arguments.value().url || arguments.value().pushPayload)) {
        std::cerr << program << ": "
                  << (arguments.value().url ? "opens no link or file, got " + *arguments.value().url
                                            : std::string("takes no push payload"))
                  << "\n"
                  << LaunchArguments::usage(program);
        return 2;
    }
    arguments.value().windowPlace = place;
    arguments.value().windowTitle = std::string(windowTitle);
    if (arguments.value().help) {
        std::cout << LaunchArguments::usage(program);
        return 0;
    }
    // A home that cannot hold the work would make a session that looks as usual and keeps nothing.
    if (auto home = base::Paths::checkHome(use == HomeUse::Keeps); !home.hasValue()) {
        std::string why = home.error().toString() + "." + (use == HomeUse::Keeps ? " No work could be kept." : "");
        std::cerr << program << ": cannot start: " << why << std::endl;
        if (!arguments.value().headless && !arguments.value().script && displayAvailable()) {
            why[0] = char(std::toupper(static_cast<unsigned char>(why[0])));
            SdlHost::showError(std::string(program) + " cannot start", why);
        }
        return 1;
    }
    return runApplication(arguments.value(), makeDelegate());
}

} // namespace host

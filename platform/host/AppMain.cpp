#include "platform/host/AppMain.h"

#include <cstdlib>
#include <iostream>

#include "platform/base/BackgroundWork.h"
#include "platform/base/Bundle.h"
#include "platform/base/Clock.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/MemoryArenas.h"
#include "platform/base/RunLoop.h"
#include "platform/host/HeadlessHost.h"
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
    // Real seconds the end of the app may take: a few saves of large canvases.
    constexpr double kEndTimeLimit = 30;

    ui::LaunchOptions launchOptionsFor(const LaunchArguments& arguments)
    {
        ui::LaunchOptions options;
        if (arguments.url)
            options[ui::Application::kLaunchOptionsUrlKey] = *arguments.url;
        if (arguments.pushPayload)
            options[ui::Application::kLaunchOptionsRemoteNotificationKey] = *arguments.pushPayload;
        return options;
    }

    int runHeadless(const LaunchArguments& arguments, Ref<ui::ApplicationDelegate> delegate)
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
            if (arguments.script) {
                UiScriptRunner runner(host, folder);
                runner.setLog([&program](std::string_view line) { std::cout << program << ": " << line << std::endl; });
                auto result = runner.runFile(*arguments.script);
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
        // A second start of the same program hands its URL to the running one, or has it raise its window, and
        // ends: two apps would write to the same projects.
        auto socketPath = SingleInstance::defaultSocketPath(program);
        switch (SingleInstance::handOff(socketPath, arguments.url)) {
        case SingleInstance::Answer::Taken:
            return 0;
        case SingleInstance::Answer::Refused:
            std::cerr << program << ": the running " << program << " does not open that URL" << std::endl;
            return 2;
        case SingleInstance::Answer::None:
            break;
        }
        base::RunLoop loop;
        base::ScopedMainRunLoop scope(loop);
        auto& application = ui::Application::shared();
        application.setDelegate(std::move(delegate));
        application.launch(launchOptionsFor(arguments));
        // Requests reach the window only once it shows; the listener goes before the host.
        std::unique_ptr<SdlHost> host;
        auto listener = SingleInstance::listen(socketPath,
            SingleInstance::Handlers {
                [](std::string url) {
                    base::DispatchQueue::main().async([url = std::move(url)] {
                        auto& application = ui::Application::shared();
                        if (auto* delegate = application.delegate())
                            delegate->openUrl(application, url);
                    });
                },
                [&host] {
                    base::DispatchQueue::main().async([&host] {
                        if (host)
                            host->raise();
                    });
                },
                [&application](const std::string& url) {
                    auto* delegate = application.delegate();
                    return delegate && delegate->canOpenUrl(application, url);
                },
            });
        if (!listener.hasValue())
            std::cerr << program << ": " << listener.error().toString() << std::endl;
        auto* window = application.keyWindow();
        if (!window) {
            std::cerr << program << ": the application opened no window" << std::endl;
            return 1;
        }
        Ref<ui::Window> protect = std::static_pointer_cast<ui::Window>(window->shared_from_this());
        auto created = SdlHost::create(loop, *window, "Vantor");
        if (!created.hasValue()) {
            std::cerr << program << ": " << created.error().toString() << std::endl;
            application.reset();
            return 1;
        }
        host = std::move(created.value());
        host->run();
        // Closing the window ends the app: the delegate stores what is open, and that work is finished (in
        // real time, its timers firing) before the process goes.
        application.terminate();
        base::Expected<void> ended = loop.runUntil([&] { return !application.isTerminationHeld(); }, kEndTimeLimit)
            ? base::finishBackgroundWork(loop, kEndTimeLimit)
            : base::makeError(base::ErrorCode::Timeout, "the app was still ending after its time limit");
        if (!ended.hasValue())
            std::cerr << program << ": " << ended.error().toString() << std::endl;
        application.reset();
        return 0;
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
    ui::Screen::main().configure(arguments.device);
    text::FontRegistry::the().registerBundleFonts(base::Bundle::main().resourcePath());
    if (arguments.headless || !displayAvailable())
        return runHeadless(arguments, std::move(delegate));
    return runWindowed(arguments, std::move(delegate));
}

int appMain(
    int argc, char** argv, std::string_view program, const std::function<Ref<ui::ApplicationDelegate>()>& makeDelegate)
{
    // Before any worker starts.
    base::shareMemoryArenas();
    auto arguments = LaunchArguments::parse(argc, argv);
    if (!arguments.hasValue()) {
        std::cerr << program << ": " << arguments.error().message << "\n" << LaunchArguments::usage(program);
        return 2;
    }
    arguments.value().program = std::string(program);
    if (arguments.value().help) {
        std::cout << LaunchArguments::usage(program);
        return 0;
    }
    return runApplication(arguments.value(), makeDelegate());
}

} // namespace host

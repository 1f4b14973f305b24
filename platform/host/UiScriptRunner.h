#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/gfx/Point.h"

namespace host {

class HeadlessHost;

// Runs a UI script against a headless host, one command per line (a line starting with "#" is a comment):
//   tap TARGET                       doubletap TARGET
//   longpress TARGET [SECONDS]       drag TARGET to TARGET [SECONDS]
//   drag TARGET by DX DY [SECONDS]   pinch TARGET SCALE [SECONDS]
//   rotate TARGET DEGREES [SECONDS]  type "TEXT"
//   key NAME (return, escape, backspace, delete, tab, left, right, up, down, home, end, ctrl+a ...)
//   settle [SECONDS]                 wait SECONDS
//   expect TARGET                    expect-not TARGET
//   screenshot NAME                  appearance light|dark|auto
//   drop "PATH"                      (a file dropped on the window from the desktop)
//   close                            (the window's close button: the app ends; nothing may follow)
//   open STORYBOARD SCENE            (a test tool: opens a storyboard scene no screen of the app opens)
// A TARGET is "X Y" in window points, "#identifier", or "quoted text" (a label, button title or
// accessibility label). A view target must be reachable at its centre: a touch or `expect` fails, naming the
// view in front, when another view (a pop-up) covers it there. `settle` runs the app until the work it sent
// to worker queues (saves, exports, file writes) is done, failing after SECONDS of real time (60 by
// default); `wait` settles first, then moves the app's clock on, finishing the worker queues' work after each
// frame (a stage of an export started on the way is done before the clock moves further). `expect`,
// `expect-not` and view targets look once the worker queues are done, so a slow machine neither misses a view
// nor passes a check that it is absent. Screenshots go into the screenshot folder as
// NAME.png. `open` pushes the scene on the navigation stack of the top screen (the top screen presents it
// when there is no stack). The first failing line stops the run with "NAME:LINE: reason". Main thread only.
class UiScriptRunner {
public:
    // The host must outlive the runner.
    UiScriptRunner(HeadlessHost&, std::filesystem::path screenshotFolder);

    // The most a script file may hold: a script is typed commands, and anything larger is not one.
    static constexpr size_t kMaximumScriptBytes = size_t(4) << 20;
    // Reads a script from a regular file (a link to one is followed) of at most kMaximumScriptBytes, or from the
    // null device as an empty script. A device, pipe or folder is refused without being read or waited on.
    static base::Expected<std::string> readScript(const std::filesystem::path&);

    base::Expected<void> run(std::string_view script, std::string_view name = "script");
    base::Expected<void> runFile(const std::filesystem::path&);

    const std::vector<std::filesystem::path>& screenshots() const { return m_screenshots; }
    // Receives a line for each command run.
    void setLog(std::function<void(std::string_view)> log) { m_log = std::move(log); }

    // Splits a line into words; quoted words may hold spaces and \" or \\ escapes. None for an unclosed quote.
    static std::optional<std::vector<std::string>> tokenize(std::string_view line);

private:
    base::Expected<void> runLine(const std::vector<std::string>& words);
    enum class TargetUse {
        // Where a touch starts: a view must not be covered at its centre.
        Touch,
        // Where a drag ends, over whatever is there.
        Destination,
    };
    // Reads a target starting at `index` and moves `index` past it.
    base::Expected<gfx::Point> target(
        const std::vector<std::string>& words, size_t& index, TargetUse = TargetUse::Touch) const;

    HeadlessHost& m_host;
    std::filesystem::path m_screenshotFolder;
    std::vector<std::filesystem::path> m_screenshots;
    std::function<void(std::string_view)> m_log;
};

} // namespace host

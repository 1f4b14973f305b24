/*
 * Plays a UI script against a headless host, line by line, and stops at the first line that fails.
 * run() cuts the script into lines, tokenize() turns a line into words, and runLine() picks the
 * verb, reads its arguments and drives the host, with target() resolving places on the screen. A
 * quoted word keeps its opening quote mark from tokenize() onwards, which is how the later steps
 * tell text from numbers and identifiers. readScript() checks what a path leads to before reading
 * it, and runFile() joins that to run().
 */
#include "platform/host/UiScriptRunner.h"

#include <cmath>
#include <map>
#include <numbers>
#include <sys/stat.h>

#include "platform/base/FileSystem.h"
#include "platform/base/Strings.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/View.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/screens/ViewController.h"
#include "platform/ui/window/Window.h"

namespace host {

namespace {

    // Compares device numbers rather than names, so a link to /dev/null, or another node for the
    // same device, counts too. A path that cannot be examined does not.
    bool isNullDevice(const std::filesystem::path& path)
    {
        struct stat device { };
        struct stat null { };
        return ::stat(path.c_str(), &device) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(device.st_mode)
            && device.st_rdev == null.st_rdev;
    }

    // Gives every script error the code InvalidArgument; only the message tells them apart.
    base::Error failure(std::string message)
    {
        return base::makeError(base::ErrorCode::InvalidArgument, std::move(message));
    }

    // The navigation stack the user sees: the screen itself, or the first shown one among its children.
    ui::NavigationController* visibleNavigation(ui::ViewController& screen)
    {
        if (auto* navigation = dynamic_cast<ui::NavigationController*>(&screen))
            return navigation;
        // A screen inside a navigation stack leads to the stack around it, before any of its
        // children are tried.
        if (auto* navigation = screen.navigationController())
            return navigation;
        // Depth first, in child order. isViewLoaded() is asked first, so view() is never called on
        // a child that has no view yet.
        for (auto& child : screen.children()) {
            if (!child->isViewLoaded() || child->view().isHidden() || !child->window())
                continue;
            if (auto* navigation = visibleNavigation(*child))
                return navigation;
        }
        return nullptr;
    }

    // Gives nothing both for a missing word and for one that is not a number, so callers need no
    // range check of their own. A quoted "12" is no number either, because its quote mark is still
    // in front.
    std::optional<double> number(const std::vector<std::string>& words, size_t index)
    {
        if (index >= words.size())
            return std::nullopt;
        return base::parseWholeDouble(words[index]);
    }

    // Reads names such as "Ctrl+Shift+Left": modifiers are stripped from the front until no plus
    // is left, and the rest must be a known key. Lowercasing comes first, so case never matters.
    std::optional<ui::KeyEvent> keyNamed(std::string name)
    {
        name = base::lowercased(name);
        ui::KeyEvent event;
        static const std::map<std::string, ui::Key> keys = {
            { "return", ui::Key::Return },
            { "enter", ui::Key::Return },
            { "escape", ui::Key::Escape },
            { "backspace", ui::Key::Backspace },
            { "delete", ui::Key::Delete },
            { "tab", ui::Key::Tab },
            { "left", ui::Key::Left },
            { "right", ui::Key::Right },
            { "up", ui::Key::Up },
            { "down", ui::Key::Down },
            { "home", ui::Key::Home },
            { "end", ui::Key::End },
        };
        // For "ctrl+shift+left" the first pass takes "ctrl" and leaves "shift+left", the second
        // takes "shift" and leaves "left", and the third finds no plus. An unknown modifier
        // rejects the whole name.
        while (true) {
            auto plus = name.find('+');
            if (plus == std::string::npos)
                break;
            std::string modifier = name.substr(0, plus);
            name = name.substr(plus + 1);
            if (modifier == "ctrl" || modifier == "control")
                event.modifiers.control = true;
            else if (modifier == "shift")
                event.modifiers.shift = true;
            else if (modifier == "alt")
                event.modifiers.alt = true;
            else
                return std::nullopt;
        }
        if (auto it = keys.find(name); it != keys.end()) {
            event.key = it->second;
            return event;
        }
        // A plain character is a key only together with control: "ctrl+a" works, while "a" and
        // "shift+a" are unknown. The size is in bytes, so a character that takes several bytes in
        // UTF-8 is refused.
        if (name.size() == 1 && event.modifiers.control) {
            event.key = ui::Key::Character;
            event.character = char32_t(static_cast<unsigned char>(name[0]));
            return event;
        }
        return std::nullopt;
    }

} // namespace

UiScriptRunner::UiScriptRunner(HeadlessHost& host, std::filesystem::path screenshotFolder)
    : m_host(host)
    , m_screenshotFolder(std::move(screenshotFolder))
{
}

// Splits a line at spaces, tabs and carriage returns, the last so that scripts with CRLF line ends
// work. The line tap "Sign in" gives two words: tap, and Sign in with a quote mark before it. A
// blank line or a comment gives an empty list; only an unclosed quote gives nullopt. No word is
// ever an empty string, which the later calls to front() rely on.
std::optional<std::vector<std::string>> UiScriptRunner::tokenize(std::string_view line)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // A line whose first word starts with "#" is a comment; later words may be #identifiers.
        if (c == '#' && words.empty())
            break;
        std::string word;
        if (c == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '\\' && i < line.size()) {
                    word += line[i++];
                    continue;
                }
                if (d == '"') {
                    closed = true;
                    break;
                }
                word += d;
            }
            if (!closed)
                return std::nullopt;
            // Quoted words keep a marker so targets can tell text from numbers.
            words.push_back("\"" + word);
            continue;
        }
        // Only white space ends an unquoted word, so a quote mark in the middle of one is an
        // ordinary character.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            word += line[i++];
        words.push_back(word);
    }
    return words;
}

// Resolves the target that starts at words[index] and, on success, leaves index at the first word
// after it: one further for a view, two for a pair of coordinates. The caller goes on reading its
// own arguments from there.
base::Expected<gfx::Point> UiScriptRunner::target(
    const std::vector<std::string>& words, size_t& index, TargetUse use) const
{
    if (index >= words.size())
        return failure("a target is missing");
    const std::string& word = words[index];
    if (word.front() == '"' || word.front() == '#') {
        // Text loses its marker before the search, while an identifier keeps its "#", so
        // findView() can tell the two apart.
        std::string query = word.front() == '"' ? word.substr(1) : word;
        ++index;
        // What the worker queues are still doing may show the view: looked for once they are done.
        RETURN_IF_ERROR(m_host.finishBackgroundWork());
        ui::View* view = m_host.findView(query);
        std::string shown = word.front() == '"' ? "\"" + query + "\"" : query;
        if (!view)
            return failure("no visible view matches " + shown);
        // A touch at a covered view's centre would reach the view on top, not the one the script names.
        if (use == TargetUse::Touch) {
            if (ui::View* cover = m_host.coveringView(*view))
                return failure(shown + " is covered by " + HeadlessHost::nameOf(*cover));
        }
        return m_host.centerOf(*view);
    }
    // In "tap 100 200" index is 1, so words 1 and 2 are read and index becomes 3. Both must be
    // numbers; a lone X fails.
    auto x = number(words, index);
    auto y = number(words, index + 1);
    if (!x || !y)
        return failure("a target is \"X Y\", #identifier or \"text\", not " + word);
    index += 2;
    return gfx::Point { *x, *y };
}

// Runs one command; words must not be empty, which run() ensures by skipping blank lines. The
// verbs that read through index check for leftover words before they act, so a line with a mistake
// at its end plays no gesture.
base::Expected<void> UiScriptRunner::runLine(const std::vector<std::string>& words)
{
    const std::string& verb = words.front();
    size_t index = 1;
    // Falls back only when no word is left. A word that is present but is no number, or is
    // negative, is an error, so a typing mistake cannot silently become the default.
    auto optionalSeconds = [&](double fallback) -> base::Expected<double> {
        if (index >= words.size())
            return fallback;
        auto value = number(words, index);
        if (!value || *value < 0)
            return failure("expected seconds, got " + words[index]);
        ++index;
        return *value;
    };
    // Called once a verb has read all it knows; a word still left over fails the line.
    auto finish = [&]() -> base::Expected<void> {
        if (index < words.size())
            return failure("unexpected " + words[index]);
        return {};
    };

    // Tested ahead of every verb, so a second close fails as well.
    if (m_host.isClosed())
        return failure("the window is closed: " + verb + " cannot follow close");
    if (verb == "close") {
        RETURN_IF_ERROR(finish());
        return m_host.close();
    }
    if (verb == "tap" || verb == "doubletap") {
        ASSIGN_OR_RETURN(gfx::Point point, target(words, index));
        RETURN_IF_ERROR(finish());
        if (verb == "tap")
            m_host.tap(point);
        else
            m_host.doubleTap(point);
        return {};
    }
    if (verb == "longpress") {
        ASSIGN_OR_RETURN(gfx::Point point, target(words, index));
        // "longpress 40 60 1.5" has index at 3 here and holds for 1.5 seconds; without the last
        // word it holds for 0.8.
        ASSIGN_OR_RETURN(double seconds, optionalSeconds(0.8));
        RETURN_IF_ERROR(finish());
        m_host.longPress(point, seconds);
        return {};
    }
    if (verb == "drag") {
        ASSIGN_OR_RETURN(gfx::Point from, target(words, index));
        if (index >= words.size())
            return failure("drag needs \"to TARGET\" or \"by DX DY\"");
        gfx::Point to;
        if (words[index] == "to") {
            ++index;
            // A destination may be covered by another view, since only touches are checked for
            // that. Its centre is taken before the drag begins, so it does not follow a view that
            // moves during the drag.
            ASSIGN_OR_RETURN(to, target(words, index, TargetUse::Destination));
        } else if (words[index] == "by") {
            // For "drag 100 200 by 0 -50 0.5" index is 3 at "by": words 4 and 5 give the offset,
            // index moves to 6, the end point is (100, 150), and 0.5 is left as the duration.
            auto dx = number(words, index + 1);
            auto dy = number(words, index + 2);
            if (!dx || !dy)
                return failure("drag by needs two numbers");
            index += 3;
            to = from + gfx::Point(*dx, *dy);
        } else {
            return failure("drag needs \"to TARGET\" or \"by DX DY\", not " + words[index]);
        }
        ASSIGN_OR_RETURN(double seconds, optionalSeconds(0.3));
        RETURN_IF_ERROR(finish());
        m_host.drag(from, to, seconds);
        return {};
    }
    if (verb == "pinch" || verb == "rotate") {
        ASSIGN_OR_RETURN(gfx::Point center, target(words, index));
        auto amount = number(words, index);
        if (!amount)
            return failure(verb + " needs " + (verb == "pinch" ? "a scale" : "degrees"));
        ++index;
        // Only a scale has to be positive; a rotation may be zero or negative.
        if (verb == "pinch" && *amount <= 0)
            return failure("a pinch scale must be positive");
        ASSIGN_OR_RETURN(double seconds, optionalSeconds(0.3));
        RETURN_IF_ERROR(finish());
        // Scripts give degrees and the host takes radians, so 90 becomes about 1.571.
        if (verb == "pinch")
            m_host.pinch(center, *amount, seconds);
        else
            m_host.rotate(center, *amount * std::numbers::pi / 180, seconds);
        return {};
    }
    if (verb == "type") {
        // The text must be quoted even when it is a single word or a number; type 123 is refused.
        if (words.size() != 2 || words[1].front() != '"')
            return failure("type needs one quoted text");
        if (!m_host.type(words[1].substr(1)))
            return failure("nothing takes typed text (no text field is being edited)");
        return {};
    }
    if (verb == "key") {
        if (words.size() != 2)
            return failure("key needs one key name");
        auto event = keyNamed(words[1]);
        if (!event)
            return failure("unknown key " + words[1]);
        m_host.key(event->key, event->modifiers, event->character);
        return {};
    }
    if (verb == "drop") {
        // A size below 2 means the word is nothing but the marker, so an empty path is refused
        // here.
        if (words.size() != 2 || words[1].size() < 2 || words[1].front() != '"')
            return failure("drop needs one quoted file path");
        m_host.drop(words[1].substr(1));
        return {};
    }
    if (verb == "settle") {
        // The number is a limit handed to finishBackgroundWork(), not a time to let pass as in
        // wait, and its outcome is the outcome of the step.
        ASSIGN_OR_RETURN(double limit, optionalSeconds(HeadlessHost::kBackgroundWorkTimeLimit));
        RETURN_IF_ERROR(finish());
        return m_host.finishBackgroundWork(limit);
    }
    if (verb == "wait") {
        // Unlike the durations of gestures, the seconds have no default here.
        auto seconds = number(words, 1);
        if (words.size() != 2 || !seconds || *seconds < 0)
            return failure("wait needs seconds");
        // What the app started on its worker queues finishes first, as it would while a person waits.
        RETURN_IF_ERROR(m_host.finishBackgroundWork());
        m_host.advance(*seconds);
        return {};
    }
    if (verb == "screenshot") {
        if (words.size() != 2)
            return failure("screenshot needs a name");
        std::string name = words[1].front() == '"' ? words[1].substr(1) : words[1];
        // A slash or a dot name could lead out of the screenshot folder. This is tested before the
        // suffix is added, as "..", once it ended in ".png", would no longer match.
        if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
            return failure("a screenshot name is a plain file name");
        if (!name.ends_with(".png"))
            name += ".png";
        auto path = m_screenshotFolder / name;
        RETURN_IF_ERROR(m_host.screenshot(path));
        // Recorded only after the host has written the picture. Taking the same name twice lists
        // the path twice.
        m_screenshots.push_back(path);
        return {};
    }
    if (verb == "expect" || verb == "expect-not") {
        if (words.size() != 2 || (words[1].front() != '"' && words[1].front() != '#'))
            return failure(verb + " needs #identifier or \"text\"");
        std::string query = words[1].front() == '"' ? words[1].substr(1) : words[1];
        std::string shown = words[1].substr(words[1].front() == '"' ? 1 : 0);
        // Looked at once the worker queues are done: a view their work shows (or takes away) is not missed,
        // nor "not seen", because the machine is slow.
        RETURN_IF_ERROR(m_host.finishBackgroundWork());
        ui::View* view = m_host.findView(query);
        // Returns before the test for covering views, so a view that is found but covered still
        // counts as seen and fails expect-not. A plain expect needs the view to be both found and
        // uncovered.
        if (verb == "expect-not")
            return view ? failure("did not expect to see " + shown) : base::Expected<void> {};
        if (!view)
            return failure("expected to see " + shown);
        if (ui::View* cover = m_host.coveringView(*view))
            return failure("expected to see " + shown + ", but it is covered by " + HeadlessHost::nameOf(*cover));
        return {};
    }
    if (verb == "open") {
        if (words.size() != 3)
            return failure("open needs a storyboard and a scene identifier");
        // Both names are used just as they were split, so they are written without quotes. A
        // missing storyboard and a missing scene end in the same message.
        auto storyboard = ui::Storyboard::named(words[1]);
        auto screen = storyboard ? storyboard->instantiateViewController(words[2]) : nullptr;
        if (!screen)
            return failure("no scene " + words[2] + " in storyboard " + words[1]);
        ui::ViewController* top = m_host.window().rootViewController();
        if (!top)
            return failure("the window shows no screen to open " + words[2] + " from");
        // Follows the chain of presented screens to its end, so the new screen opens from the
        // topmost one and not from one lying beneath it.
        while (top->presentedViewController())
            top = top->presentedViewController();
        // Pushed when a navigation stack is visible, otherwise presented over the top screen.
        auto* navigation = visibleNavigation(*top);
        if (navigation)
            navigation->pushViewController(screen, true);
        else
            top->present(screen, true);
        m_host.settle();
        return {};
    }
    if (verb == "appearance") {
        if (words.size() != 2)
            return failure("appearance needs light, dark or auto");
        std::string mode = base::lowercased(words[1]);
        // Has no initial value: each branch below either sets it or returns.
        ui::InterfaceStyle style;
        if (mode == "light")
            style = ui::InterfaceStyle::Light;
        else if (mode == "dark")
            style = ui::InterfaceStyle::Dark;
        else if (mode == "auto")
            style = ui::InterfaceStyle::Unspecified;
        else
            return failure("appearance needs light, dark or auto");
        m_host.window().setOverrideUserInterfaceStyle(style);
        m_host.settle();
        return {};
    }
    // Verbs are compared exactly, so "Tap" ends up here, although key names and appearance modes
    // may be written in any case.
    return failure("unknown command " + verb);
}

// Errors start with the script's name and the line number, as in "demo:3: unknown command foo".
// Blank lines and comments are counted too, so the number matches what an editor shows.
base::Expected<void> UiScriptRunner::run(std::string_view script, std::string_view name)
{
    size_t lineNumber = 0;
    size_t start = 0;
    // After a final newline start equals the size, which gives one last empty line that is
    // skipped. For "a\n" the lines start at 0 and 2; start then becomes 3 and the loop ends, even
    // though continue has bypassed the check at the bottom.
    while (start <= script.size()) {
        size_t end = script.find('\n', start);
        if (end == std::string_view::npos)
            end = script.size();
        std::string_view line = script.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        auto where = std::string(name) + ":" + std::to_string(lineNumber) + ": ";
        auto words = tokenize(line);
        if (!words)
            return failure(where + "unclosed quote");
        if (words->empty())
            continue;
        // Logged before the step runs, so when a step fails its line is the last one in the log.
        if (m_log)
            m_log(std::string(base::trimmingWhitespaceAndNewlines(line)));
        // The step's own error takes precedence: the host is asked for a failure from frame work
        // only when the step itself succeeded.
        auto result = runLine(*words);
        if (result.hasValue())
            result = m_host.takeFrameWorkFailure();
        // Each step ends on a painted frame, so drawing what a step left is tried even where nothing looks.
        m_host.paintOwedFrame();
        // Looked at only after the paint, so a failed step is painted as well. The host's message
        // is kept, but its error code gives way to InvalidArgument.
        if (!result.hasValue())
            return failure(where + result.error().message);
        if (end == script.size())
            break;
    }
    return {};
}

// Returns the text of a script, or an error that names the path and the reason. The kind of file
// is settled before anything is opened.
base::Expected<std::string> UiScriptRunner::readScript(const std::filesystem::path& path)
{
    auto refused = [&](base::ErrorCode code, const std::string& why) {
        return base::makeError(code, "cannot read the script " + path.string() + ": " + why);
    };
    std::error_code error;
    // Looked at without opening it: opening a pipe waits for a writer.
    auto status = std::filesystem::status(path, error);
    // Tested before the error code, which may be set for a missing file as well; the other way
    // round, that case would be reported as Io.
    if (status.type() == std::filesystem::file_type::not_found)
        return refused(base::ErrorCode::NotFound, "there is no such file");
    if (error)
        return refused(base::ErrorCode::Io, error.message());
    // The null device counts as an empty script, which run() completes without doing anything. Any
    // other character device is refused below.
    if (status.type() == std::filesystem::file_type::character && isNullDevice(path))
        return std::string();
    if (status.type() != std::filesystem::file_type::regular)
        return refused(base::ErrorCode::InvalidArgument,
            std::string(status.type() == std::filesystem::file_type::directory ? "it is a folder" : "it is not a file")
                + "; a script is read from a regular file");
    constexpr size_t kMegabyte = size_t(1) << 20;
    // The division drops any fraction of a megabyte, so the exact number of bytes is given beside
    // it.
    std::string tooLarge = "it is larger than " + std::to_string(kMaximumScriptBytes / kMegabyte) + " MB ("
        + std::to_string(kMaximumScriptBytes) + " bytes), the most a script may hold";
    // The file is read under its own name with the checks done again, should it have been replaced meanwhile.
    auto target = std::filesystem::canonical(path, error);
    // canonical() needs the file to exist, so one removed since the check above is reported here.
    if (error)
        return refused(base::ErrorCode::Io, error.message());
    auto read = base::readRegularFile(target, kMaximumScriptBytes);
    // Only the size error gets its own wording, which states the limit; other errors keep their
    // code and message, with the path put in front.
    if (!read.hasValue()) {
        if (read.error().code == base::ErrorCode::TooLarge)
            return refused(base::ErrorCode::TooLarge, tooLarge);
        return refused(read.error().code, read.error().message);
    }
    return read;
}

// A script that cannot be read keeps the error code from readScript(), and none of its steps run.
// Messages from the steps carry only the file name, without its folder.
base::Expected<void> UiScriptRunner::runFile(const std::filesystem::path& path)
{
    ASSIGN_OR_RETURN(std::string script, readScript(path));
    return run(script, path.filename().string());
}

} // namespace host

/*
 * Asks the user for files through the desktop portal or, failing that, through installed dialog
 * programs. open() starts a thread that runs choose(), which tries the backends in turn until one
 * gives an outcome other than Unavailable; a cancel is therefore final and brings up no second
 * dialog. The answer returns through the main queue. The handle and the thread share one State,
 * through which close() ends a waiting dialog and suppresses its completion.
 */
#include "platform/desktop/FileChooser.h"

#include <gio/gio.h>
#include <random>
#include <thread>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Hex.h"
#include "platform/base/Strings.h"
#include "platform/desktop/Portal.h"
#include "platform/desktop/Process.h"

namespace desktop {

// Held by shared_ptr from both the handle and the dialog's thread, so it lives until the last of
// them is done. It owns one reference to the cancellable; a copy would release that reference
// twice, so copying is deleted.
struct FileChooserHandle::State {
    State()
        : closing(g_cancellable_new())
    {
    }
    ~State() { g_object_unref(closing); }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    bool closed() const { return g_cancellable_is_cancelled(closing); }

    // Both are safe to trigger from the main thread while the dialog's thread waits on them.
    GCancellable* closing;
    ProcessStopper program;
};

FileChooserHandle::FileChooserHandle(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

// Dropping the handle closes the dialog, so the caller must keep it for as long as an answer is
// wanted.
FileChooserHandle::~FileChooserHandle()
{
    close();
}

void FileChooserHandle::close()
{
    // A chooser that already answered has nothing left to close: both do nothing then.
    g_cancellable_cancel(m_state->closing);
    // Stopped after the cancel, so that when runProcess() returns because of it,
    // chooseWithProgram() already finds closed() true.
    m_state->program.stop();
}

namespace {

    // noneInstalled tells a backend that was not found from one that was there but failed;
    // choose() combines these flags.
    FileChooserAnswer unavailable(FileChooserBackend backend, std::string message, bool noneInstalled = false)
    {
        FileChooserAnswer answer;
        answer.outcome = FileChooserAnswer::Outcome::Unavailable;
        answer.backend = backend;
        answer.message = std::move(message);
        answer.noneInstalled = noneInstalled;
        return answer;
    }

    // Builds the portal's list of named filters, each a name with (kind, text) rules. The returned
    // variant is floating, so g_variant_builder_add() takes it over and the caller has nothing to
    // unref.
    GVariant* filtersVariant(const FileChooserRequest& request)
    {
        GVariantBuilder filters;
        g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
        if (!request.mimeTypes.empty() || !request.patterns.empty()) {
            GVariantBuilder rules;
            g_variant_builder_init(&rules, G_VARIANT_TYPE("a(us)"));
            // 1 names a MIME type, 0 a glob pattern.
            for (const auto& type : request.mimeTypes)
                g_variant_builder_add(&rules, "(us)", 1u, type.c_str());
            // Patterns are used only without MIME types; given both image/png and *.png, the
            // filter holds just image/png.
            if (request.mimeTypes.empty()) {
                for (const auto& pattern : request.patterns)
                    g_variant_builder_add(&rules, "(us)", 0u, pattern.c_str());
            }
            g_variant_builder_add(&filters, "(s@a(us))", request.filterName.c_str(), g_variant_builder_end(&rules));
        }
        GVariantBuilder all;
        g_variant_builder_init(&all, G_VARIANT_TYPE("a(us)"));
        g_variant_builder_add(&all, "(us)", 0u, "*");
        g_variant_builder_add(&filters, "(s@a(us))", "All files", g_variant_builder_end(&all));
        return g_variant_builder_end(&filters);
    }

    FileChooserAnswer closedAnswer(FileChooserBackend backend)
    {
        FileChooserAnswer answer;
        answer.outcome = FileChooserAnswer::Outcome::Cancelled;
        answer.backend = backend;
        return answer;
    }

} // namespace

std::optional<std::filesystem::path> FileChooser::pathFromFileUri(std::string_view uri)
{
    constexpr std::string_view scheme = "file://";
    if (uri.substr(0, scheme.size()) != scheme)
        return std::nullopt;
    std::string_view rest = uri.substr(scheme.size());
    // Only this machine's files: an empty host or "localhost".
    if (rest.substr(0, 9) == "localhost")
        rest.remove_prefix(9);
    // Also rejects a longer host such as localhost2, whose rest does not start with a slash.
    if (rest.empty() || rest.front() != '/')
        return std::nullopt;
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%') {
            // Any byte but NUL: a file name need not be UTF-8, so this is no text decoding.
            auto byte = i + 2 < rest.size() ? base::hexByteValue(rest[i + 1], rest[i + 2]) : std::nullopt;
            if (!byte)
                return std::nullopt;
            char decoded = char(*byte);
            if (decoded == '\0')
                return std::nullopt;
            path += decoded;
            i += 2;
        } else if (rest[i] == '?' || rest[i] == '#') {
            // A bare ? or # ends the path; the same characters inside a file name arrive escaped
            // and are decoded above.
            break;
        } else {
            path += rest[i];
        }
    }
    return std::filesystem::path(path);
}

std::vector<std::filesystem::path> FileChooser::parseProgramOutput(std::string_view output)
{
    std::vector<std::filesystem::path> files;
    for (std::string_view line : base::splitDroppingEmpty(output, '\n')) {
        // back() is valid because empty lines were dropped. A line of only a carriage return
        // becomes empty here, hence the check below.
        if (line.back() == '\r')
            line.remove_suffix(1);
        // Keeps absolute paths only, so other lines a program prints are not taken for files.
        if (!line.empty() && line.front() == '/')
            files.emplace_back(std::string(line));
    }
    return files;
}

// Only patterns are passed on; MIME types play no part here. Any program but kdialog gets zenity's
// options.
std::vector<std::string> FileChooser::programArguments(const std::string& program, const FileChooserRequest& request)
{
    std::string patterns;
    for (const auto& pattern : request.patterns)
        patterns += (patterns.empty() ? "" : " ") + pattern;
    std::vector<std::string> argv { program };
    if (program == "kdialog") {
        argv.insert(argv.end(), { "--title", request.title });
        if (request.multiple)
            argv.insert(argv.end(), { "--multiple", "--separate-output" });
        // kdialog takes the start folder and the filter by position, so a folder must be given for
        // the filter to follow.
        std::string start = request.folder ? request.folder->string() : std::string(".");
        argv.insert(argv.end(), { "--getopenfilename", start });
        if (!patterns.empty())
            argv.push_back(request.filterName + " (" + patterns + ")");
        return argv;
    }
    argv.insert(argv.end(), { "--file-selection", "--title=" + request.title });
    // The newline separator matches the line-wise reading in parseProgramOutput().
    if (request.multiple)
        argv.insert(argv.end(), { "--multiple", "--separator=\n" });
    // Joining with an empty name adds a trailing slash, /home/a becoming /home/a/, so that zenity
    // opens the folder instead of selecting it in its parent.
    if (request.folder)
        argv.push_back("--filename=" + (*request.folder / "").string());
    if (!patterns.empty())
        argv.push_back("--file-filter=" + request.filterName + " | " + patterns);
    argv.push_back("--file-filter=All files | *");
    return argv;
}

FileChooserAnswer FileChooser::chooseWithProgram(
    const FileChooserRequest& request, const std::string& program, FileChooserHandle::State* closing)
{
    FileChooserBackend backend = program == "kdialog" ? FileChooserBackend::Kdialog : FileChooserBackend::Zenity;
    if (!findProgram(program))
        return unavailable(backend, program + " is not installed", true);
    auto run = runProcess(
        programArguments(program, request), {}, ProcessOutput::Collect, closing ? &closing->program : nullptr);
    // Checked before the result, since a stopped program would otherwise read as a failure.
    if (closing && closing->closed())
        return closedAnswer(backend);
    if (!run.hasValue())
        return unavailable(backend, run.error().message);
    FileChooserAnswer answer;
    answer.backend = backend;
    // Both programs end with 0 for a choice and 1 for a cancel; anything else means no dialog came up.
    if (run.value().exitStatus == 0) {
        answer.outcome = FileChooserAnswer::Outcome::Chosen;
        answer.files = parseProgramOutput(run.value().output);
        if (!request.multiple && answer.files.size() > 1)
            answer.files.resize(1);
        // A choice without a usable path becomes a cancel, so Chosen implies at least one file.
        if (answer.files.empty())
            answer.outcome = FileChooserAnswer::Outcome::Cancelled;
        return answer;
    }
    if (run.value().exitStatus == 1) {
        answer.outcome = FileChooserAnswer::Outcome::Cancelled;
        return answer;
    }
    return unavailable(backend, program + " ended with status " + std::to_string(run.value().exitStatus));
}

FileChooserAnswer FileChooser::chooseWithPortal(
    const FileChooserRequest& request, const std::optional<std::string>& busAddress, FileChooserHandle::State* closing)
{
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(request.multiple));
    g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(true));
    g_variant_builder_add(&options, "{sv}", "filters", filtersVariant(request));
    if (request.folder) {
        // A byte string with its terminating NUL.
        g_variant_builder_add(&options, "{sv}", "current_folder", g_variant_new_bytestring(request.folder->c_str()));
    }
    PortalCall call { "org.freedesktop.portal.FileChooser", "OpenFile" };
    // callPortal() supplies the token, so the options are completed in the callback.
    // g_variant_new() ends the builder there, so the callback can build the arguments only once.
    auto response = callPortal(
        call,
        [&](const std::string& token) {
            g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
            return g_variant_new("(ssa{sv})", "", request.title.c_str(), &options);
        },
        busAddress, -1, closing ? closing->closing : nullptr);
    // Left unused when no portal was reached; clearing an ended builder does nothing.
    g_variant_builder_clear(&options);
    if (response.closed)
        return closedAnswer(FileChooserBackend::Portal);
    if (!response.answered)
        return unavailable(FileChooserBackend::Portal, response.message, response.missing);
    FileChooserAnswer answer;
    answer.backend = FileChooserBackend::Portal;
    // 1 is the user's cancel. Other non-zero codes give Unavailable, which lets choose() go on to
    // the programs.
    if (response.code == 1) {
        answer.outcome = FileChooserAnswer::Outcome::Cancelled;
        return answer;
    }
    if (response.code != 0)
        return unavailable(FileChooserBackend::Portal, "the portal's file chooser failed");
    answer.outcome = FileChooserAnswer::Outcome::Chosen;
    // URIs that do not map to a local path are skipped; if none is left, the answer is a cancel.
    for (const auto& uri : response.uris) {
        if (auto path = pathFromFileUri(uri))
            answer.files.push_back(*path);
    }
    if (answer.files.empty())
        answer.outcome = FileChooserAnswer::Outcome::Cancelled;
    return answer;
}

FileChooserAnswer FileChooser::choose(
    const FileChooserRequest& request, const Options& options, FileChooserHandle::State* closing)
{
    std::string reasons;
    bool noneInstalled = true;
    // Joins the messages for the final answer. One backend that is installed but failed turns
    // noneInstalled false for good.
    auto note = [&](const FileChooserAnswer& answer) {
        if (!answer.message.empty())
            reasons += (reasons.empty() ? "" : "; ") + answer.message;
        noneInstalled = noneInstalled && answer.noneInstalled;
    };
    if (options.usePortal) {
        auto answer = chooseWithPortal(request, options.busAddress, closing);
        if (answer.outcome != FileChooserAnswer::Outcome::Unavailable)
            return answer;
        note(answer);
    }
    for (const auto& program : options.programs) {
        // A program ended by the close reads as one that failed: the next must not come up in its place.
        if (closing && closing->closed())
            return closedAnswer(FileChooserBackend::None);
        auto answer = chooseWithProgram(request, program, closing);
        if (answer.outcome != FileChooserAnswer::Outcome::Unavailable)
            return answer;
        note(answer);
    }
    return unavailable(FileChooserBackend::None, reasons, noneInstalled);
}

// The completion is not called at all once the handle is closed. The last check for that runs on
// the main thread, as close() does, so no answer can arrive after close() has returned there.
std::unique_ptr<FileChooserHandle> FileChooser::open(
    FileChooserRequest request, std::function<void(FileChooserAnswer)> completion, Options options)
{
    auto state = std::make_shared<FileChooserHandle::State>();
    // The user may keep the dialog open for as long as they like: it gets a thread of its own rather than one
    // of the shared workers.
    std::thread([state, request = std::move(request), completion = std::move(completion),
                    options = std::move(options)] {
        auto answer = choose(request, options, state.get());
        if (state->closed())
            return;
        base::DispatchQueue::main().async([state, completion, answer = std::move(answer)]() mutable {
            // Closed while the answer was on its way.
            if (completion && !state->closed())
                completion(std::move(answer));
        });
    }).detach();
    return std::make_unique<FileChooserHandle>(std::move(state));
}

} // namespace desktop

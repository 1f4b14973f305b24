/*
 * Turns the words of a command line into a LaunchArguments value, or into an InvalidArgument error
 * that names the offending option or value, and builds the help text. The argc/argv form of parse
 * only gathers the words; the vector form walks them once from left to right and stops at the
 * first error. Nothing is printed or carried out here: help comes back as a flag for the caller to
 * act on.
 */
#include "platform/host/LaunchArguments.h"

namespace host {

namespace {

    base::Error usageError(std::string message)
    {
        return base::makeError(base::ErrorCode::InvalidArgument, std::move(message));
    }

} // namespace

std::string LaunchArguments::usage(std::string_view program)
{
    // Only the app takes links, hand-offs and push messages.
    bool app = program == "vantor";
    // The text starts from a std::string so that each + joins text rather than adding to a
    // pointer. The conditional needs its parentheses because + binds tighter than ?:.
    std::string text = "usage: " + std::string(program)
        + " [--headless] [--script FILE] [--screenshots DIR] [--device phone|ipad]"
        + (app ? " [--push-payload JSON] [URL]" : "")
        + "\n"
          "  --headless         run without a window (a display is needed otherwise)\n"
          "  --script FILE      run a UI script headless (implies --headless)\n"
          "  --screenshots DIR  where headless runs save screenshots\n"
          "  --device KIND      phone (390x844 points at 3x, the default) or ipad (820x1180 at 2x)\n";
    if (app)
        text += "  --push-payload JSON\n"
                "                     launch as a tap on a push message with this payload (a JSON object) does\n"
                "  URL                a link or file hand-off to open, as the app's URL scheme delivers it\n";
    text += "settings (environment variables):\n"
            "  VANTOR_HOME             where projects, settings and caches live\n"
            "                          (default $XDG_DATA_HOME/vantor, else ~/.local/share/vantor)\n";
    // The sticker browser reads the app's home but neither its photos, camera nor model.
    if (app)
        text += "  VANTOR_PHOTOS           the app's own photo folder (default $XDG_PICTURES_DIR/Vantor,\n"
                "                          else ~/Pictures/Vantor)\n"
                "  VANTOR_CAMERA           the camera: v4l2:/dev/videoN, lavfi:testsrc (a generated picture) or none\n"
                "                          (default the first camera found)\n"
                "  VANTOR_MICROPHONE       the camera's sound: pulse:SOURCE, alsa:DEVICE, lavfi:sine (a generated\n"
                "                          tone) or none (default the sound server's, else the sound card's)\n"
                "  VANTOR_SUBJECT_MODEL    the cut-out model file (default the one installed with the app)\n";
    text += "  VANTOR_WINDOW_SCALE     window pixels per point (default from GDK_SCALE, Xft.dpi or the monitor)\n"
            "  VANTOR_THREADS          worker threads (default the CPUs this process may use)\n"
            "  VANTOR_INTERFACE_STYLE  light or dark (default from GTK_THEME, else light)\n"
            "  VANTOR_NETWORK          offline or online, instead of looking at the network\n";
    return text;
}

base::Expected<LaunchArguments> LaunchArguments::parse(int argc, char** argv)
{
    // The views point into argv, so nothing is copied while parsing; the paths and the URL kept in
    // the result are copies of their own.
    std::vector<std::string_view> arguments;
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return parse(arguments);
}

base::Expected<LaunchArguments> LaunchArguments::parse(const std::vector<std::string_view>& arguments)
{
    LaunchArguments result;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // Takes the word after the option and moves i onto it, so the loop's own ++i then steps
        // past it: for "--script a.txt --headless", i goes from 0 to 1 here and the loop goes on
        // at 2. An empty word counts as missing. A word that begins with a dash is still taken as
        // the value.
        auto value = [&]() -> base::Expected<std::string_view> {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return usageError(std::string(argument) + " needs a value");
            return arguments[++i];
        };
        if (argument == "--headless") {
            result.headless = true;
        } else if (argument == "--help" || argument == "-h") {
            // Parsing goes on after this, so a bad argument further along still makes the whole
            // parse fail.
            result.help = true;
        } else if (argument == "--script") {
            ASSIGN_OR_RETURN(auto path, value());
            result.script = std::filesystem::path(path);
            result.headless = true;
        } else if (argument == "--screenshots") {
            ASSIGN_OR_RETURN(auto path, value());
            result.screenshots = std::filesystem::path(path);
        } else if (argument == "--device") {
            ASSIGN_OR_RETURN(auto kind, value());
            // "pad" is taken as well as "ipad", though the usage and the error name only the
            // latter. When the option is repeated, the last one wins.
            if (kind == "phone")
                result.device = ui::Screen::Configuration::phone();
            else if (kind == "ipad" || kind == "pad")
                result.device = ui::Screen::Configuration::pad();
            else
                return usageError("--device is phone or ipad, not " + std::string(kind));
        } else if (argument == "--push-payload") {
            ASSIGN_OR_RETURN(auto text, value());
            auto payload = base::parseJsonWithError(text);
            // The parse must have succeeded before value() is looked at, hence the order of the
            // two tests. Valid JSON of another kind, such as [1], gets the same message as broken
            // JSON.
            if (!payload.hasValue() || !payload.value().is_object())
                return usageError("--push-payload needs a JSON object, not " + std::string(text));
            result.pushPayload = std::move(payload.value());
        } else if (argument.starts_with("-")) {
            // The known options were all tested above, so whatever still begins with a dash lands
            // here, a lone "-" included.
            return usageError("unknown option " + std::string(argument));
        } else if (result.url) {
            return usageError("only one URL can be opened, got a second: " + std::string(argument));
        } else {
            result.url = std::string(argument);
        }
    }
    return result;
}

} // namespace host

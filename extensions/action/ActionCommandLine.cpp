#include "extensions/action/ActionCommandLine.h"

#include <filesystem>

namespace {

base::Error usageError(std::string message)
{
    return base::makeError(base::ErrorCode::InvalidArgument, std::move(message));
}

} // namespace

base::Expected<ActionCommandLine> ActionCommandLine::parse(std::span<const std::string_view> arguments)
{
    ActionCommandLine result;
    bool optionsEnded = false;
    std::optional<std::string_view> file;
    for (std::string_view argument : arguments) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && (argument == "--help" || argument == "-h")) {
            result.help = true;
            continue;
        }
        // A dash-led name that is no option and names no file is most likely a mistyped option.
        std::error_code error;
        if (!optionsEnded && argument.starts_with("-") && !std::filesystem::exists(argument, error))
            return usageError("unknown option " + std::string(argument));
        if (file)
            return usageError("only one file can be handed over, got a second: " + std::string(argument));
        if (argument.empty())
            return usageError("the file name is empty");
        file = argument;
    }
    if (result.help)
        return result;
    if (!file)
        return usageError("no file given");
    result.file = std::string(*file);
    return result;
}

std::string ActionCommandLine::usage()
{
    return "usage: vantor-action [--] FILE\n"
           "  hands FILE (a PNG, JPEG, GIF, MP4 or MOV file) to Vantor, which opens it\n"
           "  --help  print this and end\n"
           "  --      ends the options, for a file whose name starts with a dash\n";
}

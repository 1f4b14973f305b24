#include "extensions/action/ActionCommandLine.h"

#include <cctype>
#include <filesystem>

#include "platform/base/Strings.h"
#include "platform/base/Utf16.h"

namespace {

// The box shows a path of about two lines' worth whole; a longer one keeps its head and its file name.
constexpr size_t kMostCharactersShown = 160;
// The start of a shortened path that shows at the least, so the reader sees where it lies.
constexpr size_t kLeastHeadShown = 24;
constexpr size_t kLineWidth = 64;

// At most kMostCharactersShown characters: a longer text keeps its start and, whole, what follows its last slash (a
// file name and the reason after it) when that leaves room for the start; otherwise both ends alike.
std::string shortenedKeepingTheFileName(const std::string& text)
{
    if (base::graphemeClusterCount(text) <= kMostCharactersShown)
        return text;
    auto slash = text.rfind('/');
    if (slash != std::string::npos) {
        std::string_view tail = std::string_view(text).substr(slash);
        size_t tailCharacters = base::graphemeClusterCount(tail);
        if (tailCharacters + 1 + kLeastHeadShown <= kMostCharactersShown) {
            auto head = base::leadingGraphemes(
                std::string_view(text).substr(0, slash), kMostCharactersShown - 1 - tailCharacters);
            return std::string(head) + "…" + std::string(tail);
        }
    }
    return base::shortenedInTheMiddle(text, kMostCharactersShown);
}

// Lines of at most kLineWidth bytes, broken after the last space or slash that fits, else where the line is full
// (never inside a UTF-8 sequence).
std::string brokenIntoLines(std::string_view text)
{
    std::string result;
    while (text.size() > kLineWidth) {
        size_t cut = text.substr(0, kLineWidth).find_last_of(" /");
        if (cut == std::string_view::npos || cut < kLineWidth / 2) {
            cut = kLineWidth;
            while (cut > 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
                --cut;
        } else {
            ++cut;
        }
        std::string_view line = text.substr(0, cut);
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
        result.append(line).push_back('\n');
        text.remove_prefix(cut);
    }
    return result.append(text);
}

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

std::string ActionCommandLine::messageBoxText(std::string_view why)
{
    std::string text = shortenedKeepingTheFileName(base::printableText(why));
    if (text.empty())
        return text;
    text[0] = char(std::toupper(static_cast<unsigned char>(text[0])));
    return brokenIntoLines(text + ".");
}

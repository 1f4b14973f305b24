/*
 * Finds the user's pictures folder from the environment or from the text of the user-dirs file.
 * The environment comes first, and the file is opened and parsed only when the variable is unset
 * or empty. Both ways end in the same filter, which turns a relative path, the root or the home
 * folder into no answer, so a caller gets an absolute folder or nothing.
 */
#include "platform/desktop/UserFolders.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace desktop {

namespace {

    std::filesystem::path homeFolder()
    {
        const char* home = std::getenv("HOME");
        return home && *home ? std::filesystem::path(home) : std::filesystem::path();
    }

    // Without a trailing separator, so "/home/a/" and "/home/a" compare equal.
    std::filesystem::path normal(const std::filesystem::path& folder)
    {
        auto path = folder.lexically_normal();
        // lexically_normal keeps a trailing separator, which leaves the filename empty, so
        // "/home/a/" is cut to its parent_path "/home/a". The root has no filename either and is
        // returned as it is.
        return path.has_filename() || path == path.root_path() ? path : path.parent_path();
    }

    std::optional<std::filesystem::path> usable(const std::filesystem::path& folder, const std::filesystem::path& home)
    {
        if (folder.empty() || !folder.is_absolute())
            return std::nullopt;
        auto path = normal(folder);
        if (path == path.root_path() || (!home.empty() && path == normal(home)))
            return std::nullopt;
        return path;
    }

} // namespace

std::optional<std::filesystem::path> parsePicturesFolder(std::string_view text, const std::filesystem::path& home)
{
    std::optional<std::filesystem::path> found;
    std::istringstream lines { std::string(text) };
    std::string line;
    while (std::getline(lines, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::string_view rest = std::string_view(line).substr(start);
        constexpr std::string_view key = "XDG_PICTURES_DIR";
        if (rest.substr(0, key.size()) != key)
            continue;
        rest.remove_prefix(key.size());
        size_t equals = rest.find_first_not_of(" \t");
        // A longer name with the same start, such as XDG_PICTURES_DIRX, fails here, since its next
        // character is not an equals sign.
        if (equals == std::string_view::npos || rest[equals] != '=')
            continue;
        rest.remove_prefix(equals + 1);
        size_t open = rest.find_first_not_of(" \t");
        if (open == std::string_view::npos || rest[open] != '"')
            continue;
        // Up to the closing quote; a backslash takes the next character as it is.
        std::string value;
        bool closed = false;
        for (size_t i = open + 1; i < rest.size(); ++i) {
            if (rest[i] == '\\' && i + 1 < rest.size()) {
                value += rest[++i];
            } else if (rest[i] == '"') {
                closed = true;
                break;
            } else {
                value += rest[i];
            }
        }
        // Text after the closing quote is ignored; a line without one is skipped and leaves an
        // earlier find in place.
        if (!closed)
            continue;
        std::filesystem::path folder;
        if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
            if (home.empty())
                continue;
            // Six is the length of "$HOME/", so "$HOME/Pictures" leaves "Pictures" to join. Bare
            // "$HOME" has five characters and substr past its end would throw, hence the min.
            folder = home / value.substr(std::min<size_t>(value.size(), 6));
        } else {
            folder = value;
        }
        // A later line wins, as when the file is read by a shell.
        found = folder;
    }
    if (!found)
        return std::nullopt;
    return usable(*found, home);
}

std::optional<std::filesystem::path> picturesFolder()
{
    std::filesystem::path home = homeFolder();
    // A set variable settles it: when its value is not usable the answer is none, and the file is
    // not consulted.
    if (const char* set = std::getenv("XDG_PICTURES_DIR"); set && *set)
        return usable(set, home);
    std::filesystem::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        config = xdg;
    else if (!home.empty())
        config = home / ".config";
    else
        return std::nullopt;
    std::ifstream file(config / "user-dirs.dirs");
    if (!file)
        return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    return parsePicturesFolder(text.str(), home);
}

} // namespace desktop

#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/Expected.h"

// What `vantor-action` was asked to do: print its usage, or hand one file to the app. Only a leading `--` ends
// the options, so a file whose name starts with a dash is handed over after it, or by its own name when no
// option has that name.
struct ActionCommandLine {
    bool help { false };
    std::string file;

    // `arguments` leaves out the program's own name. A bad command line is an Error saying what is wrong.
    static base::Expected<ActionCommandLine> parse(std::span<const std::string_view> arguments);
    static std::string usage();
    // Why nothing was handed over, laid out for a message box, which does not wrap: a sentence with a capital
    // and a full stop, a long path shortened in the middle and the rest broken into lines of a readable width.
    static std::string messageBoxText(std::string_view why);
};

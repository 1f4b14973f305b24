#pragma once

#include <string>
#include <string_view>

namespace base {

// Whether the language of a POSIX locale name ("ar_EG.UTF-8", "he_IL", "fa", "en_US.UTF-8@euro") is written
// right to left, judged by its script as given or as most likely for the language. Empty, "C" and "POSIX" are
// left to right. Any thread.
bool isRightToLeftLocale(std::string_view localeName);

// The locale the user reads messages in, as the C library picks it: LC_ALL, else LC_MESSAGES, else LANG (the
// first that is set and not empty); empty when none is.
std::string userMessagesLocaleName();

} // namespace base

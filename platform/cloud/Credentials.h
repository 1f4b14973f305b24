#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Expected.h"

namespace cloud {

// The app's tokens (bearer tokens of the web service, the sign-in refresh token), kept in one JSON file
// that only the user can read (mode 0600), written atomically. Values never appear in logs or error
// messages. The file is read on every call, so a token stored by another of the app's programs is seen at
// once. Thread-safe.
class Credentials {
public:
    // $VANTOR_HOME/credentials.json, looked up again on each call.
    Credentials();
    explicit Credentials(std::filesystem::path file);
    static Credentials& shared();

    std::optional<std::string> token(std::string_view key) const;
    base::Expected<void> setToken(std::string_view key, std::string_view value);
    base::Expected<void> removeToken(std::string_view key);

    std::filesystem::path file() const;

private:
    std::optional<std::filesystem::path> m_file;
    mutable std::mutex m_mutex;
};

} // namespace cloud

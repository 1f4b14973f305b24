/*
 * Keeps named tokens in one JSON file that is read again on each call, so nothing is cached. A
 * change loads the whole object, alters one key and writes everything back, and m_mutex keeps two
 * such rounds on the same instance from losing each other's change.
 */
#include "platform/cloud/Credentials.h"

#include <cstdlib>

#include "platform/base/FileSystem.h"
#include "platform/base/Json.h"
#include "platform/base/Paths.h"

namespace cloud {

namespace {

    // Reads the stored tokens; a missing file is an empty set. A damaged file is not, so a write never
    // silently drops the tokens it holds.
    base::Expected<base::Json> load(const std::filesystem::path& file)
    {
        std::error_code error;
        if (!std::filesystem::exists(file, error))
            return base::Json::object();
        ASSIGN_OR_RETURN(auto text, base::readFile(file, 1 << 20));
        auto json = base::parseJson(text);
        if (!json || !json->is_object())
            return base::makeError(base::ErrorCode::Parse, "the credentials file is not a JSON object", file.string());
        return *json;
    }

    // Tokens must never be readable by others, not even for a moment before the rename.
    base::Expected<void> writePrivately(const std::filesystem::path& file, const std::string& bytes)
    {
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        // 0600 lets only the owner read and write.
        return base::writeFileAtomically(file, bytes, 0600);
    }

} // namespace

Credentials::Credentials() = default;

Credentials::Credentials(std::filesystem::path file)
    : m_file(std::move(file))
{
}

Credentials& Credentials::shared()
{
    static Credentials credentials;
    return credentials;
}

std::filesystem::path Credentials::file() const
{
    // Without a file of its own the path is worked out on each call, so it follows a change of the
    // home folder.
    return m_file ? *m_file : base::Paths::home() / "credentials.json";
}

std::optional<std::string> Credentials::token(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    auto tokens = load(file());
    // An unreadable file looks like a missing token here, while setToken and removeToken report
    // it.
    if (!tokens.hasValue())
        return std::nullopt;
    const base::Json* value = base::member(tokens.value(), key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

base::Expected<void> Credentials::setToken(std::string_view key, std::string_view value)
{
    std::lock_guard lock(m_mutex);
    auto path = file();
    // A damaged file returns its error here, before the write, so its content stays as it was.
    ASSIGN_OR_RETURN(auto tokens, load(path));
    tokens[std::string(key)] = std::string(value);
    return writePrivately(path, base::dumpPretty(tokens));
}

base::Expected<void> Credentials::removeToken(std::string_view key)
{
    std::lock_guard lock(m_mutex);
    auto path = file();
    ASSIGN_OR_RETURN(auto tokens, load(path));
    // Removing an absent token succeeds and leaves the file untouched.
    if (!tokens.contains(std::string(key)))
        return {};
    tokens.erase(std::string(key));
    return writePrivately(path, base::dumpPretty(tokens));
}

} // namespace cloud

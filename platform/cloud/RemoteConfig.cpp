/*
 * Looks up configuration keys in two layers and replaces the upper one in two steps, so what
 * callers read stays the same until activate() runs. A fetch or a file check stages a complete
 * JSON object in m_pending; activate() moves it into m_active, which configValue() reads before
 * m_defaults. m_pendingFromRemote remembers whether the staged values came from the network and
 * still have to be written to the values file. m_lastSeenFile holds the text already taken into
 * account, so repeated checks and the object's own writes are not announced as changes.
 */
#include "platform/cloud/RemoteConfig.h"

#include "platform/base/Bundle.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/net/Session.h"

namespace cloud {

namespace {

    // remote-config.json is small; anything larger is not a configuration file.
    constexpr std::size_t kMaximumFileBytes = 1 << 20;

    // A missing file and a failed read both give nullopt, so callers cannot tell them apart. The
    // error_code form of exists() reports a failed lookup as false instead of throwing.
    std::optional<std::string> readText(const std::filesystem::path& file)
    {
        std::error_code error;
        if (!std::filesystem::exists(file, error))
            return std::nullopt;
        auto text = base::readFile(file, kMaximumFileBytes);
        return text.hasValue() ? std::optional(text.value()) : std::nullopt;
    }

    // No text counts as an empty object, not as an error, so a device without a values file is
    // normal. The path only labels the error for a non-object.
    base::Expected<base::Json> parseValues(const std::optional<std::string>& text, const std::filesystem::path& file)
    {
        if (!text)
            return base::Json::object();
        ASSIGN_OR_RETURN(auto json, base::parseJsonWithError(*text));
        if (!json.is_object())
            return base::makeError(base::ErrorCode::Parse, "configuration values must be a JSON object", file.string());
        return json;
    }

    // Used where a bad file must not stop the caller: a failure is logged and read as no values at
    // all.
    base::Json loadObject(const std::optional<std::string>& text, const std::filesystem::path& file)
    {
        auto values = parseValues(text, file);
        if (!values.hasValue()) {
            base::log("RemoteConfig: ignoring ", file.string(), ": ", values.error().toString());
            return base::Json::object();
        }
        return values.value();
    }

    // The first pass finds added and altered keys, the second removed ones: {a:1, b:2} against
    // {a:1, c:3} gives b and c. Only top-level keys are compared, so a change inside a nested
    // object is reported under its outer key.
    std::set<std::string> changedKeys(const base::Json& before, const base::Json& after)
    {
        std::set<std::string> keys;
        for (const auto& [key, value] : after.items()) {
            const base::Json* old = base::member(before, key);
            if (!old || *old != value)
                keys.insert(key);
        }
        for (const auto& [key, value] : before.items()) {
            if (!base::member(after, key))
                keys.insert(key);
        }
        return keys;
    }

} // namespace

// m_configuration is declared first in the class, so the later initialisers can read their paths
// from it. m_active is declared before m_lastSeenFile and therefore has to be filled in the body.
RemoteConfig::RemoteConfig(Configuration configuration)
    : m_configuration(std::move(configuration))
    , m_defaults(loadObject(readText(m_configuration.defaultsFile), m_configuration.defaultsFile))
    , m_lastSeenFile(readText(m_configuration.valuesFile))
{
    // The values file is read once: the same text seeds the active values and the change check.
    m_active = loadObject(m_lastSeenFile, m_configuration.valuesFile);
}

RemoteConfig& RemoteConfig::shared()
{
    static RemoteConfig config(Configuration {
        base::Bundle::main().resourcePath() / "remote-config-defaults.json",
        base::Paths::home() / "remote-config.json",
    });
    return config;
}

// A key present in the active values wins even with an empty string, which then hides the default.
RemoteConfigValue RemoteConfig::configValue(std::string_view key) const
{
    if (const base::Json* value = base::member(m_active, key))
        return RemoteConfigValue(*value, RemoteConfigSource::Remote);
    if (const base::Json* value = base::member(m_defaults, key))
        return RemoteConfigValue(*value, RemoteConfigSource::Default);
    return {};
}

void RemoteConfig::fetch(FetchCompletion completion)
{
    std::string url = stringValue(kFetchUrlKey);
    if (url.empty()) {
        auto values = parseValues(readText(m_configuration.valuesFile), m_configuration.valuesFile);
        base::DispatchQueue::main().async([this, alive = std::weak_ptr(m_aliveToken), values = std::move(values),
                                              completion = std::move(completion)] {
            if (alive.lock())
                finishFetch(values, false, completion);
        });
        return;
    }
    auto request = net::Request::get(url);
    request.cachePolicy = net::CachePolicy::ReloadIgnoringLocalCacheData;
    // The limit bounds the whole fetch, not only the pauses: a service dripping bytes would keep it open.
    request.timeoutSeconds = m_configuration.fetchTimeoutSeconds;
    request.resourceTimeoutSeconds = m_configuration.fetchTimeoutSeconds;
    request.maximumResponseBytes = kMaximumFileBytes;
    net::Session& session = m_configuration.session ? *m_configuration.session : net::Session::shared();
    session.send(std::move(request),
        [this, alive = std::weak_ptr(m_aliveToken), completion = std::move(completion)](
            base::Expected<net::Response> answer) {
            if (!alive.lock())
                return;
            if (!answer.hasValue()) {
                finishFetch(answer.error(), true, completion);
                return;
            }
            const auto& response = answer.value();
            if (!response.isSuccess()) {
                finishFetch(base::makeError(base::ErrorCode::Network,
                                "the configuration service answered " + std::to_string(response.statusCode)),
                    true, completion);
                return;
            }
            auto fetched = parseValues(response.body, "fetched configuration");
            if (!fetched.hasValue()) {
                finishFetch(fetched.error(), true, completion);
                return;
            }
            // Keys the service does not send keep their values on this device.
            base::Json merged = loadObject(readText(m_configuration.valuesFile), m_configuration.valuesFile);
            // Merging starts from the file, not from m_active, and replaces whole top-level
            // values: {a:1, b:2} in the file and {b:3} fetched stage {a:1, b:3}.
            for (const auto& [key, value] : fetched.value().items())
                merged[key] = value;
            finishFetch(std::move(merged), true, completion);
        });
}

// A failure returns before m_pending is touched, so values staged earlier stay available to
// activate().
void RemoteConfig::finishFetch(base::Expected<base::Json> fetched, bool fromRemote, FetchCompletion completion)
{
    if (!fetched.hasValue()) {
        if (completion)
            completion(RemoteConfigFetchStatus::Error, fetched.error());
        return;
    }
    m_pending = std::move(fetched).value();
    m_pendingFromRemote = fromRemote;
    // Staging is finished by now, so the completion may call activate() at once, as
    // fetchAndActivate() does.
    if (completion) {
        completion(fromRemote ? RemoteConfigFetchStatus::SuccessFetchedFromRemote
                              : RemoteConfigFetchStatus::SuccessUsingPreFetchedData,
            std::nullopt);
    }
}

void RemoteConfig::activate(ActivateCompletion completion)
{
    bool changed = false;
    std::optional<base::Error> error;
    if (m_pending) {
        changed = *m_pending != m_active;
        m_active = std::move(*m_pending);
        m_pending.reset();
        // Values staged from the file are already in it; only downloaded ones need writing. If the
        // write fails, they stay active in memory and the error goes to the completion.
        if (m_pendingFromRemote) {
            std::string text = base::dumpPretty(m_active);
            auto written = base::writeFileAtomically(m_configuration.valuesFile, text);
            // Remembering the text just written keeps the next checkForUpdates() from taking it
            // for an outside change.
            if (written.hasValue())
                m_lastSeenFile = text;
            else
                error = written.error();
        }
    }
    if (completion)
        base::DispatchQueue::main().async([changed, error, completion] { completion(changed, error); });
}

void RemoteConfig::fetchAndActivate(FetchCompletion completion)
{
    fetch([this, completion = std::move(completion)](RemoteConfigFetchStatus status, std::optional<base::Error> error) {
        // Activated before the caller is told, so the completion already reads the new values.
        if (status != RemoteConfigFetchStatus::Error)
            activate();
        if (completion)
            completion(status, std::move(error));
    });
}

RemoteConfig::ListenerId RemoteConfig::addOnConfigUpdateListener(UpdateListener listener)
{
    ListenerId identifier = m_nextListenerId++;
    m_listeners.emplace_back(identifier, std::move(listener));
    if (!m_updateTimer.isActive())
        m_updateTimer.start(
            m_configuration.updateCheckIntervalSeconds, base::Timer::Repeats::Yes, [this] { checkForUpdates(); });
    return identifier;
}

void RemoteConfig::removeListener(ListenerId identifier)
{
    std::erase_if(m_listeners, [&](const auto& entry) { return entry.first == identifier; });
    if (m_listeners.empty())
        m_updateTimer.stop();
}

void RemoteConfig::checkForUpdates()
{
    auto text = readText(m_configuration.valuesFile);
    // Comparing the optionals also catches the file appearing or disappearing.
    if (text == m_lastSeenFile)
        return;
    // Recorded before parsing, so a malformed file is reported once and not at every interval.
    m_lastSeenFile = text;
    auto values = parseValues(text, m_configuration.valuesFile);
    if (!values.hasValue()) {
        notifyListeners(std::nullopt, values.error());
        return;
    }
    // Compared with the active values, not the previous text: reformatting the file yields no
    // keys, while deleting it reports every active key.
    auto keys = changedKeys(m_active, values.value());
    if (keys.empty())
        return;
    m_pending = std::move(values).value();
    m_pendingFromRemote = false;
    notifyListeners(RemoteConfigUpdate { std::move(keys) }, std::nullopt);
}

void RemoteConfig::notifyListeners(std::optional<RemoteConfigUpdate> update, std::optional<base::Error> error)
{
    // Listeners may remove themselves while being told.
    auto listeners = m_listeners;
    // Going through the copy also means that a listener removed by an earlier one still gets this
    // round.
    for (const auto& [identifier, listener] : listeners)
        listener(update, error);
}

} // namespace cloud

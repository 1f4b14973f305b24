/*
 * Keeps settings in memory as two JSON objects, stored values and registered fallbacks, and saves
 * only the stored ones. Reads go through lookUp, which copies a value out under the lock; the
 * typed getters then convert that copy without holding it. Changes to stored values meet in
 * setValues, which marks the store dirty and writes unless a hold is open. A failed write leaves
 * the mark, so a later set, the end of a hold or synchronize() tries again. The functions ending
 * in Locked need the caller to hold m_mutex, which they must not lock again.
 */
#include "platform/base/UserDefaults.h"

#include <map>

#include "platform/base/Date.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"

namespace base {

namespace {

    // A stored value as a number: booleans count as 1 and 0; none for anything else.
    std::optional<double> numberIn(const std::optional<Json>& value)
    {
        if (!value)
            return std::nullopt;
        if (value->is_boolean())
            return value->get<bool>() ? 1 : 0;
        if (value->is_number())
            return value->get<double>();
        return std::nullopt;
    }

} // namespace

UserDefaults::UserDefaults(std::filesystem::path filePath, PassKey<UserDefaults>)
    : m_filePath(std::move(filePath))
    , m_values(Json::object())
    , m_registered(Json::object())
{
    // A JSON object is loaded. A regular file that fails to read, or one holding something like
    // [1, 2], sets m_damage and leaves m_values empty. A missing file leaves both empty, which is
    // an ordinary first start.
    auto stored = readJsonFile(m_filePath);
    if (stored.hasValue() && stored.value().is_object()) {
        m_values = std::move(stored).value();
    } else if (std::error_code ignored; !stored.hasValue() && std::filesystem::is_regular_file(m_filePath, ignored)) {
        // An unreadable file starts empty; it is set aside, not overwritten, once something new is set.
        m_damage = stored.error().toString();
    } else if (stored.hasValue()) {
        m_damage = m_filePath.string() + ": not a JSON object";
    }
}

// Succeeds and clears m_damage when the file was moved or is already gone. On failure m_damage
// stays set, so the next write tries the move again first.
Expected<void> UserDefaults::keepDamagedFileLocked()
{
    // "<name>.damaged-<seconds since 1970>", with a counter should a file of that second already be there.
    std::string stem
        = m_filePath.filename().string() + ".damaged-" + std::to_string(Date::now().wholeSecondsSince1970());
    // symlink_status does not follow links, so a dangling link counts as taken too and the rename
    // cannot replace it.
    auto taken = [](const std::filesystem::path& path) {
        std::error_code ignored;
        return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
    };
    std::filesystem::path aside = m_filePath.parent_path() / stem;
    // With "defaults.json.damaged-100" taken, the next names tried are
    // "defaults.json.damaged-100-2" and then "-3".
    for (int attempt = 2; taken(aside); ++attempt)
        aside = m_filePath.parent_path() / (stem + "-" + std::to_string(attempt));
    std::error_code error;
    std::filesystem::rename(m_filePath, aside, error);
    // A rename that failed because the file has meanwhile disappeared is no error: there is
    // nothing left to protect.
    if (error && taken(m_filePath))
        return makeError(ErrorCode::Io,
            "cannot move the damaged settings aside, so they are not overwritten: " + error.message(),
            m_filePath.string());
    if (!error)
        log("UserDefaults: damaged settings (", *m_damage, ") kept as ", aside.string());
    m_damage.reset();
    return {};
}

Ref<UserDefaults> UserDefaults::forFile(const std::filesystem::path& path)
{
    static std::mutex mutex;
    // Never freed, so the stores stay usable while other statics are destroyed at exit.
    static auto* instances = new std::map<std::filesystem::path, Ref<UserDefaults>>;
    // Held during construction too, which reads the file, so two threads asking for a new path get
    // the same instance.
    std::lock_guard lock(mutex);
    auto& instance = (*instances)[path];
    if (!instance)
        instance = makeRef<UserDefaults>(path, PassKey<UserDefaults>());
    return instance;
}

Ref<UserDefaults> UserDefaults::standard()
{
    return forFile(Paths::home() / "defaults.json");
}

Ref<UserDefaults> UserDefaults::suite(std::string_view name)
{
    // A slash could lead out of the home folder, and a NUL byte would cut the path short when it
    // reaches the system.
    if (name.empty() || name.front() == '.' || name.find('/') != std::string_view::npos
        || name.find('\0') != std::string_view::npos)
        return nullptr;
    // The rest of the name plays no part: "group.a" and "group.b" share one store.
    if (name.starts_with("group."))
        return forFile(Paths::groupContainer() / "group-defaults.json");
    return forFile(Paths::home() / (std::string(name) + "-defaults.json"));
}

std::optional<Json> UserDefaults::lookUp(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    // A stored value hides a registered one. Both are returned as copies, because a reference into
    // the maps could be changed by another thread once the lock is released.
    if (const Json* value = member(m_values, key))
        return *value;
    if (const Json* value = member(m_registered, key))
        return *value;
    return std::nullopt;
}

std::optional<Json> UserDefaults::object(std::string_view key) const
{
    return lookUp(key);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const
{
    auto value = lookUp(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

bool UserDefaults::boolValue(std::string_view key) const
{
    // A string such as "true" is neither boolean nor number and reads as false.
    auto number = numberIn(lookUp(key));
    return number && *number != 0;
}

std::optional<bool> UserDefaults::optionalBool(std::string_view key) const
{
    auto value = lookUp(key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}

std::int64_t UserDefaults::integer(std::string_view key) const
{
    auto value = lookUp(key);
    // Only a boolean gets a number here: true gives 1, while a string or an absent key gives 0.
    if (!value || !value->is_number())
        return static_cast<std::int64_t>(numberIn(value).value_or(0));
    // Unsigned comes before the signed read because large values do not fit there:
    // 9223372036854775808 is clamped to 9223372036854775807.
    if (value->is_number_unsigned())
        return value->get<std::uint64_t>() <= std::uint64_t(INT64_MAX) ? value->get<std::int64_t>() : INT64_MAX;
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (value->is_number_float()) {
        // Truncated like a C conversion, but without its undefined behaviour out of range.
        double real = value->get<double>();
        // The bounds lie just inside the 64-bit range, and the negated test also catches NaN, for
        // which both comparisons are false. Unlike large unsigned values, such reals give 0; -2.7
        // gives -2.
        if (!(real > -9.2e18 && real < 9.2e18))
            return 0;
        return static_cast<std::int64_t>(real);
    }
    return 0;
}

double UserDefaults::doubleValue(std::string_view key) const
{
    return numberIn(lookUp(key)).value_or(0);
}

std::optional<Json> UserDefaults::array(std::string_view key) const
{
    auto value = lookUp(key);
    if (!value || !value->is_array())
        return std::nullopt;
    return value;
}

std::optional<Json> UserDefaults::dictionary(std::string_view key) const
{
    auto value = lookUp(key);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

void UserDefaults::set(std::string_view key, Json value)
{
    std::vector<std::pair<std::string, Json>> values;
    values.emplace_back(key, std::move(value));
    setValues(std::move(values));
}

void UserDefaults::removeObject(std::string_view key)
{
    set(key, nullptr);
}

// Entries are applied in order, so the last one wins when a key appears twice.
void UserDefaults::setValues(std::vector<std::pair<std::string, Json>> values)
{
    std::lock_guard lock(m_mutex);
    bool changed = false;
    for (auto& [key, value] : values) {
        auto found = m_values.find(key);
        if (value.is_null()) {
            // Removing an absent key is no change and causes no write. A registered fallback is
            // untouched, so the key reads as that fallback afterwards.
            if (found != m_values.end()) {
                m_values.erase(found);
                changed = true;
            }
        } else if (found == m_values.end() || found->type() != value.type() || *found != value) {
            // The types are compared besides the values, so replacing 1 with 1.0 is saved even
            // where the two compare equal.
            m_values[key] = std::move(value);
            changed = true;
        }
    }
    // A launch sets what it set last time: each write is a sync of the file and its folder. One still owed
    // after a failed write is tried again.
    if (!changed && !m_dirty)
        return;
    // Set before writing, and cleared only by a successful writeLocked. Under a hold it tells the
    // last hold to end that a write is owed.
    m_dirty = true;
    if (m_holds == 0)
        writeOrLogLocked();
}

void UserDefaults::registerDefaults(const Json& defaults)
{
    if (!defaults.is_object())
        return;
    std::lock_guard lock(m_mutex);
    // Merges key by key, so earlier registrations of other keys remain. The store is not marked
    // dirty.
    for (auto& [key, value] : defaults.items())
        m_registered[key] = value;
}

Expected<void> UserDefaults::synchronize()
{
    std::lock_guard lock(m_mutex);
    // Damage alone does not count as unsaved: a damaged file stays in place until a value changes.
    if (!m_dirty || m_holds > 0)
        return {};
    return writeLocked();
}

// The reference keeps the store alive until the hold ends. It must not be null.
UserDefaults::WriteHold::WriteHold(Ref<UserDefaults> defaults)
    : m_defaults(std::move(defaults))
{
    std::lock_guard lock(m_defaults->m_mutex);
    ++m_defaults->m_holds;
}

UserDefaults::WriteHold::~WriteHold()
{
    std::lock_guard lock(m_defaults->m_mutex);
    // With two holds open, the first to end leaves the count at 1 and writes nothing; the second
    // reaches 0 and writes if anything changed.
    if (--m_defaults->m_holds == 0 && m_defaults->m_dirty)
        m_defaults->writeOrLogLocked();
}

// Callers of set() get no result, so the log is where a failure shows; synchronize() returns it
// instead.
void UserDefaults::writeOrLogLocked()
{
    if (auto written = writeLocked(); !written.hasValue())
        log("UserDefaults: ", written.error().toString());
}

Expected<void> UserDefaults::writeLocked()
{
    std::error_code ignored;
    std::filesystem::create_directories(m_filePath.parent_path(), ignored);
    // Must come before the write, which would replace the damaged file. If the move fails, the
    // function returns here with m_dirty still set.
    if (m_damage)
        RETURN_IF_ERROR(keepDamagedFileLocked());
    auto written = writeJsonFileAtomically(m_filePath, m_values);
    if (written.hasValue())
        m_dirty = false;
    return written;
}

} // namespace base

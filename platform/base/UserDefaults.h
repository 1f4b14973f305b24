#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"

namespace base {

// A persistent key-value store, one JSON object per file under the home folder: standard() in
// "defaults.json", a named suite in "<suite>-defaults.json", and the app group's suite (a name starting with
// "group.") in "group-defaults.json" in the group container. Instances are shared per file, so a test that
// switches $VANTOR_HOME gets fresh stores. Values set here are written through at once; registered defaults
// only answer reads and are never written. Thread-safe.
//
// A file that cannot be read as a JSON object reads as empty and is left alone until the first write, which
// moves it to "<name>.damaged-<seconds since 1970>" beside it (logged once) and then writes the new settings;
// when it cannot be moved, nothing is written over it.
//
// Typed reads never fail: an absent value, or one of another type, reads as nullopt, false or 0. Booleans
// and numbers are one family: bool reads a number as "not zero", integer and real read true as 1.
class UserDefaults {
public:
    static Ref<UserDefaults> standard();
    // nullptr for names that cannot name a file (empty, containing "/", starting with ".").
    static Ref<UserDefaults> suite(std::string_view name);

    const std::filesystem::path& filePath() const { return m_filePath; }

    std::optional<Json> object(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    bool boolValue(std::string_view key) const;
    // The stored value when it is a JSON boolean ("reads as a Boolean"), else nullopt.
    std::optional<bool> optionalBool(std::string_view key) const;
    std::int64_t integer(std::string_view key) const;
    double doubleValue(std::string_view key) const;
    std::optional<Json> array(std::string_view key) const;
    std::optional<Json> dictionary(std::string_view key) const;

    // Setting a null Json removes the key. Only a change is written: a value the store holds already leaves the
    // file as it is.
    void set(std::string_view key, Json value);
    void removeObject(std::string_view key);
    // Sets (or, with a null Json, removes) several keys in one write.
    void setValues(std::vector<std::pair<std::string, Json>> values);
    // Adds fallbacks for keys without a stored value; later registrations win for the same key.
    void registerDefaults(const Json& defaults);
    // Writes unsaved values (left over from a failed write) and reports whether the file is current. Under a
    // hold it writes nothing and answers success: the hold's end writes.
    Expected<void> synchronize();

    // While one lives, values set are read back at once but the file is written only when the last hold on the
    // store ends, once for all of them: a launch sets several settings in a row, and each write syncs the file
    // and its folder. Nests; any thread.
    class WriteHold {
    public:
        explicit WriteHold(Ref<UserDefaults>);
        ~WriteHold();
        WriteHold(const WriteHold&) = delete;
        WriteHold& operator=(const WriteHold&) = delete;

    private:
        Ref<UserDefaults> m_defaults;
    };

    explicit UserDefaults(std::filesystem::path filePath, PassKey<UserDefaults>);

private:
    static Ref<UserDefaults> forFile(const std::filesystem::path&);
    std::optional<Json> lookUp(std::string_view key) const;
    Expected<void> writeLocked();
    // Writes, logging a failure: a later write or synchronize() tries again.
    void writeOrLogLocked();
    // Moves a file that could not be read out of the way before the first write replaces it.
    Expected<void> keepDamagedFileLocked();

    std::filesystem::path m_filePath;
    mutable std::mutex m_mutex;
    Json m_values;
    Json m_registered;
    bool m_dirty { false };
    int m_holds { 0 };
    // The file on disk could not be read as settings; it is kept aside before anything overwrites it.
    std::optional<std::string> m_damage;
};

} // namespace base

#pragma once

#include <sqlite3.h>

// While installed, connections opened meanwhile do not sleep while they wait for a file another connection holds:
// the wait ends as soon as its bound is counted out, so a test of a held file takes no real time.
class ScopedSleeplessWaits {
public:
    ScopedSleeplessWaits()
    {
        s_original = sqlite3_vfs_find(nullptr);
        s_sleepless = *s_original;
        s_sleepless.zName = "vantor-sleepless";
        s_sleepless.xSleep = [](sqlite3_vfs*, int microseconds) {
            ++s_sleeps;
            return microseconds;
        };
        sqlite3_vfs_register(&s_sleepless, 1);
    }
    ~ScopedSleeplessWaits()
    {
        // Connections opened meanwhile keep using the copy, which stays.
        sqlite3_vfs_register(s_original, 1);
        sqlite3_vfs_unregister(&s_sleepless);
    }
    ScopedSleeplessWaits(const ScopedSleeplessWaits&) = delete;
    ScopedSleeplessWaits& operator=(const ScopedSleeplessWaits&) = delete;

    static int sleeps() { return s_sleeps; }

private:
    static inline sqlite3_vfs* s_original { nullptr };
    static inline sqlite3_vfs s_sleepless {};
    static inline int s_sleeps { 0 };
};

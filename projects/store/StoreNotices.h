#pragma once

// What the stores tell the person once, as an alert of the app's: a store whose file could not serve was set
// aside and made anew, something under one of its sidecars' names was, its file cannot be opened at all, or it
// refused a delete. Main thread.

#include <filesystem>
#include <string>
#include <vector>

#include "projects/store/StoreFile.h"

// Posted through base::NotificationCenter::defaultCenter() when a notice is kept; no object. Whoever shows the
// notices takes them (store_notices::take), so each is shown once however many listen.
inline constexpr const char* storeFileSetAsideNotification = "LM_storeFileSetAsideNotification";

struct StoreNotice {
    // Which store tells.
    enum class Store { Projects, RecentItems };
    enum class Kind {
        // The store's file, set aside and made anew.
        SetAside,
        // What was under the name of its "-wal", "-shm" or "-journal", set aside; the store's file is kept.
        SidecarSetAside,
        // The file cannot be opened at all (a full disk): the store tries again.
        CannotOpen,
        // A project's delete was refused and nothing was removed.
        DeleteRefused,
        // Another change of the person's (a folder made, renamed or deleted, projects put in or taken out of a folder
        // or the favourites) was refused and nothing changed.
        ChangeRefused,
    };
    // Why a delete or another change was refused.
    enum class Refusal {
        // Another program is using the store's file.
        Held,
        // The file is open but did not take the change.
        NotWritten,
        // The store has no file open.
        NotOpen,
    };

    Store store { Store::Projects };
    Kind kind { Kind::SetAside };
    // SetAside and SidecarSetAside: why what was set aside could not serve, and where it is kept now.
    store_file::Unfit unfit { store_file::Unfit::Damaged };
    std::filesystem::path setAsideAs {};
    // SetAside: the rows that could still be read from the old file and were taken into the new one.
    int rowsSaved { 0 };
    // CannotOpen, DeleteRefused and ChangeRefused: the store's own file.
    std::filesystem::path storeFile {};
    // CannotOpen: the system's reason ("disk I/O error").
    std::string failure {};
    // DeleteRefused and ChangeRefused.
    Refusal refusal { Refusal::Held };
    // ChangeRefused: what did not happen, as the alert's title ("Folder not renamed").
    std::string refused {};
    bool operator==(const StoreNotice&) const = default;
};

namespace store_notices {

// Keeps the notice until taken and posts storeFileSetAsideNotification; one equal to a notice kept already is
// dropped (several deletes refused at once are told once).
void post(StoreNotice);
// The notices kept, oldest first; they are no longer kept.
std::vector<StoreNotice> take();

} // namespace store_notices

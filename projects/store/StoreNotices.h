#pragma once

// What the stores tell the person once, as an alert of the app's: a store whose file could not serve was set
// aside and made anew, something under one of its sidecars' names was, its file cannot be opened at all, or it
// refused a delete. Main thread.

#include <filesystem>
#include <string>
#include <vector>

// Posted through base::NotificationCenter::defaultCenter() when a notice is kept; no object. Whoever shows the
// notices takes them (store_notices::take), so each is shown once however many listen.
inline constexpr const char* storeFileSetAsideNotification = "LM_storeFileSetAsideNotification";

struct StoreNotice {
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
    // What the store holds, as a person would say it: "list of projects", "recent items".
    std::string store;
    // Why: for what was set aside "damaged", "a link", "not a file"; else the system's reason, or "held" for a file
    // another program is using.
    std::string reason;
    // Where what was set aside was kept; the store's file when it cannot be opened.
    std::filesystem::path keptAs;
    // The rows that could still be read from it and were taken into the new file.
    int rowsSaved { 0 };
    Kind kind { Kind::SetAside };
    // For ChangeRefused, what did not happen, as the alert's title: "Folder not renamed".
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

#pragma once

// What the stores tell the person once, as an alert of the app's: a store whose file could not serve was set
// aside and made anew. Main thread.

#include <filesystem>
#include <string>
#include <vector>

// Posted through base::NotificationCenter::defaultCenter() when a notice is kept; no object. Whoever shows the
// notices takes them (store_notices::take), so each is shown once however many listen.
inline constexpr const char* storeFileSetAsideNotification = "LM_storeFileSetAsideNotification";

struct StoreNotice {
    // What the store holds, as a person would say it: "list of projects", "recent items".
    std::string store;
    // Why its file was set aside: "damaged", "a link", "not a file".
    std::string reason;
    // Where the file was kept.
    std::filesystem::path keptAs;
    // The rows that could still be read from it and were taken into the new file.
    int rowsSaved { 0 };
};

namespace store_notices {

// Keeps the notice until taken and posts storeFileSetAsideNotification.
void post(StoreNotice);
// The notices kept, oldest first; they are no longer kept.
std::vector<StoreNotice> take();

} // namespace store_notices

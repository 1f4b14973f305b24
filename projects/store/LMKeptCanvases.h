#pragma once

#include <filesystem>
#include <vector>

#include "platform/base/Expected.h"

// Canvases the app could not store among its projects as it ended, each kept as a project folder of its own where
// one could be written, for the next start to offer back. Main thread.
class LMKeptCanvases {
public:
    static constexpr const char* kFolderName = "kept-canvases";

    // Where a canvas is kept, in the order to try: "kept-canvases" in the data home's tmp folder, then a private
    // folder of this home's in the user's runtime folder and in the temp folder (a full disk or a home that cannot
    // be written leaves those). None is made here.
    static std::vector<std::filesystem::path> places();
    // Makes the place a private folder when it is not there; false when it cannot be made or is not this user's
    // own private folder (a shared temp folder may hold one another user planted).
    static bool prepare(const std::filesystem::path& place);
    // The project folders kept in any place, newest first; what an interrupted keeping left is swept first.
    static std::vector<std::filesystem::path> list();
    // Removes a kept canvas (a folder list() answered), and its place when that is left empty.
    static base::Expected<void> discard(const std::filesystem::path& folder);
};

#pragma once

#include <filesystem>
#include <vector>

#include "platform/base/Expected.h"

// Canvases the app could not store among its projects as it ended, each kept as a project folder of its own where
// one could be written, for the next start to offer back. Main thread.
class LMKeptCanvases {
public:
    static constexpr const char* kFolderName = "kept-canvases";

    // Where a canvas is kept, in the order tried: "kept-canvases" in the data home's tmp folder, then a private
    // folder of this home's in the user's runtime folder and in the temp folder (a full disk or a home that cannot
    // be written leaves those). Each is made private when asked for; one that is not this user's own, private
    // folder is left out.
    static std::vector<std::filesystem::path> places();
    // The project folders kept in any place, newest first; what an interrupted keeping left is swept first.
    static std::vector<std::filesystem::path> list();
    // Removes a kept canvas (a folder list() answered).
    static base::Expected<void> discard(const std::filesystem::path& folder);
};

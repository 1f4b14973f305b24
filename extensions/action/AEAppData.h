#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

// The hand-off tool's side of the shared container: one hand-off file, "temp/action-temp-file", that each
// hand-off replaces and the app reads. Shares nothing with the app but the folder and these names and limits.
class AEAppData {
public:
    static constexpr const char* kTempFolderPath = "temp";
    static constexpr const char* kSharedFileName = "action-temp-file";
    // Bytes are written under this prefix and a random ending, then renamed into place.
    static constexpr const char* kPartialPrefix = "action-temp-file.partial-";
    // The app opens no larger hand-off (photos, GIFs and short videos), so none is copied.
    static constexpr std::uintmax_t kMaximumFileBytes = std::uintmax_t(1) << 31;

    static AEAppData& shared();

    // Resolves the container's "temp" folder, creating it when missing, and removes what hand-offs that were cut
    // short left there. A "temp" that is a link or no folder is refused: nothing is written then. The group
    // identifier names the container; on this system every program of the group shares $VANTOR_HOME/group.
    void setup(const std::string& appGroupIdentifier);

    // Replaces the hand-off file with the bytes read from `data` (streamed: a hand-off can be a video) and
    // answers the query naming it for the app, "url=...&type=...", each value percent-encoded. Nothing when
    // there is no folder, the folder is a link now, the data runs past `maximumBytes` or the file cannot be
    // written. The bytes go to a file without a name (a partial of a random name where the file system has no
    // such files), which is given a new random name when whole, never through a link, and renamed into place:
    // the app never reads half of a file, nothing planted in the folder is written through, and a hand-off ended
    // by a signal while it copies leaves nothing behind.
    std::optional<std::string> writeSharedFile(
        std::istream& data, const std::string& typeIdentifier, std::uintmax_t maximumBytes = kMaximumFileBytes);

    const std::optional<std::string>& appGroupID() const { return m_appGroupID; }
    const std::optional<std::filesystem::path>& baseURL() const { return m_baseURL; }

private:
    std::optional<std::string> m_appGroupID;
    std::optional<std::filesystem::path> m_baseURL;
};

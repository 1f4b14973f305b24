#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

// The hand-off tool's side of the shared container: one hand-off file, "temp/action-temp-file", that each
// hand-off replaces and the app reads. Shares nothing with the app but the folder.
class AEAppData {
public:
    static constexpr const char* kTempFolderPath = "temp";
    static constexpr const char* kSharedFileName = "action-temp-file";

    static AEAppData& shared();

    // Resolves the container's "temp" folder, creating it when missing. The group identifier names the
    // container; on this system every program of the group shares $VANTOR_HOME/group.
    void setup(const std::string& appGroupIdentifier);

    // Replaces the hand-off file with the bytes read from `data` (streamed: a hand-off can be a video) and
    // answers the query naming it for the app, "url=...&type=...", each value percent-encoded. Nothing when
    // there is no folder or the file cannot be written; the file is written beside and renamed into place, so
    // the app never reads half of it.
    std::optional<std::string> writeSharedFile(std::istream& data, const std::string& typeIdentifier);

    const std::optional<std::string>& appGroupID() const { return m_appGroupID; }
    const std::optional<std::filesystem::path>& baseURL() const { return m_baseURL; }

private:
    std::optional<std::string> m_appGroupID;
    std::optional<std::filesystem::path> m_baseURL;
};

#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The sticker browser's view of the shared container: the "sticker.png" the app writes into each project
// folder under "projects". It only reads.
class MEAppData {
public:
    static constexpr const char* kProjectsPath = "projects";
    static constexpr const char* kStickerFile = "sticker.png";

    static MEAppData& shared();

    // Resolves the container's "projects" folder; creates nothing.
    void setup(const std::string& appGroupIdentifier);
    // The sticker files, newest project first; empty without a folder.
    std::vector<std::filesystem::path> stickerList() const;
    // The listing itself: of the folders named by digits only (the app names projects by their creation in
    // milliseconds), those holding a regular "sticker.png" with a PNG header that decodes, in descending
    // order of name. Anything else in the folder (a preview project, a stray file, a link) is left out.
    static std::vector<std::filesystem::path> stickerList(const std::filesystem::path& projects);

    const std::optional<std::string>& appGroupID() const { return m_appGroupID; }
    const std::optional<std::filesystem::path>& baseURL() const { return m_baseURL; }

private:
    std::optional<std::string> m_appGroupID;
    std::optional<std::filesystem::path> m_baseURL;
};

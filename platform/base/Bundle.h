#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/Url.h"

namespace base {

// The app's read-only resources: the folder named by $VANTOR_BUNDLE, else "resources" next to the
// executable. Info values come from "Info.json" in that folder. A plain value; any thread.
class Bundle {
public:
    explicit Bundle(std::filesystem::path resourcePath);
    // Re-reads $VANTOR_BUNDLE on every call.
    static Bundle main();
    // Where main() finds its resources, without reading the bundle's description.
    static std::filesystem::path mainResourcePath();

    const std::filesystem::path& resourcePath() const { return m_resourcePath; }

    // The regular file "<name>.<extension>" (just "<name>" with an empty extension) in the folder or its
    // subdirectory; nullopt when missing or when the name would lead outside the bundle.
    std::optional<std::filesystem::path> pathForResource(
        std::string_view name, std::string_view extension, std::string_view subdirectory = {}) const;
    std::optional<Url> urlForResource(
        std::string_view name, std::string_view extension, std::string_view subdirectory = {}) const;
    // Files in the folder (or subdirectory) with this extension (every file when empty), sorted by name.
    std::vector<std::filesystem::path> pathsForResources(
        std::string_view extension, std::string_view subdirectory = {}) const;

    // A value of Info.json, or nullopt.
    std::optional<Json> infoValue(std::string_view key) const;
    // "CFBundleShortVersionString", when it is text.
    std::optional<std::string> shortVersion() const;
    // "CFBundleVersion", when it is text.
    std::optional<std::string> buildVersion() const;
    std::optional<std::string> bundleIdentifier() const;
    std::optional<std::string> displayName() const;

private:
    std::optional<std::string> infoString(std::string_view key) const;

    std::filesystem::path m_resourcePath;
    Json m_info;
};

} // namespace base

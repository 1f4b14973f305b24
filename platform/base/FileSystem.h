#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Expected.h"

namespace base {

// Whole-file reads and writes with the reason for a failure. Any thread.

// Reads the file's bytes; refuses files over maximumBytes so a huge or endless file cannot exhaust memory.
Expected<std::string> readFile(const std::filesystem::path&, size_t maximumBytes = size_t(1) << 30);
// The same for a name that must be a file of its own: a link (even to a file), a folder, a pipe or a device
// under the name is refused (InvalidArgument) without being followed, read or waited on.
Expected<std::string> readRegularFile(const std::filesystem::path&, size_t maximumBytes = size_t(1) << 30);
// Replaces the file in place: a crash midway can leave it partly written.
Expected<void> writeFile(const std::filesystem::path&, std::string_view bytes);
// Writes a temporary file in the same folder, flushes it to disk and renames it over the target, so
// readers see either the old or the new content, never a mix. The file keeps the mode of the one it
// replaces (0644 for a new one) unless permissions are given; it is private until renamed either way.
Expected<void> writeFileAtomically(
    const std::filesystem::path&, std::string_view bytes, std::optional<unsigned> permissions = std::nullopt);
// Writes every byte to the open descriptor, going on after a short write or an interrupted call; false when the
// descriptor takes no more (errno tells why).
bool writeAll(int fd, std::string_view bytes);
// Names in the folder, one level, hidden names included, sorted; an error when it cannot be read.
Expected<std::vector<std::string>> listDirectory(const std::filesystem::path&);

} // namespace base

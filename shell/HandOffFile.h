#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/base/Expected.h"

namespace shell {

// The action extension's hand-off file, read through the one descriptor it was opened by: its first bytes to
// decide what it is, then a picture as far as its format goes or a video copied in fixed-size pieces. A hand-off
// can be as large as a video, so nothing here holds more of it than a picture's bytes. Move-only; one thread at a
// time.
class HandOffFile {
public:
    // How many first bytes are read for classifying: enough for every kind AppData::classifyHandOff tells apart.
    static constexpr size_t kHeadBytes = 64;

    // Opens `name` in `folder`. Neither may be a link, and the file must be a regular file with one name, of at
    // most `maximumBytes`: it was accepted by name earlier and may have been swapped since, so what is read is
    // checked again through the descriptor it is read from. Nothing when any of that fails.
    static std::optional<HandOffFile> open(
        const std::filesystem::path& folder, const char* name, std::uintmax_t maximumBytes);

    HandOffFile(HandOffFile&&) noexcept;
    HandOffFile& operator=(HandOffFile&&) noexcept;
    HandOffFile(const HandOffFile&) = delete;
    HandOffFile& operator=(const HandOffFile&) = delete;
    ~HandOffFile();

    // The first bytes (all of them for a file smaller than kHeadBytes).
    std::span<const std::uint8_t> head() const { return m_head; }
    // The size when the file was opened.
    std::uintmax_t size() const { return m_size; }

    // The picture in the file, for decoders that need it in memory: no further than its format says it goes, its
    // header judged before its data (see gfx::readEncodedPicture).
    base::Expected<std::string> readPicture();
    // Writes the whole file to `target` (created or truncated) through a fixed-size buffer.
    base::Expected<void> copyTo(const std::filesystem::path& target);

private:
    HandOffFile(int fd, std::uintmax_t size);
    bool readHead();

    int m_fd { -1 };
    std::uintmax_t m_size { 0 };
    std::vector<std::uint8_t> m_head;
};

} // namespace shell

#pragma once

// The files of a project folder that the store writes and sweeps itself; for the store's own source files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace project_files {

// The cell copy the app wrote before it was a bitmap file; a save removes it.
inline constexpr std::string_view kFormerStickerCellFile = "sticker-cell.png";

bool isLink(const std::filesystem::path&);

// A temporary file of an atomic write of ours, left behind when the write was interrupted: a dot, one of the
// files the store replaces whole, a dot and mkstemp's six letters or digits.
bool isTemporaryFileName(std::string_view name);

// Saves run synchronously on the one thread that also opens projects, so when a folder is opened no write
// of ours is under way there and every temporary file is stale.
void removeStaleTemporaryFiles(const std::filesystem::path& folder);

// Copies the folder's tree without following links (a link is copied as a link) and without temporary files.
void copyProjectTree(
    const std::filesystem::path& source, const std::filesystem::path& destination, std::error_code& error);

// Copies only the folders and regular files of at most `largestFile` bytes of the folder's tree, never through a
// link: links, devices, pipes and larger files stay behind. `copied` is told the part of the bytes to copy done.
std::error_code copyPlainTree(const std::filesystem::path& source, const std::filesystem::path& destination,
    uint64_t largestFile, const std::function<void(double)>& copied);

// Makes `destination` hold a copy of `source`, replacing it only once the copy is whole.
std::error_code copyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& destination);

} // namespace project_files

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/Url.h"

// The "Borders" section of the asset catalogue: its packs, the file names of a pack's borders and their
// addresses under the content host. Pure.
namespace border_catalogue {

// CDNPath / Borders.Path; none without either or when CDNPath does not parse.
std::optional<base::Url> baseURL(const base::Json& assets);
// The packs in display order (dictionaries only).
std::vector<base::Json> packs(const base::Json& assets);
// The custom entry the list offers first on canvases that take a custom border.
base::Json customEntry();
bool isCustomEntry(const base::Json& entry);

// Border n (from 1): prefix, n zero-padded to "ThumbnailDigits", ".", extension.
std::string thumbnailFileName(const base::Json& pack, int n);
std::string imageFileName(const base::Json& pack, int n);
int itemCount(const base::Json& pack);

std::optional<std::string> packThumbnailURL(const std::optional<base::Url>& base, const base::Json& pack);
std::optional<std::string> borderThumbnailURL(const std::optional<base::Url>& base, const base::Json& pack, int n);
std::optional<std::string> borderImageURL(const std::optional<base::Url>& base, const base::Json& pack, int n);

} // namespace border_catalogue

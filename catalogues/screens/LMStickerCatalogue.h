#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/base/Json.h"
#include "platform/base/Url.h"
#include "shell/LMAssetCategory.h"

// The "StickersSVG" section of the asset catalogue: its nested categories, and the addresses of a
// category's thumbnail and of a leaf category's stickers under the catalogue's folder. Pure.
namespace sticker_catalogue {

// CDNPath with StickersSVG.Path appended; none when CDNPath does not parse as a URL.
std::optional<base::Url> baseURL(const base::Json& assets);
// The top-level categories (dictionaries only; none when "StickersSVG" or its list is missing).
std::vector<base::Json> topCategories(const base::Json& assets);
// A category's sub-categories: its "Categories" when that is a list of dictionaries only, else none; a
// category without any is a leaf.
std::vector<base::Json> subCategories(const base::Json& category);
std::optional<std::string> categoryThumbnailURL(const std::optional<base::Url>& base, const base::Json& category);

// A leaf category's stickers, numbered from 1: "ItemCount" (0 when missing or negative), the full file
// (PathPrefix, the number zero-padded to PathDigits, ".", PathExt) and its thumbnail (ThumbnailPrefix
// "thumb", ThumbnailDigits 1, ThumbnailExt "png" by default), both in the category's "Path".
int itemCount(const base::Json& leaf);
std::string stickerFileName(const base::Json& leaf, int number);
std::string thumbnailFileName(const base::Json& leaf, int number);
std::optional<std::string> stickerURL(const std::optional<base::Url>& base, const base::Json& leaf, int number);
std::optional<std::string> thumbnailURL(const std::optional<base::Url>& base, const base::Json& leaf, int number);
// Exactly "svg": the canvas adds such a sticker as a vector.
bool isSVGForTesting(const base::Json& leaf);

// Every leaf category holding stickers, depth first in catalogue order, as a category of the featured
// catalogue (sequence in that order, the leaf's name as name and tag), so the catalogue screen lists the
// bundle's stickers where no web service answers. None without a base URL.
std::vector<shell::LMAssetCategory> bundleCategories(const base::Json& assets);

} // namespace sticker_catalogue

/*
 * Rewrites file URLs that point into the bundle as a prefix and a path relative to it, and turns
 * them back into URLs of the bundle at hand, so that a saved record still works when the bundle's
 * path changes. The stored functions do the first and the current ones the second, with separate
 * forms for files and folders. A file URL that matches nothing in the bundle, like an address of
 * another kind, comes back unchanged, while a prefixed one whose entry is absent becomes empty.
 * The record functions apply this to the "icon" and "basePath" texts in JSON.
 */
#include "editor/BundleAddresses.h"

#include <functional>
#include <system_error>
#include <vector>

#include "platform/base/Bundle.h"
#include "platform/base/Paths.h"
#include "platform/base/Url.h"

namespace {

enum class Entry { File, Folder };

bool isEntry(const std::filesystem::path& path, Entry entry)
{
    // With an error code the checks return false on a file system error instead of throwing.
    std::error_code error;
    return entry == Entry::File ? std::filesystem::is_regular_file(path, error)
                                : std::filesystem::is_directory(path, error);
}

// The file or folder at `relative` inside the bundle, when it is one; a path leading out of the bundle names none.
std::optional<std::filesystem::path> bundleEntry(
    const std::filesystem::path& bundle, const std::filesystem::path& relative, Entry entry)
{
    // lexically_relative gives an empty path when it finds no relation, and that must not pass for
    // the bundle itself.
    if (relative.empty() || relative.is_absolute())
        return std::nullopt;
    auto inside = base::Paths::resolveInside(bundle, relative);
    if (!inside || !isEntry(*inside, entry))
        return std::nullopt;
    return inside;
}

std::optional<std::filesystem::path> bundleFile(
    const std::filesystem::path& bundle, const std::filesystem::path& relative)
{
    return bundleEntry(bundle, relative, Entry::File);
}

// A folder's path without its closing slashes, so that it compares and splits as its last component.
std::filesystem::path folderPath(std::string_view text)
{
    // A lone "/" is kept. A closing slash left on would give the path an empty last component.
    while (text.size() > 1 && text.back() == '/')
        text.remove_suffix(1);
    return std::filesystem::path(text).lexically_normal();
}

// Where the other bundle ended is not written down: the longest tail of the path, a folder and more, that this
// bundle holds as such an entry is taken for the same content.
std::optional<std::filesystem::path> sameEntryInBundle(
    const std::filesystem::path& path, const std::filesystem::path& bundle, Entry entry)
{
    std::vector<std::filesystem::path> parts(path.begin(), path.end());
    // Starts after the root and stops at two components: for /old/App/res/fx the tails tried are
    // old/App/res/fx, App/res/fx and res/fx, but not fx alone, a name too short to tell contents
    // apart.
    for (size_t first = 1; first + 2 <= parts.size(); ++first) {
        std::filesystem::path tail;
        for (size_t i = first; i < parts.size(); ++i)
            tail /= parts[i];
        if (auto found = bundleEntry(bundle, tail, entry))
            return found;
    }
    return std::nullopt;
}

std::string storedFolderAddress(std::string_view address, const std::filesystem::path& bundle)
{
    auto url = base::Url::parse(address);
    if (!url || !url->isFileUrl() || bundle.empty())
        return std::string(address);
    auto relative = folderPath(url->path()).lexically_relative(bundle.lexically_normal());
    // The test for empty comes first, as begin() of an empty path must not be dereferenced. A
    // leading ".." means outside the bundle, and "." the bundle itself.
    if (relative.empty() || *relative.begin() == ".." || *relative.begin() == "."
        || !bundleEntry(bundle, relative, Entry::Folder))
        return std::string(address);
    // For the bundle /app/res and the folder /app/res/fx/a this gives the prefix followed by
    // fx/a/.
    return std::string(kBundleAddressPrefix) + relative.generic_string() + "/";
}

std::string currentFolderAddress(std::string_view stored, const std::filesystem::path& bundle)
{
    if (stored.starts_with(kBundleAddressPrefix)) {
        auto folder = bundleEntry(bundle, folderPath(stored.substr(kBundleAddressPrefix.size())), Entry::Folder);
        // An empty result tells the caller that the stored folder is not in this bundle.
        return folder ? base::Url::fileUrl(*folder, true).absoluteString() : std::string();
    }
    auto url = base::Url::parse(stored);
    if (!url || !url->isFileUrl())
        return std::string(stored);
    auto path = folderPath(url->path());
    // An address that already names a folder of this bundle is kept as written; the search by tail
    // is for the others.
    if (bundleEntry(bundle, path.lexically_relative(bundle.lexically_normal()), Entry::Folder))
        return std::string(stored);
    if (auto folder = sameEntryInBundle(path, bundle, Entry::Folder))
        return base::Url::fileUrl(*folder, true).absoluteString();
    return std::string(stored);
}

// The effect record with its "basePath" text passed through `address`.
base::Json withBasePath(base::Json effect, const std::function<std::string(std::string_view)>& address)
{
    if (!effect.is_object())
        return effect;
    // A missing basePath, or one that is not text, leaves the record as it is.
    if (auto base = effect.find("basePath"); base != effect.end() && base->is_string())
        *base = address(base->get_ref<const std::string&>());
    return effect;
}

} // namespace

std::string storedBundleAddress(std::string_view address, const std::filesystem::path& bundle)
{
    auto url = base::Url::parse(address);
    if (!url || !url->isFileUrl() || bundle.empty())
        return std::string(address);
    auto relative = std::filesystem::path(url->path()).lexically_normal().lexically_relative(bundle.lexically_normal());
    // Needs no test for "." as folders do: the bundle itself is no regular file, so bundleFile
    // refuses it.
    if (relative.empty() || *relative.begin() == ".." || !bundleFile(bundle, relative))
        return std::string(address);
    return std::string(kBundleAddressPrefix) + relative.generic_string();
}

std::string storedBundleAddress(std::string_view address)
{
    return storedBundleAddress(address, base::Bundle::mainResourcePath());
}

// Works as currentFolderAddress does, in the same order: the prefix, then this bundle, then the
// longest matching tail.
std::string currentBundleAddress(std::string_view stored, const std::filesystem::path& bundle)
{
    if (stored.starts_with(kBundleAddressPrefix)) {
        auto file = bundleFile(bundle, std::filesystem::path(stored.substr(kBundleAddressPrefix.size())));
        return file ? base::Url::fileUrl(*file).absoluteString() : std::string();
    }
    auto url = base::Url::parse(stored);
    if (!url || !url->isFileUrl())
        return std::string(stored);
    std::filesystem::path path = std::filesystem::path(url->path()).lexically_normal();
    if (bundleFile(bundle, path.lexically_relative(bundle.lexically_normal())))
        return std::string(stored);
    if (auto file = sameEntryInBundle(path, bundle, Entry::File))
        return base::Url::fileUrl(*file).absoluteString();
    return std::string(stored);
}

std::string currentBundleAddress(std::string_view stored)
{
    return currentBundleAddress(stored, base::Bundle::mainResourcePath());
}

namespace {

// An address of another bundle (a record read from an older document) is first taken to this one.
std::string storedFolderOfAnyBundle(std::string_view address, const std::filesystem::path& bundle)
{
    // Already in stored form, so storing a record twice changes nothing; currentFolderAddress
    // would turn it into empty text if the folder were absent.
    if (address.starts_with(kBundleAddressPrefix))
        return std::string(address);
    return storedFolderAddress(currentFolderAddress(address, bundle), bundle);
}

std::string storedFileOfAnyBundle(std::string_view address, const std::filesystem::path& bundle)
{
    if (address.starts_with(kBundleAddressPrefix))
        return std::string(address);
    return storedBundleAddress(currentBundleAddress(address, bundle), bundle);
}

// The design item with its "icon" and its item's "basePath" passed through `file` and `folder`.
base::Json withDesignAddresses(base::Json design, const std::function<std::string(std::string_view)>& file,
    const std::function<std::string(std::string_view)>& folder)
{
    if (!design.is_object())
        return design;
    if (auto icon = design.find("icon"); icon != design.end() && icon->is_string())
        *icon = file(icon->get_ref<const std::string&>());
    // The item is moved out, rewritten and put back in place; one that is no object returns from
    // withBasePath unchanged.
    if (auto item = design.find("item"); item != design.end())
        *item = withBasePath(std::move(*item), folder);
    return design;
}

} // namespace

base::Json storedEffectRecord(base::Json effect, const std::filesystem::path& bundle)
{
    // The lambda may hold the bundle by reference because withBasePath calls it before returning
    // and does not keep it.
    return withBasePath(
        std::move(effect), [&](std::string_view address) { return storedFolderOfAnyBundle(address, bundle); });
}

base::Json storedEffectRecord(base::Json effect)
{
    return storedEffectRecord(std::move(effect), base::Bundle::mainResourcePath());
}

base::Json currentEffectRecord(base::Json effect, const std::filesystem::path& bundle)
{
    return withBasePath(
        std::move(effect), [&](std::string_view address) { return currentFolderAddress(address, bundle); });
}

base::Json currentEffectRecord(base::Json effect)
{
    return currentEffectRecord(std::move(effect), base::Bundle::mainResourcePath());
}

base::Json storedDesignItem(base::Json design, const std::filesystem::path& bundle)
{
    // The icon is a file and the item's basePath a folder, hence two functions; swapped, each
    // would fail the check for its kind of entry.
    return withDesignAddresses(
        std::move(design), [&](std::string_view address) { return storedFileOfAnyBundle(address, bundle); },
        [&](std::string_view address) { return storedFolderOfAnyBundle(address, bundle); });
}

base::Json storedDesignItem(base::Json design)
{
    return storedDesignItem(std::move(design), base::Bundle::mainResourcePath());
}

// Reverses storedDesignItem against the given bundle; a prefixed icon or basePath with no such
// entry there becomes empty text.
base::Json currentDesignItem(base::Json design, const std::filesystem::path& bundle)
{
    return withDesignAddresses(
        std::move(design), [&](std::string_view address) { return currentBundleAddress(address, bundle); },
        [&](std::string_view address) { return currentFolderAddress(address, bundle); });
}

base::Json currentDesignItem(base::Json design)
{
    return currentDesignItem(std::move(design), base::Bundle::mainResourcePath());
}

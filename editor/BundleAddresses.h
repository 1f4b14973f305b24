#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/base/Json.h"

// Addresses of the app bundle's own content (collage layouts, their backgrounds, bundled pictures, the effects
// folder, the designs) as project documents keep them. The bundle lies elsewhere in another build or an installed
// app, so a document names such a file relative to the bundle ("bundle:content/collages/grid/collage003.svg") and a
// reader finds it in the bundle it runs with. Any thread.

inline constexpr std::string_view kBundleAddressPrefix = "bundle:";

// The address as a document keeps it: a file URL of a regular file inside `bundle` becomes its bundle-relative
// form; anything else is kept as it is.
std::string storedBundleAddress(std::string_view address, const std::filesystem::path& bundle);
std::string storedBundleAddress(std::string_view address);

// The address a stored one names under `bundle`: the bundle-relative form as a file URL inside it ("" when it
// would lead outside); a file URL of another bundle (older documents kept absolute paths) as the same file of
// this bundle, when it has that file; anything else as it is.
std::string currentBundleAddress(std::string_view stored, const std::filesystem::path& bundle);
std::string currentBundleAddress(std::string_view stored);

// An effect record as a document keeps it: a "basePath" naming a folder of the bundle (of this bundle or, as in
// records read from older documents, of another) in its bundle-relative form ("bundle:content/effects/");
// any other base as it is.
base::Json storedEffectRecord(base::Json effect, const std::filesystem::path& bundle);
base::Json storedEffectRecord(base::Json effect);
// An effect record as read from a document: a bundle-relative "basePath", or another bundle's folder, as the
// file URL of that folder in this bundle ("" when it has none); any other base as it is.
base::Json currentEffectRecord(base::Json effect, const std::filesystem::path& bundle);
base::Json currentEffectRecord(base::Json effect);

// A design item (a canvas's design: its "icon" picture and its item's "basePath" folder) as a document keeps it
// and as it is read again, by the same rules as above.
base::Json storedDesignItem(base::Json design, const std::filesystem::path& bundle);
base::Json storedDesignItem(base::Json design);
base::Json currentDesignItem(base::Json design, const std::filesystem::path& bundle);
base::Json currentDesignItem(base::Json design);

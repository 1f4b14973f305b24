#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/text/Font.h"

typedef struct _PangoFontMap PangoFontMap;

namespace text {

// The fonts of the process: every installed font (fontconfig) plus the files registered here, which are
// visible only to this process. Stands in for the platform's font manager and its family/font-name
// listing. One per process (`the()`); any thread may use it.
class FontRegistry {
public:
    static FontRegistry& the();

    // Makes the faces of a font file (TrueType, OpenType or a collection) available to this process and
    // returns their PostScript names. Fails when the file cannot be read or holds no usable face; a face
    // that is already known is not registered twice.
    base::Expected<std::vector<std::string>> registerFontFile(const std::filesystem::path&);
    // Registers every .ttf, .otf and .ttc file (extension in any letter case) directly in the folder, in
    // name order; returns how many files were registered. Files that fail are logged and skipped.
    size_t registerFontsInDirectory(const std::filesystem::path&);
    // The "fonts" folder of the app bundle at `bundleDirectory`, as registerFontsInDirectory does, through
    // fontconfig's cache of the folder; the app calls this at start, before any text is laid out.
    size_t registerBundleFonts(const std::filesystem::path& bundleDirectory);

    // By PostScript name or full name, letter case ignored, then through the alias table. Null when unknown.
    Ref<const FontFace> faceNamed(std::string_view name);
    // The face of `family` closest to `weight` (CSS matching order), preferring the given slant; null when
    // the family is unknown.
    Ref<const FontFace> face(std::string_view family, int weight, bool italic = false);
    // The face of `family` that has exactly this weight, slant and width (fontconfig's width, 100 normal); null
    // when there is none.
    Ref<const FontFace> exactFace(std::string_view family, int weight, bool italic, int width);
    // The face of `family` with exactly these traits (closest to weight 700 for bold, 400 otherwise); null
    // when there is none.
    Ref<const FontFace> faceWithTraits(std::string_view family, FontTraits);
    Ref<const FontFace> systemFace(FontWeight, bool italic = false);

    // Every family name, sorted in ascending order.
    std::vector<std::string> familyNames();
    // PostScript names of a family's faces in a stable order: by weight, upright before italic, by width.
    std::vector<std::string> fontNames(std::string_view family);
    std::vector<Ref<const FontFace>> faces(std::string_view family);
    // The face a shaped run was drawn with (fallback fonts included); null for files nobody listed.
    Ref<const FontFace> faceForFile(const std::filesystem::path&, int index);

    // The Pango font map every layout uses. Call only with detail::textLock() held.
    PangoFontMap* fontMap();

    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

private:
    FontRegistry();
    ~FontRegistry() = default;

    // Registers the font files of a folder in one go, read from fontconfig's cache when it has one; how many
    // files were registered, or nothing when the folder must be taken file by file.
    std::optional<size_t> registerFolderThroughCache(const std::filesystem::path&);
    // After fonts were added: the faces are listed again and the font maps forget what they matched.
    void fontsChangedLocked();
    void ensureFacesLocked();
    void rebuildFacesLocked();
    Ref<const FontFace> faceNamedLocked(std::string_view name);
    Ref<const FontFace> faceLocked(std::string_view family, int weight, bool italic);

    std::vector<Ref<const FontFace>> m_faces;
    std::map<std::string, Ref<const FontFace>, std::less<>> m_byLowerName;
    std::map<std::string, std::vector<Ref<const FontFace>>, std::less<>> m_byFamily;
    std::map<std::pair<std::string, int>, Ref<const FontFace>> m_byFile;
    // The faces' PostScript names of each registered file: the launch registers the bundle's fonts twice (the
    // program entry, then the app's data), and a file is scanned only the first time.
    std::map<std::filesystem::path, std::vector<std::string>> m_registeredFiles;
    bool m_facesValid { false };
    PangoFontMap* m_fontMap { nullptr };
};

} // namespace text

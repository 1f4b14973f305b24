#include "platform/text/FontRegistry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <system_error>
#include <tuple>

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include "platform/base/Assert.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/gfx/RenderSvg.h"
#include "platform/text/detail/FontAliases.h"
#include "platform/text/detail/PangoSupport.h"

namespace text {

namespace {

    // Families that stand in for the platform's system font, in order of preference; fontconfig's sans-serif
    // choice is the last resort.
    constexpr std::array kSystemFamilies = { "Roboto", "Lato", "Noto Sans", "DejaVu Sans", "Liberation Sans" };

    // The English value of a multi-language name (family, style, full name), else the first one.
    std::string englishString(FcPattern* pattern, const char* object, const char* langObject)
    {
        FcChar8* value = nullptr;
        FcChar8* lang = nullptr;
        for (int i = 0; FcPatternGetString(pattern, langObject, i, &lang) == FcResultMatch; ++i) {
            if (std::string_view(reinterpret_cast<char*>(lang)) == "en"
                && FcPatternGetString(pattern, object, i, &value) == FcResultMatch)
                return reinterpret_cast<char*>(value);
        }
        if (FcPatternGetString(pattern, object, 0, &value) == FcResultMatch)
            return reinterpret_cast<char*>(value);
        return {};
    }

    // WOFF and WOFF2 wrap the font tables. FreeType (and so fontconfig) reads them, but Pango shapes with
    // HarfBuzz straight from the file, which gets no glyphs out of them: the font would resolve and draw boxes.
    bool hasWebFontExtension(const std::filesystem::path& file)
    {
        auto extension = base::asciiLowercased(file.extension().string());
        return extension == ".woff" || extension == ".woff2";
    }

    bool isWebFontFile(const std::filesystem::path& file)
    {
        if (hasWebFontExtension(file))
            return true;
        char magic[4] = {};
        std::ifstream(file, std::ios::binary).read(magic, sizeof(magic));
        return std::string_view(magic, 4) == "wOFF" || std::string_view(magic, 4) == "wOF2";
    }

    std::optional<FontFace::Description> describe(FcPattern* pattern)
    {
        FcBool flag = FcFalse;
        if (FcPatternGetBool(pattern, FC_SCALABLE, 0, &flag) == FcResultMatch && !flag)
            return std::nullopt;
        // The whole of a variable font; its named instances are listed on their own.
        if (FcPatternGetBool(pattern, FC_VARIABLE, 0, &flag) == FcResultMatch && flag)
            return std::nullopt;
        FcChar8* string = nullptr;
#ifdef FC_FONT_WRAPPER
        // WOFF and other wrapped files: Pango shapes from the raw file and cannot read them.
        if (FcPatternGetString(pattern, FC_FONT_WRAPPER, 0, &string) == FcResultMatch)
            return std::nullopt;
#endif
        FontFace::Description description;
        if (FcPatternGetString(pattern, FC_POSTSCRIPT_NAME, 0, &string) != FcResultMatch)
            return std::nullopt;
        description.postScriptName = reinterpret_cast<char*>(string);
        if (FcPatternGetString(pattern, FC_FILE, 0, &string) != FcResultMatch)
            return std::nullopt;
        description.file = reinterpret_cast<char*>(string);
        if (hasWebFontExtension(description.file))
            return std::nullopt;
        description.familyName = englishString(pattern, FC_FAMILY, FC_FAMILYLANG);
        description.styleName = englishString(pattern, FC_STYLE, FC_STYLELANG);
        description.fullName = englishString(pattern, FC_FULLNAME, FC_FULLNAMELANG);
        if (description.familyName.empty() || description.postScriptName.empty())
            return std::nullopt;
        FcPatternGetInteger(pattern, FC_INDEX, 0, &description.index);
        double weight = FC_WEIGHT_REGULAR;
        if (FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight) == FcResultMatch)
            description.weight = static_cast<int>(std::lround(FcWeightToOpenTypeDouble(weight)));
        int slant = FC_SLANT_ROMAN;
        FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
        description.italic = slant != FC_SLANT_ROMAN;
        FcPatternGetInteger(pattern, FC_WIDTH, 0, &description.width);
        if (FcPatternGetBool(pattern, FC_COLOR, 0, &flag) == FcResultMatch)
            description.color = flag;
        return description;
    }

    int charsetSize(FcPattern* pattern)
    {
        FcCharSet* charset = nullptr;
        if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) != FcResultMatch)
            return 0;
        return static_cast<int>(FcCharSetCount(charset));
    }

    // CSS font matching: how far a face's weight is from the wanted one, smaller first.
    std::pair<int, int> weightRank(int wanted, int weight)
    {
        if (wanted >= 400 && wanted <= 500) {
            if (weight >= wanted && weight <= 500)
                return { 0, weight - wanted };
            if (weight < wanted)
                return { 1, wanted - weight };
            return { 2, weight - wanted };
        }
        if (wanted < 400)
            return weight <= wanted ? std::pair { 0, wanted - weight } : std::pair { 1, weight - wanted };
        return weight >= wanted ? std::pair { 0, weight - wanted } : std::pair { 1, wanted - weight };
    }

    Ref<const FontFace> closestWeight(const std::vector<Ref<const FontFace>>& faces, int weight)
    {
        Ref<const FontFace> best;
        std::tuple<int, int, int> bestRank;
        for (auto& face : faces) {
            auto [group, distance] = weightRank(weight, face->weight());
            std::tuple rank { group, distance, std::abs(face->width() - 100) };
            if (!best || rank < bestRank) {
                best = face;
                bestRank = rank;
            }
        }
        return best;
    }

    // Pins a family name made by detail::pinnedFamilyName to its face's file, so Pango draws exactly the face a
    // Font names even when another file shares its family and style.
    void pinFace(FcPattern* pattern, gpointer)
    {
        FcChar8* family = nullptr;
        if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch)
            return;
        std::string postScriptName;
        Ref<const FontFace> face;
        if (detail::parsePinnedFamilyName(reinterpret_cast<char*>(family), postScriptName)) {
            face = FontRegistry::the().faceNamed(postScriptName);
        } else {
            // Pango describes a font it loaded by family, weight and slant (to measure it, for one). Pinned to
            // the same face, that description is the pattern already matched and sorted, not one more to match
            // and sort against every installed font.
            double weight = FC_WEIGHT_REGULAR;
            int slant = FC_SLANT_ROMAN;
            int width = FC_WIDTH_NORMAL;
            FcPatternGetDouble(pattern, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
            FcPatternGetInteger(pattern, FC_WIDTH, 0, &width);
            face = FontRegistry::the().exactFace(reinterpret_cast<char*>(family),
                static_cast<int>(std::lround(FcWeightToOpenTypeDouble(weight))), slant != FC_SLANT_ROMAN, width);
        }
        if (!face)
            return;
        FcPatternRemove(pattern, FC_FAMILY, 0);
        FcValue value;
        value.type = FcTypeString;
        value.u.s = reinterpret_cast<const FcChar8*>(face->familyName().c_str());
        FcPatternAdd(pattern, FC_FAMILY, value, FcFalse);
        FcPatternDel(pattern, FC_FILE);
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(face->file().c_str()));
        FcPatternDel(pattern, FC_INDEX);
        FcPatternAddInteger(pattern, FC_INDEX, face->index());
        FcPatternDel(pattern, FC_WIDTH);
        FcPatternAddInteger(pattern, FC_WIDTH, face->width());
    }

} // namespace

FontRegistry& FontRegistry::the()
{
    static FontRegistry* registry = new FontRegistry;
    return *registry;
}

FontRegistry::FontRegistry()
{
    FcInit();
}

PangoFontMap* FontRegistry::fontMap()
{
    std::lock_guard lock(detail::textLock());
    if (!m_fontMap) {
        m_fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
        VANTOR_ASSERT(m_fontMap);
        pango_fc_font_map_set_default_substitute(PANGO_FC_FONT_MAP(m_fontMap), pinFace, nullptr, nullptr);
    }
    return m_fontMap;
}

base::Expected<std::vector<std::string>> FontRegistry::registerFontFile(const std::filesystem::path& path)
{
    std::lock_guard lock(detail::textLock());
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    if (error || !std::filesystem::is_regular_file(canonical, error))
        return base::makeError(base::ErrorCode::NotFound, "no font file at " + path.string());

    if (auto known = m_registeredFiles.find(canonical); known != m_registeredFiles.end())
        return known->second;
    if (isWebFontFile(canonical))
        return base::makeError(base::ErrorCode::Unsupported,
            "WOFF font files cannot be shaped; convert " + path.string() + " to TrueType");

    // Fontconfig scans the file as it registers it (a font file is read once, at launch too): its faces are the
    // patterns it adds to the application's set.
    FcFontSet* added = FcConfigGetFonts(nullptr, FcSetApplication);
    int firstAdded = added ? added->nfont : 0;
    if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(canonical.c_str())))
        return base::makeError(base::ErrorCode::Unsupported, "no usable font face in " + path.string());
    added = FcConfigGetFonts(nullptr, FcSetApplication);
    std::vector<std::string> names;
    for (int i = firstAdded; added && i < added->nfont; ++i) {
        if (auto description = describe(added->fonts[i]))
            names.push_back(description->postScriptName);
    }
    if (names.empty()) {
        // Taken out again, so no fallback ever picks a face the app cannot use.
        for (int i = firstAdded; added && i < added->nfont; ++i)
            FcPatternDestroy(added->fonts[i]);
        if (added)
            added->nfont = std::min(added->nfont, firstAdded);
        return base::makeError(base::ErrorCode::Unsupported, "no usable font face in " + path.string());
    }
    m_registeredFiles.emplace(canonical, names);
    fontsChangedLocked();
    return names;
}

namespace {

    // The font files of a folder registerFontsInDirectory takes, in name order.
    std::vector<std::filesystem::path> fontFilesIn(const std::filesystem::path& directory)
    {
        std::error_code error;
        std::vector<std::filesystem::path> files;
        for (auto it = std::filesystem::directory_iterator(directory, error); !error && it != std::filesystem::end(it);
             it.increment(error)) {
            auto extension = base::asciiLowercased(it->path().extension().string());
            if (extension == ".ttf" || extension == ".otf" || extension == ".ttc")
                files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

} // namespace

size_t FontRegistry::registerFontsInDirectory(const std::filesystem::path& directory)
{
    size_t registered = 0;
    for (auto& file : fontFilesIn(directory)) {
        auto result = registerFontFile(file);
        if (result.hasValue())
            ++registered;
        else
            base::log("fonts: ", result.error().toString());
    }
    return registered;
}

size_t FontRegistry::registerBundleFonts(const std::filesystem::path& bundleDirectory)
{
    auto folder = bundleDirectory / "fonts";
    if (auto registered = registerFolderThroughCache(folder))
        return *registered;
    return registerFontsInDirectory(folder);
}

std::optional<size_t> FontRegistry::registerFolderThroughCache(const std::filesystem::path& directory)
{
    std::error_code error;
    auto folder = std::filesystem::canonical(directory, error);
    if (error)
        return std::nullopt;
    std::map<std::filesystem::path, bool> wanted;
    for (auto& file : fontFilesIn(folder)) {
        // Web fonts are refused with a reason per file; their folder is taken file by file.
        if (isWebFontFile(file))
            return std::nullopt;
        wanted.emplace(file, false);
    }
    if (wanted.empty())
        return std::nullopt;

    std::lock_guard lock(detail::textLock());
    FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
    int firstAdded = set ? set->nfont : 0;
    // Fontconfig scans the folder once and keeps what it found in its cache of the folder: later launches map
    // that instead of opening every file (the folder's time of change tells when to scan again).
    if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(folder.c_str())))
        return std::nullopt;
    set = FcConfigGetFonts(nullptr, FcSetApplication);
    if (!set)
        return std::nullopt;

    // The faces of each file, as registerFontFile would have added them.
    std::map<std::filesystem::path, std::vector<int>> facesOfFile;
    for (int i = firstAdded; i < set->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
            facesOfFile[reinterpret_cast<char*>(file)].push_back(i);
    }
    std::vector<bool> keep(size_t(set->nfont - firstAdded), false);
    size_t registered = 0;
    for (auto& [file, faces] : facesOfFile) {
        auto found = wanted.find(file);
        // Sub-folders, other kinds of files, and files registered before are not added again.
        if (found == wanted.end() || m_registeredFiles.count(file))
            continue;
        std::vector<std::string> names;
        for (int i : faces) {
            if (auto description = describe(set->fonts[i]))
                names.push_back(description->postScriptName);
        }
        if (names.empty())
            continue;
        for (int i : faces)
            keep[size_t(i - firstAdded)] = true;
        found->second = true;
        m_registeredFiles.emplace(file, std::move(names));
        ++registered;
    }
    // Taken out again, so no fallback ever picks a face the app cannot use.
    int kept = firstAdded;
    for (int i = firstAdded; i < set->nfont; ++i) {
        if (keep[size_t(i - firstAdded)])
            set->fonts[kept++] = set->fonts[i];
        else
            FcPatternDestroy(set->fonts[i]);
    }
    set->nfont = kept;
    for (auto& [file, added] : wanted) {
        if (!added && !m_registeredFiles.count(file))
            base::log("fonts: no usable font face in ", file.string());
    }
    fontsChangedLocked();
    return registered;
}

void FontRegistry::fontsChangedLocked()
{
    m_facesValid = false;
    if (m_fontMap)
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(m_fontMap));
    // SVG text is laid out with a font map of its own.
    gfx::svgFontsChanged();
}

void FontRegistry::ensureFacesLocked()
{
    if (!m_facesValid)
        rebuildFacesLocked();
}

void FontRegistry::rebuildFacesLocked()
{
    m_faces.clear();
    m_byLowerName.clear();
    m_byFamily.clear();
    m_byFile.clear();

    // Read where fontconfig keeps them, the installed fonts then the registered ones: listing them would copy
    // every face's pattern (its character set too) only to read a few values and let the copies go.
    std::vector<FcPattern*> patterns;
    for (auto which : { FcSetSystem, FcSetApplication }) {
        if (FcFontSet* set = FcConfigGetFonts(nullptr, which))
            patterns.insert(patterns.end(), set->fonts, set->fonts + set->nfont);
    }

    // Several files can carry one PostScript name (the subset files of a web font, a font installed twice):
    // the one covering the most characters represents it; every file still resolves to its own face. Characters
    // are counted only for such names: counting every face's took most of the list's making as the app launches.
    struct Named {
        Ref<const FontFace> face;
        FcPattern* pattern;
        int coverage { -1 };
    };
    std::map<std::string, Named> byPostScriptName;
    for (FcPattern* pattern : patterns) {
        auto description = describe(pattern);
        if (!description)
            continue;
        auto key = std::pair { description->file.string(), description->index };
        auto face = std::make_shared<const FontFace>(base::PassKey<FontRegistry>(), std::move(*description));
        m_byFile.emplace(key, face);
        auto [it, inserted] = byPostScriptName.try_emplace(face->postScriptName(), Named { face, pattern });
        if (inserted)
            continue;
        if (it->second.coverage < 0)
            it->second.coverage = charsetSize(it->second.pattern);
        int coverage = charsetSize(pattern);
        if (coverage > it->second.coverage)
            it->second = { face, pattern, coverage };
    }

    for (auto& [name, entry] : byPostScriptName)
        m_faces.push_back(entry.face);
    for (auto& face : m_faces) {
        m_byLowerName.emplace(base::asciiLowercased(face->postScriptName()), face);
        m_byFamily[face->familyName()].push_back(face);
    }
    for (auto& face : m_faces) {
        if (!face->fullName().empty())
            m_byLowerName.emplace(base::asciiLowercased(face->fullName()), face);
    }
    for (auto& [family, faces] : m_byFamily) {
        std::sort(faces.begin(), faces.end(), [](auto& a, auto& b) {
            return std::tuple(a->weight(), a->isItalic(), a->width(), a->postScriptName())
                < std::tuple(b->weight(), b->isItalic(), b->width(), b->postScriptName());
        });
    }
    m_facesValid = true;
}

Ref<const FontFace> FontRegistry::faceNamed(std::string_view name)
{
    std::lock_guard lock(detail::textLock());
    ensureFacesLocked();
    return faceNamedLocked(name);
}

Ref<const FontFace> FontRegistry::faceNamedLocked(std::string_view name)
{
    auto lower = base::asciiLowercased(name);
    if (auto it = m_byLowerName.find(lower); it != m_byLowerName.end())
        return it->second;
    auto alias = detail::fontAlias(lower);
    if (!alias)
        return nullptr;
    for (auto candidate : alias->postScriptNames) {
        if (auto it = m_byLowerName.find(base::asciiLowercased(candidate)); it != m_byLowerName.end())
            return it->second;
    }
    if (alias->systemWeight)
        return systemFace(static_cast<FontWeight>(*alias->systemWeight), alias->italic);
    return nullptr;
}

Ref<const FontFace> FontRegistry::face(std::string_view family, int weight, bool italic)
{
    std::lock_guard lock(detail::textLock());
    ensureFacesLocked();
    return faceLocked(family, weight, italic);
}

Ref<const FontFace> FontRegistry::faceLocked(std::string_view family, int weight, bool italic)
{
    auto it = m_byFamily.find(family);
    if (it == m_byFamily.end())
        return nullptr;
    std::vector<Ref<const FontFace>> sameSlant;
    for (auto& face : it->second) {
        if (face->isItalic() == italic)
            sameSlant.push_back(face);
    }
    return closestWeight(sameSlant.empty() ? it->second : sameSlant, weight);
}

Ref<const FontFace> FontRegistry::exactFace(std::string_view family, int weight, bool italic, int width)
{
    std::lock_guard lock(detail::textLock());
    ensureFacesLocked();
    auto it = m_byFamily.find(family);
    if (it == m_byFamily.end())
        return nullptr;
    for (auto& face : it->second) {
        if (face->weight() == weight && face->isItalic() == italic && face->width() == width)
            return face;
    }
    return nullptr;
}

Ref<const FontFace> FontRegistry::faceWithTraits(std::string_view family, FontTraits traits)
{
    std::lock_guard lock(detail::textLock());
    ensureFacesLocked();
    auto it = m_byFamily.find(family);
    if (it == m_byFamily.end())
        return nullptr;
    std::vector<Ref<const FontFace>> matching;
    for (auto& face : it->second) {
        if (face->isBold() == traits.bold && face->isItalic() == traits.italic)
            matching.push_back(face);
    }
    return closestWeight(matching, traits.bold ? 700 : 400);
}

Ref<const FontFace> FontRegistry::systemFace(FontWeight weight, bool italic)
{
    std::lock_guard lock(detail::textLock());
    ensureFacesLocked();
    for (auto family : kSystemFamilies) {
        if (auto face = faceLocked(family, static_cast<int>(weight), italic))
            return face;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    Ref<const FontFace> face;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        if (auto description = describe(match))
            face = faceLocked(description->familyName, static_cast<int>(weight), italic);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    if (!face && !m_faces.empty())
        face = m_faces.front();
    return face;
}

std::vector<std::string> FontRegistry::familyNames()
{
    std::lock_guard lock(detail::textLock());
    ensureFacesLocked();
    std::vector<std::string> names;
    for (auto& [family, faces] : m_byFamily)
        names.push_back(family);
    return names;
}

std::vector<std::string> FontRegistry::fontNames(std::string_view family)
{
    std::vector<std::string> names;
    for (auto& face : faces(family))
        names.push_back(face->postScriptName());
    return names;
}

std::vector<Ref<const FontFace>> FontRegistry::faces(std::string_view family)
{
    std::lock_guard lock(detail::textLock());
    ensureFacesLocked();
    auto it = m_byFamily.find(family);
    return it == m_byFamily.end() ? std::vector<Ref<const FontFace>> {} : it->second;
}

Ref<const FontFace> FontRegistry::faceForFile(const std::filesystem::path& file, int index)
{
    std::lock_guard lock(detail::textLock());
    ensureFacesLocked();
    auto it = m_byFile.find({ file.string(), index });
    return it == m_byFile.end() ? nullptr : it->second;
}

} // namespace text

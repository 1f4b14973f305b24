#include "editor/LMCanvasDocument.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "editor/LMDocumentPaths.h"
#include "photoedit/EffectRecord.h"
#include "platform/base/FileSystem.h"
#include "projects/store/LMProjectManager.h"

namespace {

// How much one record holds so far.
struct RecordTally {
    std::size_t values { 0 };
    std::size_t textBytes { 0 };
};

// Adds the value and everything below it to the tally; false as soon as the record is past a bound. Nesting is
// checked before it is entered, so the walk never goes deeper than the bound.
bool tallyValue(const base::Json& value, std::size_t depth, RecordTally& tally)
{
    if (depth > LMCanvasDocument::kMaxRecordDepth || ++tally.values > LMCanvasDocument::kMaxRecordValues)
        return false;
    if (value.is_string()) {
        tally.textBytes += value.get_ref<const std::string&>().size();
    } else if (value.is_object()) {
        for (const auto& [key, member] : value.items()) {
            tally.textBytes += key.size();
            if (tally.textBytes > LMCanvasDocument::kMaxRecordTextBytes || !tallyValue(member, depth + 1, tally))
                return false;
        }
    } else if (value.is_array()) {
        for (const auto& element : value) {
            if (!tallyValue(element, depth + 1, tally))
                return false;
        }
    }
    return tally.textBytes <= LMCanvasDocument::kMaxRecordTextBytes;
}

bool isRecordWithinBounds(const base::Json& record)
{
    RecordTally tally;
    return tallyValue(record, 0, tally);
}

bool isContainer(const base::Json& record)
{
    const auto* type = base::member(record, "type");
    return record.is_object() && type && type->is_string() && type->get_ref<const std::string&>() == "Container";
}

// A container's own keys are one record, each of its children another. Only the stage's children may be containers
// again; further down, a child's own "children" are members of its record.
bool isContainerWithinBounds(const base::Json& container, bool childrenMayBeContainers)
{
    RecordTally tally;
    for (const auto& [key, member] : container.items()) {
        if (key == "children" && member.is_array())
            continue;
        tally.textBytes += key.size();
        if (!tallyValue(member, 1, tally))
            return false;
    }
    if (tally.textBytes > LMCanvasDocument::kMaxRecordTextBytes)
        return false;
    const auto* children = base::member(container, "children");
    if (!children || !children->is_array())
        return true;
    // The sticker container's children were counted as objects already; no other container holds as many.
    if (children->size() > LMCanvasDocument::kMaxCanvasObjects)
        return false;
    for (const auto& child : *children) {
        bool within = childrenMayBeContainers && isContainer(child) ? isContainerWithinBounds(child, false)
                                                                    : isRecordWithinBounds(child);
        if (!within)
            return false;
    }
    return true;
}

bool isStickerContainer(const base::Json& record)
{
    const auto* known = base::member(record, "knownObject");
    return isContainer(record) && known && known->is_string()
        && known->get_ref<const std::string&>() == "StickerContainer";
}

using design_bounds::grouped;

bool isText(const base::Json& record)
{
    const auto* type = base::member(record, "type");
    return type && type->is_string() && type->get_ref<const std::string&>() == "Text";
}

// Gives `visit` each text the design holds: its text objects' (bubbles among them) among the objects kept, and
// the meme's captions.
template<typename JsonT, typename Visit> void forEachText(JsonT& document, std::size_t objectsKept, Visit visit)
{
    auto visitMember = [&visit](JsonT& record) {
        if (!record.is_object())
            return;
        auto found = record.find("text");
        if (found != record.end() && found->is_string())
            visit(*found);
    };
    if (auto stage = document.find("stage"); stage != document.end() && stage->is_object()) {
        auto children = stage->find("children");
        if (children != stage->end() && children->is_array()) {
            std::size_t objects = 0;
            for (auto& child : *children) {
                if (!isStickerContainer(child))
                    continue;
                auto records = child.find("children");
                if (records == child.end() || !records->is_array())
                    continue;
                for (auto& record : *records) {
                    if (objects++ >= objectsKept)
                        break;
                    if (isText(record))
                        visitMember(record);
                }
            }
        }
    }
    if (auto meme = document.find("meme"); meme != document.end() && meme->is_object()) {
        for (const char* caption : { "top", "bottom" }) {
            if (auto found = meme->find(caption); found != meme->end())
                visitMember(*found);
        }
    }
    if (auto keepCalm = document.find("keep_calm"); keepCalm != document.end())
        visitMember(*keepCalm);
}

bool isPastTextBounds(const std::string& text)
{
    return design_bounds::textWithinBounds(text).size() < text.size();
}

// The stage's parts besides the objects: its own children and the records of its containers other than the objects'.
std::size_t stageParts(const base::Json* children)
{
    if (!children || !children->is_array())
        return 0;
    std::size_t parts = children->size();
    for (const auto& child : *children) {
        const auto* records
            = isContainer(child) && !isStickerContainer(child) ? base::member(child, "children") : nullptr;
        if (records && records->is_array())
            parts += records->size();
    }
    return parts;
}

std::size_t objectCount(const base::Json* children)
{
    std::size_t objects = 0;
    if (!children || !children->is_array())
        return 0;
    for (const auto& child : *children) {
        const auto* records = isStickerContainer(child) ? base::member(child, "children") : nullptr;
        if (records && records->is_array())
            objects += records->size();
    }
    return objects;
}

// Keeps the first `kept` objects of the sticker containers, in order, and drops the rest.
void keepFirstObjects(base::Json& document, std::size_t kept)
{
    for (auto& child : document["stage"]["children"]) {
        if (!isStickerContainer(child))
            continue;
        auto& records = child["children"];
        if (!records.is_array())
            continue;
        auto keptHere = std::min(kept, records.size());
        records.erase(records.begin() + std::ptrdiff_t(keptHere), records.end());
        kept -= keptHere;
    }
}

// Gives `visit` each stored effect the design holds (an object's, a slot's, the photo's), however deep. A record
// deeper than a record may nest is refused anyway, so the walk goes no further.
template<typename JsonT, typename Visit> void forEachAppliedEffect(JsonT& value, Visit& visit, std::size_t depth = 0)
{
    if (depth > LMCanvasDocument::kMaxRecordDepth + 2 || !value.is_structured())
        return;
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.key() == "appliedEffect" && isApplicableEffect(*it))
                visit(*it);
            else
                forEachAppliedEffect(*it, visit, depth + 1);
        }
        return;
    }
    for (auto& member : value)
        forEachAppliedEffect(member, visit, depth + 1);
}

std::optional<std::string> recordsFailure(const base::Json& document)
{
    for (const auto& [key, value] : document.items()) {
        bool withinBounds
            = key == "stage" && value.is_object() ? isContainerWithinBounds(value, true) : isRecordWithinBounds(value);
        if (!withinBounds) {
            return "This design has a part larger than the editor can read (a part holds at most "
                + grouped(LMCanvasDocument::kMaxRecordValues) + " values and "
                + grouped(LMCanvasDocument::kMaxRecordTextBytes / (1024 * 1024)) + " MB of text, nested at most "
                + std::to_string(LMCanvasDocument::kMaxRecordDepth) + " deep). It was left as it is.";
        }
    }
    return std::nullopt;
}

// The files under "data/" the records name.
void collectDataFiles(const base::Json& value, std::set<std::string>& names)
{
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        if (isProjectDataReference(text))
            names.insert(text);
    } else if (value.is_structured()) {
        for (const auto& member : value)
            collectDataFiles(member, names);
    }
}

} // namespace

std::size_t LMCanvasDocument::characterCount(std::string_view text)
{
    return design_bounds::characterCount(text);
}

std::optional<std::string> LMCanvasDocument::textLengthFailure(std::string_view text)
{
    return design_bounds::textLengthFailure(text);
}

LMCanvasDocument::BoundsFit LMCanvasDocument::fitWithinBounds(const base::Json& document)
{
    BoundsFit fit;
    const auto* stage = base::member(document, "stage");
    const auto* children = stage && stage->is_object() ? base::member(*stage, "children") : nullptr;
    // The stage is read (or kept for the next save) part by part as the objects are: past its bound there is no
    // telling which parts the design could do without.
    if (auto parts = stageParts(children); parts > kMaxStageParts) {
        fit.refusal = "This design is laid out in " + grouped(parts) + " parts, more than the "
            + grouped(kMaxStageParts) + " the editor can open. It was left as it is.";
        return fit;
    }
    // The objects first and alone: those past the bound are never looked at.
    auto objects = objectCount(children);
    std::size_t texts = 0;
    forEachText(document, kMaxCanvasObjects, [&texts](const base::Json& text) {
        if (isPastTextBounds(text.get_ref<const std::string&>()))
            ++texts;
    });
    std::size_t effects = 0;
    std::size_t mostSteps = 0;
    auto countEffect = [&effects, &mostSteps](const base::Json& effect) {
        if (auto steps = effect["Effect"].size(); steps > kMaxEffectSteps) {
            ++effects;
            mostSteps = std::max(mostSteps, steps);
        }
    };
    forEachAppliedEffect(document, countEffect);
    if (objects > kMaxCanvasObjects || texts > 0 || effects > 0) {
        auto cut = document;
        if (objects > kMaxCanvasObjects) {
            keepFirstObjects(cut, kMaxCanvasObjects);
            auto left = objects - kMaxCanvasObjects;
            fit.cuts.push_back(grouped(objects) + " objects, more than the " + grouped(kMaxCanvasObjects)
                + " the editor can open: "
                + (left == 1 ? std::string("the one in front was") : "the " + grouped(left) + " in front were")
                + " left out");
        }
        std::optional<std::string> onlyText;
        forEachText(cut, kMaxCanvasObjects, [&onlyText](base::Json& text) {
            const auto& whole = text.get_ref<const std::string&>();
            auto within = design_bounds::textWithinBounds(whole);
            if (within.size() == whole.size())
                return;
            onlyText = design_bounds::textCutDescription(whole);
            text = std::string(within);
        });
        if (texts == 1 && onlyText)
            fit.cuts.push_back(*onlyText);
        else if (texts > 1)
            fit.cuts.push_back(grouped(texts) + " texts were cut to the " + grouped(kMaxObjectTextCharacters)
                + " characters a text can hold");
        // Each step of an effect is a pass over the whole picture as it opens.
        auto cutEffect = [](base::Json& effect) { boundEffectSteps(effect); };
        forEachAppliedEffect(cut, cutEffect);
        if (effects == 1)
            fit.cuts.push_back(
                "an effect of " + grouped(mostSteps) + " steps was cut to its first " + grouped(kMaxEffectSteps));
        else if (effects > 1)
            fit.cuts.push_back(
                grouped(effects) + " effects were cut to their first " + grouped(kMaxEffectSteps) + " steps");
        fit.cutDocument = std::move(cut);
    }
    // What is left must be readable record by record.
    fit.refusal = recordsFailure(fit.cutDocument ? *fit.cutDocument : document);
    if (fit.refusal) {
        fit.cuts.clear();
        fit.cutDocument.reset();
    }
    return fit;
}

std::optional<std::string> LMCanvasDocument::boundsFailure(const base::Json& document)
{
    return fitWithinBounds(document).refusal;
}

std::string LMCanvasDocument::cutMessage(
    const std::vector<std::string>& cuts, const std::optional<std::filesystem::path>& keptWhole)
{
    std::string said;
    for (const auto& cut : cuts)
        said += (said.empty() ? "" : "; ") + cut;
    auto message = "This design holds more than the editor can open, so part of it was left out: " + said + ".";
    if (keptWhole)
        message += " The design as it was is kept whole in \u201C" + keptWhole->string() + "\u201D.";
    return message;
}

base::Expected<std::filesystem::path> LMCanvasDocument::keepWhole(
    const std::string& projectId, const base::Json& document)
{
    const auto& projects = LMProjectManager::shared().baseURL();
    if (!projects || projectId.empty() || projectId.find('/') != std::string::npos || projectId == "..")
        return base::makeError(base::ErrorCode::NotFound, "there is no project " + projectId);
    auto folder = *projects / projectId;
    auto stored = base::readFile(folder / LMProjectManager::kProjectFile);
    if (!stored.hasValue())
        return stored.error();
    // The same document kept before (opened and left unsaved) is kept once.
    std::filesystem::path kept;
    for (int number = 1;; ++number) {
        if (number > 1000)
            return base::makeError(base::ErrorCode::Io, "no free name for the design kept whole");
        kept = folder / (std::string(kKeptWholeFolder) + (number == 1 ? "" : " " + std::to_string(number)));
        std::error_code error;
        if (!std::filesystem::exists(kept, error) && !error)
            break;
        auto before = base::readFile(kept / LMProjectManager::kProjectFile);
        if (before.hasValue() && before.value() == stored.value())
            return kept;
    }
    // Built aside, then named: a folder of that name always holds the whole design.
    auto aside = folder / (std::string(".") + kKeptWholeFolder + ".partial");
    std::error_code error;
    std::filesystem::remove_all(aside, error);
    std::filesystem::create_directories(aside / "data", error);
    if (error)
        return base::makeError(base::ErrorCode::Io, aside.string() + ": " + error.message());
    if (auto written = base::writeFile(aside / LMProjectManager::kProjectFile, stored.value()); !written.hasValue())
        return written.error();
    // The files it names, which a save of the cut design no longer names and removes: linked where the disk allows,
    // copied where it does not.
    std::set<std::string> names;
    collectDataFiles(document, names);
    for (const auto& name : names) {
        auto from = folder / name;
        if (!std::filesystem::is_regular_file(from, error))
            continue;
        auto to = aside / name;
        std::filesystem::create_hard_link(from, to, error);
        if (error)
            std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            return base::makeError(base::ErrorCode::Io, from.string() + ": " + error.message());
    }
    std::filesystem::rename(aside, kept, error);
    if (error)
        return base::makeError(base::ErrorCode::Io, kept.string() + ": " + error.message());
    return kept;
}

std::string LMCanvasDocument::fullCanvasMessage()
{
    return "This design already holds " + grouped(kMaxCanvasObjects)
        + " objects, the most the editor can open. Delete an object before adding another.";
}

/*
 * Turns the catalogue's JSON into templates, sorted lists and categories. A category builds its
 * list from its responses, and the list builds each template from one element. Failure is handled
 * by level: a template without a source is dropped from its list, while a value that is no proper
 * array fails the whole list and with it the category.
 */
#include "shell/LMTemplate.h"
#include "shell/LMTemplateCategory.h"
#include "shell/LMTemplateList.h"

#include <algorithm>

#include "platform/base/Strings.h"
#include "shell/LenientJson.h"

namespace shell {

std::optional<LMTemplate> LMTemplate::initWithJSON(const base::Json& object)
{
    if (!object.is_object())
        return std::nullopt;
    LMTemplate item;
    // The source is read first because it is the one required field; the others fall back to an
    // empty or default value.
    item.src = lenient::text(base::member(object, "src"));
    if (item.src.empty())
        return std::nullopt;
    item.templateID = lenient::text(base::member(object, "imageName"));
    if (auto* userName = base::member(object, "userName"); userName && userName->is_string())
        item.userName = userName->get<std::string>();
    item.thumbnail = lenient::text(base::member(object, "thumbnail"));
    item.caption = lenient::text(base::member(object, "caption"));
    item.sequence = lenient::sequence(base::member(object, "sequence"));
    // The tags are taken all or none: one element that is not a string leaves the list empty, and
    // both flags below then stay false.
    if (auto* tags = base::member(object, "tags"); tags && base::isArrayOfStrings(*tags))
        item.tags = tags->get<std::vector<std::string>>();
    item.thumbnailWidth = lenient::singleNumber(base::member(object, "thumbnailWidth"));
    item.thumbnailHeight = lenient::singleNumber(base::member(object, "thumbnailHeight"));
    item.srcWidth = lenient::singleNumber(base::member(object, "srcWidth"));
    item.srcHeight = lenient::singleNumber(base::member(object, "srcHeight"));
    // Both flags are derived from the tags, so they must be set after these are read.
    item.isEmoji = hasEmojiTag(item.tags);
    item.isAppIcon = hasIconTag(item.tags);
    return item;
}

bool LMTemplate::hasEmojiTag(const std::vector<std::string>& tags)
{
    // Matches inside words, so "Emojis" and "myemoji" both count.
    return std::any_of(tags.begin(), tags.end(),
        [](const std::string& tag) { return base::lowercased(tag).find("emoji") != std::string::npos; });
}

bool LMTemplate::hasIconTag(const std::vector<std::string>& tags)
{
    for (const auto& tag : tags) {
        // Matches whole words only, in any case: "App Icon" splits into "app" and "icon" and
        // counts, while "icons" or "silicon" does not.
        for (const auto& word : base::splitDroppingEmpty(base::lowercased(tag), ' ')) {
            if (word == "icon")
                return true;
        }
    }
    return false;
}

std::optional<LMTemplateList> LMTemplateList::initWithJSON(const base::Json* value)
{
    if (!value || !base::isArrayOfObjects(*value))
        return std::nullopt;
    LMTemplateList list;
    for (const auto& element : *value) {
        if (auto item = LMTemplate::initWithJSON(element))
            list.templates.push_back(std::move(*item));
    }
    // The stable sort keeps the service's order among equal sequences, which matters for templates
    // without a number: they all share the largest value and end up last in the order they came.
    std::stable_sort(list.templates.begin(), list.templates.end(),
        [](const LMTemplate& a, const LMTemplate& b) { return a.sequence < b.sequence; });
    return list;
}

std::vector<std::string> LMTemplateList::captions() const
{
    std::vector<std::string> result;
    for (const auto& item : templates) {
        if (!item.caption.empty())
            result.push_back(item.caption);
    }
    return result;
}

std::optional<LMTemplateCategory> LMTemplateCategory::initWithJSON(const base::Json& object)
{
    if (!object.is_object())
        return std::nullopt;
    auto* responses = base::member(object, "photoResponses");
    if (!responses || !responses->is_array())
        return std::nullopt;
    auto list = LMTemplateList::initWithJSON(responses);
    if (!list)
        return std::nullopt;
    LMTemplateCategory category;
    category.templateList = std::move(*list);
    // The remaining fields are filled in only after the list has succeeded, so no half-read
    // category is returned.
    lenient::readCategoryFields(category, object);
    return category;
}

} // namespace shell

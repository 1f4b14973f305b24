#pragma once

// A stored design of many objects, as the app keeps it in the home's projects: the canvas writes up to
// kWrittenObjects of the object mix itself, then their records are repeated, each copy with an id of its own and
// moved a little, up to the count asked for. Shared by the benchmarks that open such a design.

#include <algorithm>
#include <string>

#include "bench/support/DesignMix.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasInputs.h"
#include "editor/LMEditorView.h"
#include "platform/base/Json.h"
#include "projects/store/LMProjectManager.h"
#include "shell/AppEnumerations.h"

namespace benchsupport {

// The canvas writes this many objects itself; the design's other objects are copies of their records.
constexpr int kWrittenObjects = 600;

// How far the object at `index` is moved from the record it repeats, in canvas points (none for the written
// ones), when `written` records were written.
inline gfx::Point copyOffset(int index, int written)
{
    int round = index / written;
    return { double(round % 7), double(round % 5) };
}

inline base::Json* stickerContainer(base::Json& document)
{
    auto* stage = document.contains("stage") ? &document["stage"] : nullptr;
    if (!stage || !stage->contains("children"))
        return nullptr;
    for (auto& child : (*stage)["children"]) {
        if (child.value("knownObject", "") == "StickerContainer")
            return &child;
    }
    return nullptr;
}

// The design of `count` objects stored as project `projectId` of the current home.
inline bool writeDesign(const std::string& projectId, int count)
{
    {
        auto canvas = LMEditorView::loadFromNib({ 0, 0, 390, 600 });
        auto inputs = canvas->inputs();
        inputs.maxEditorSize = { 390, 600 };
        inputs.mEditMode = shell::LM_MODE::_DESIGN;
        canvas->setInputs(inputs);
        canvas->setupEditor();
        addObjectMix(canvas, std::min(count, kWrittenObjects));
        LMProjectManager::shared().createProjectFolder(projectId);
        if (!canvas->document().buildProjectDocument(projectId))
            return false;
    }
    auto document = LMProjectManager::shared().loadProject(projectId);
    auto* container = document ? stickerContainer(*document) : nullptr;
    if (!container)
        return false;
    auto written = (*container)["children"];
    auto children = base::Json::array();
    for (int index = 0; index < count; ++index) {
        auto record = written[size_t(index) % written.size()];
        if (index >= int(written.size())) {
            auto offset = copyOffset(index, int(written.size()));
            record["id"] = "copy-" + std::to_string(index);
            record["x"] = record.value("x", 0.0) + offset.x;
            record["y"] = record.value("y", 0.0) + offset.y;
        }
        children.push_back(std::move(record));
    }
    (*container)["children"] = std::move(children);
    return LMProjectManager::shared().writeJSON(projectId, *document);
}

} // namespace benchsupport

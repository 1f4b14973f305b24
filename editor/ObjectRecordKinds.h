#pragma once

#include <string>

#include "editor/CanvasDocumentHost.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMObjectView.h"

// A new View at (0, 0, 300, 300) with the canvas as its delegate, as a kind's `make` starts.
template<typename View> Ref<View> makeObjectOn(CanvasDocumentHost& canvas)
{
    auto object = View::create({ 0, 0, 300, 300 });
    object->delegate = canvas.objectDelegate();
    return object;
}

// What object kinds fill alike for their view class View: ownership by class, makeObjectOn, and the record
// View::toDictionary writes. The caller adds `read`, and makeCopy where the kind can be copied.
template<typename View> LMObjectRecordKind objectRecordKindOf(std::string type)
{
    LMObjectRecordKind kind;
    kind.type = std::move(type);
    kind.owns = [](const LMObjectView& view) { return dynamic_cast<const View*>(&view) != nullptr; };
    kind.make = [](CanvasDocumentHost& canvas) -> Ref<LMObjectView> { return makeObjectOn<View>(canvas); };
    kind.write = [](LMObjectView& view, CanvasDocumentHost&, const std::string& projectId, bool isLocal) {
        return static_cast<View&>(view).toDictionary(projectId, isLocal);
    };
    return kind;
}

// The kind's makeCopy through View::makeCopy.
template<typename View> Ref<LMObjectView> copyObject(LMObjectView& view)
{
    return static_cast<View&>(view).makeCopy();
}

#pragma once

#include <string>

#include "editor/CanvasDocumentHost.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMObjectView.h"

// A new View at (0, 0, 300, 300) with the canvas as its delegate, as a kind's `make` starts.
template<typename View> Ref<View> makeObjectOn(CanvasDocumentHost& canvas)
{
    auto object = View::create({ 0, 0, 300, 300 });
    object->setDelegate(canvas.objectDelegate());
    return object;
}

// What object kinds do alike for their view class View: ownership by class, makeObjectOn, and the record
// View::toDictionary writes. A kind adds `read`, and makeCopy where it can be copied.
template<typename View> class ObjectRecordKindOf : public LMObjectRecordKind {
public:
    using LMObjectRecordKind::LMObjectRecordKind;

    bool owns(const LMObjectView& view) const override { return dynamic_cast<const View*>(&view) != nullptr; }
    Ref<LMObjectView> make(CanvasDocumentHost& canvas) const override { return makeObjectOn<View>(canvas); }
    base::Json write(LMObjectView& view, CanvasDocumentHost&, const std::string& projectId, bool isLocal) const override
    {
        return static_cast<View&>(view).toDictionary(projectId, isLocal);
    }
};

// The kind's makeCopy through View::makeCopy.
template<typename View> Ref<LMObjectView> copyObject(LMObjectView& view)
{
    return static_cast<View&>(view).makeCopy();
}

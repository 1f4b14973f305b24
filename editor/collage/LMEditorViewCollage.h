#pragma once

#include <optional>
#include <string>

#include "platform/base/Hook.h"
#include "platform/base/Json.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Size.h"

class LMEditorView;
class LMDocumentRegistry;
class CollageView;
namespace gfx {
class Image;
}
namespace ui {
class GestureRecognizer;
}

// The canvas's collage extension: the layout in the photo area, layout changes that keep the photos, the
// selected cell's panel and delete button, and the collage part of the project document. Plugged into the
// canvas through the document registry's stage hooks. Main thread.
namespace LMEditorViewCollage {

// Installs the collage's stage hooks; they stay while the registrations live.
[[nodiscard]] base::HookRegistrations installHooks(LMDocumentRegistry&);

CollageView* collageViewOf(const LMEditorView&);

void setupCollage(LMEditorView&);
// Makes the collage view from layout bytes (none or unparsable: no layout, the fallback size).
void buildCollageLayout(LMEditorView&, const std::optional<std::string>& svgBytes, gfx::Size fallbackSize);
void addCellDeleteButton(LMEditorView&);
void changeCollageLayout(LMEditorView&, const base::Json& information);
void deleteSpotMask(LMEditorView&);
// The recogniser is a single tap on the shown cell delete button, which the button takes.
bool deleteButtonTakesTap(const LMEditorView&, ui::GestureRecognizer&);
void setCollageBackground(LMEditorView&, Ref<gfx::Image>, const std::optional<std::string>& webUrl);

base::Json exportCollage(LMEditorView&, const std::string& projectId, bool isLocal);
std::string exportCollageBackground(LMEditorView&, const std::string& projectId);
void importCollage(LMEditorView&, const std::string& projectId, const base::Json& entry, const base::Json& document);
void importCollageBackground(LMEditorView&, const std::string& projectId, const base::Json& document);
void importCollageCells(LMEditorView&, const std::string& projectId, const base::Json& cells);

} // namespace LMEditorViewCollage

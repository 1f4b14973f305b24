#pragma once

#include <optional>
#include <string>

#include "platform/base/Json.h"
#include "platform/base/Ref.h"

class LMEditorView;
namespace ui {
class View;
}

// The canvas's paint layer: the freehand board over the photo inside imgView and its "paint" record (the web
// form carries the drawing as an image object instead). Owned by the canvas; main thread.
class LMPaintLayer {
public:
    explicit LMPaintLayer(LMEditorView&);
    ~LMPaintLayer();
    LMPaintLayer(const LMPaintLayer&) = delete;
    LMPaintLayer& operator=(const LMPaintLayer&) = delete;

    // The board (a drawing view), none before the canvas layers are set up.
    const Ref<ui::View>& imgPaintBoard() const { return m_imgPaintBoard; }
    // Makes the board again at imgView's size; a board made before carries its picture, brush and place over.
    void setupPaintBoard();
    // Painting takes the touches (over everything in imgView) and clears the selection.
    void setPaintMode(bool on);

    base::Json paintToDictionary(const std::string& projectId);
    void restorePaint(const std::string& projectId, const base::Json& record);
    // The web form's "Sprite" record of the drawing; none when nothing is drawn.
    std::optional<base::Json> paintImageObjectRecord(const std::string& projectId);
    // The file the last local record stored the drawing in.
    const std::string& paintImageLocalUrl() const { return m_paintImageLocalUrl; }

private:
    // The canvas owns its paint layer and outlives it.
    LMEditorView& m_canvas;
    Ref<ui::View> m_imgPaintBoard;
    std::string m_paintImageLocalUrl;
};

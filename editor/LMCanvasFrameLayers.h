#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/base/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Rect.h"

class LMEditorView;
namespace ui {
class ImageView;
}

// The frame over the canvas: an outer border layer holding an inner one on top of imgView, and the canvas's
// corner radius. The properties store their value and update the layers that exist. Owned by the canvas;
// main thread.
class LMCanvasFrameLayers {
public:
    explicit LMCanvasFrameLayers(LMEditorView&);
    ~LMCanvasFrameLayers();
    LMCanvasFrameLayers(const LMCanvasFrameLayers&) = delete;
    LMCanvasFrameLayers& operator=(const LMCanvasFrameLayers&) = delete;

    // Makes the two layers again over imgView (in its coordinates), replacing earlier ones: a black outer and a
    // white inner border, both without width.
    void setupLayers(gfx::Rect rect);
    const Ref<ui::ImageView>& imgBorderLayer() const { return m_imgBorderLayer; }
    const Ref<ui::ImageView>& imgInnerBorderLayer() const { return m_imgInnerBorderLayer; }

    double outerBorderWidth() const { return m_outerBorderWidth; }
    void setOuterBorderWidth(double);
    std::optional<gfx::Color> outerBorderColor() const { return m_outerBorderColor; }
    void setOuterBorderColor(std::optional<gfx::Color>);
    double innerBorderWidth() const { return m_innerBorderWidth; }
    void setInnerBorderWidth(double);
    std::optional<gfx::Color> innerBorderColor() const { return m_innerBorderColor; }
    void setInnerBorderColor(std::optional<gfx::Color>);
    double borderCornerRadius() const { return m_borderCornerRadius; }
    void setBorderCornerRadius(double);

    // The canvas content takes a custom frame (set once a photo or a design background is in place).
    bool availableForCustomBorder() const { return m_availableForCustomBorder; }
    void setAvailableForCustomBorder(bool available) { m_availableForCustomBorder = available; }

    // The frame image's sources: the address it was loaded from, the project file it was last stored in
    // (with the picture and project that file holds) and the id of its record in a document read.
    const std::string& borderImageWebUrl() const { return m_borderImageWebUrl; }
    void setBorderImageWebUrl(std::string url) { m_borderImageWebUrl = std::move(url); }
    const std::string& borderImageLocalUrl() const { return m_borderImageLocalUrl; }
    const Ref<gfx::Image>& borderImageLocalImage() const { return m_borderImageLocalImage; }
    const std::string& borderImageLocalProjectId() const { return m_borderImageLocalProjectId; }
    // The three change together: the file, the picture it holds and its project.
    void setBorderImageLocal(std::string localUrl, Ref<gfx::Image> image, std::string projectId)
    {
        m_borderImageLocalUrl = std::move(localUrl);
        m_borderImageLocalImage = std::move(image);
        m_borderImageLocalProjectId = std::move(projectId);
    }
    const std::optional<std::string>& borderImageObjectId() const { return m_borderImageObjectId; }
    void setBorderImageObjectId(std::optional<std::string> id) { m_borderImageObjectId = std::move(id); }

private:
    // The canvas owns its frame layers and outlives them.
    LMEditorView& m_canvas;
    Ref<ui::ImageView> m_imgBorderLayer;
    Ref<ui::ImageView> m_imgInnerBorderLayer;
    double m_outerBorderWidth { 0 };
    std::optional<gfx::Color> m_outerBorderColor;
    double m_innerBorderWidth { 0 };
    std::optional<gfx::Color> m_innerBorderColor;
    double m_borderCornerRadius { 0 };
    bool m_availableForCustomBorder { false };
    std::string m_borderImageWebUrl;
    std::string m_borderImageLocalUrl;
    Ref<gfx::Image> m_borderImageLocalImage;
    std::string m_borderImageLocalProjectId;
    std::optional<std::string> m_borderImageObjectId;
};

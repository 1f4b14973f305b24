#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/base/Expected.h"
#include "platform/base/Ref.h"
#include "platform/gfx/AffineTransform.h"
#include "platform/gfx/Rect.h"
#include "platform/gfx/SvgLayer.h"
#include "platform/gfx/SvgNode.h"

namespace gfx {

// The SVG facility's document: SVG text parsed into a tree of groups, shapes and other drawn elements
// with their transforms, styles, ids and names, and every shape's outline as a Path. It has a natural
// size and a drawing size that can be changed, which rescales everything in layerTree(); collage cells,
// photo slot masks and their borders come from that tree. It draws nothing itself (renderSvg does).
// Held by one owner at a time; not for use from two threads at once.
class SvgDocument {
public:
    // Natural sizes beyond this are refused: Cairo keeps coordinates in 24.8 fixed point, so geometry
    // that large could not be drawn faithfully anyway.
    static constexpr double maximumSide = 1'000'000;

    // Fails on text that is not well-formed XML, a root that is not <svg>, a document without a usable
    // size (width and height, or a viewBox), too large a size, or nesting too deep to walk.
    static base::Expected<Ref<SvgDocument>> parse(std::span<const uint8_t> utf8);
    static base::Expected<Ref<SvgDocument>> parse(std::string_view utf8);

    SvgDocument(base::PassKey<SvgDocument>, SvgNode root, Size naturalSize, std::optional<Rect> viewBox,
        std::string preserveAspectRatio);

    // From the root's width and height (in pixels, 96 to the inch), or its viewBox where they are missing.
    Size naturalSize() const { return m_naturalSize; }
    Size size() const { return m_size; }
    // Scales the drawing to fill `size` (each axis on its own); zero or negative sizes are ignored.
    void setSize(Size);
    std::optional<Rect> viewBox() const { return m_viewBox; }

    const SvgNode& root() const { return m_root; }
    const SvgNode* findById(std::string_view id) const;

    // Maps the root's user units (the viewBox's space) to the document at its current size.
    AffineTransform documentTransform() const;
    // The document at its current size as layers; see SvgLayer.
    SvgLayer layerTree() const;

private:
    SvgNode m_root;
    Size m_naturalSize;
    Size m_size;
    std::optional<Rect> m_viewBox;
    std::string m_preserveAspectRatio;
};

} // namespace gfx

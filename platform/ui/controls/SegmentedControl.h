#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/text/TextAttributes.h"
#include "platform/ui/Control.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {

// A row of equal-width segments, one of them selected (the platform's segmented control). A tap on another
// segment selects it and sends value-changed; selecting from code sends nothing. Title attributes per state
// start from the appearance defaults in force when the control is made (the platform's appearance proxy).
// Main thread only.
class SegmentedControl final : public Control {
public:
    static constexpr int kNoSegment = -1;
    static constexpr double kHeight = 32;

    static Ref<SegmentedControl> create(std::vector<std::string> titles, gfx::Rect frame = {});
    explicit SegmentedControl(std::vector<std::string> titles = {}, gfx::Rect frame = {});

    size_t numberOfSegments() const { return m_segments.size(); }
    void insertSegment(std::string title, size_t index);
    void setTitle(std::string, size_t index);
    void setImage(Ref<gfx::Image>, size_t index);
    void setEnabledForSegment(bool, size_t index);

    int selectedSegmentIndex() const { return m_selectedIndex; }
    // Out-of-range indexes select nothing.
    void setSelectedSegmentIndex(int);

    void setSelectedSegmentTintColor(DynamicColor);
    text::TextAttributes titleTextAttributes(ControlState) const;
    // What controls made from now on start with.
    static void setDefaultTitleTextAttributes(text::TextAttributes, ControlState);
    static void resetDefaultTitleTextAttributes();

    // The segment under a point in bounds space, or kNoSegment.
    int segmentAt(gfx::Point) const;
    gfx::Rect segmentRect(size_t index) const;

    void endTracking(const Touch*, const Event*) override;
    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size) const override { return intrinsicContentSize(); }
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

private:
    struct Segment {
        std::string title;
        Ref<gfx::Image> image;
        bool enabled { true };
    };

    std::vector<Segment> m_segments;
    std::map<unsigned, text::TextAttributes> m_titleAttributes;
    int m_selectedIndex { kNoSegment };
    bool m_momentary { false };
    DynamicColor m_selectedTintColor { DynamicColor(gfx::Color::white(), gfx::Color::fromRGBA8(99, 99, 102)) };
};

} // namespace ui

#pragma once

#include <vector>

#include "platform/ui/View.h"

namespace ui {

enum class StackAxis {
    Horizontal,
    Vertical,
};

// How arranged views share the length of the axis.
enum class StackDistribution {
    // Natural lengths; the last view takes what is left over (or gives up what is missing).
    Fill,
    FillEqually,
    // Lengths in proportion to the natural lengths.
    FillProportionally,
    // Natural lengths, the free space shared between the gaps.
    EqualSpacing,
};

// Where arranged views sit across the axis.
enum class StackAlignment {
    Fill,
    // Left or top.
    Leading,
    Center,
    // Right or bottom.
    Trailing,
};

// Lines up its arranged subviews along an axis (the platform's stack view), sized from their intrinsic
// sizes (their current size where they have none). Hidden arranged views take no room. Main thread only.
class StackView final : public View {
public:
    static Ref<StackView> create(std::vector<Ref<View>> arranged = {}, gfx::Rect frame = {});
    explicit StackView(gfx::Rect frame = {});

    const std::vector<Ref<View>>& arrangedSubviews() const { return m_arranged; }
    void addArrangedSubview(Ref<View>);
    void insertArrangedSubview(Ref<View>, size_t index);
    // Stops arranging the view; it stays a subview, as on the platform.
    void removeArrangedSubview(const View&);

    StackAxis axis() const { return m_axis; }
    void setAxis(StackAxis);
    StackDistribution distribution() const { return m_distribution; }
    void setDistribution(StackDistribution);
    StackAlignment alignment() const { return m_alignment; }
    void setAlignment(StackAlignment);
    double spacing() const { return m_spacing; }
    void setSpacing(double);

    void layoutSubviews() override;
    gfx::Size intrinsicContentSize() const override;
    gfx::Size sizeThatFits(gfx::Size) const override { return intrinsicContentSize(); }
    void willRemoveSubview(View&) override;

private:
    gfx::Size naturalSize(const View&) const;
    std::vector<View*> visibleArranged() const;

    std::vector<Ref<View>> m_arranged;
    StackAxis m_axis { StackAxis::Horizontal };
    StackDistribution m_distribution { StackDistribution::Fill };
    StackAlignment m_alignment { StackAlignment::Fill };
    double m_spacing { 0 };
};

} // namespace ui

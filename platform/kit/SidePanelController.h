#pragma once

#include "platform/base/Ref.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {
class View;
}

namespace kit {

// A side-panel container: a left panel lies under the centre panel, which slides right to uncover it.
// Only a left panel is supported. The left panel is as wide as `leftFixedWidth` (or the view minus the
// right gap when that is 0); panels are children of the container. A tap on the slid-away centre closes
// the panel; there is no swipe to open or close. Main thread only.
class SidePanelController : public ui::ViewController {
public:
    enum class State {
        CenterVisible,
        LeftVisible,
    };

    SidePanelController();
    ~SidePanelController() override;

    void setLeftPanel(Ref<ui::ViewController>);
    void setCenterPanel(Ref<ui::ViewController>);

    // Options; they take effect at the next layout.
    double leftFixedWidth { 0 };
    // Percentage of the view's width left uncovered to the right of an open panel (used without a fixed
    // width).
    double rightGapPercentage { 20 };

    State state() const { return m_state; }
    void toggleLeftPanel();
    void showLeftPanelAnimated(bool animated);
    void showCenterPanelAnimated(bool animated);

    void loadView() override;
    void viewDidLayoutSubviews() override;
    // Escape closes an open panel, as a tap on the centre does.
    bool accessibilityPerformEscape() override;

protected:
    // Styles a panel's container view; the default rounds and shadows the centre.
    virtual void stylePanel(ui::View&);
    double leftVisibleWidth() const;

private:
    void setCenterShadowShown(bool);
    void placePanelView(const Ref<ui::ViewController>&, const Ref<ui::View>& container);
    void installPanel(const Ref<ui::ViewController>&, const Ref<ui::View>& container);
    // Puts `panel` in `slot`, taking the one there out, and shows it in `container` once the view is loaded.
    void replacePanel(Ref<ui::ViewController>& slot, Ref<ui::ViewController> panel, const Ref<ui::View>& container);
    void layoutPanels();

    Ref<ui::ViewController> m_leftPanel;
    Ref<ui::ViewController> m_centerPanel;
    Ref<ui::View> m_leftContainer;
    Ref<ui::View> m_centerContainer;
    // Over the centre while the left panel shows; a tap on it closes the panel.
    Ref<ui::View> m_centerTapShield;
    State m_state { State::CenterVisible };
};

} // namespace kit

#pragma once

#include <vector>

#include "platform/ui/gestures/GestureRecognizerDelegate.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {

class NavigationBar;
class NavigationController;
class PanGestureRecognizer;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void navigationControllerWillShow(NavigationController&, ViewController&, bool /*animated*/) { }
    virtual void navigationControllerDidShow(NavigationController&, ViewController&, bool /*animated*/) { }
};

// A stack of screens, the top one shown (the platform's navigation controller). The stack changes at once
// when a screen is pushed or popped; the views slide (animated) or swap, and the appearance calls follow the
// platform's order: the old top's will-disappear, the new top's will-appear, then did-disappear and
// did-appear when the move ends. Screens in the stack are its children. A swipe from the left edge pops
// (the interactive pop gesture) while the stack holds two or more screens. Main thread only.
class NavigationController : public ViewController, private GestureRecognizerDelegate {
public:
    NavigationController();
    explicit NavigationController(Ref<ViewController> root);
    ~NavigationController() override;

    // Bottom (root) first.
    const std::vector<Ref<ViewController>>& viewControllers() const { return children(); }
    void setViewControllers(std::vector<Ref<ViewController>>, bool animated);
    ViewController* topViewController() const;
    // The top screen, or what it presents.
    ViewController* visibleViewController() const;

    void pushViewController(Ref<ViewController>, bool animated);
    // Null when only the root is left.
    Ref<ViewController> popViewController(bool animated);
    // The screens taken off, bottom first.
    std::vector<Ref<ViewController>> popToRootViewController(bool animated);
    // Nothing when the screen is not in the stack.
    std::vector<Ref<ViewController>> popToViewController(ViewController&, bool animated);

    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    NavigationBar& navigationBar();

    // Must outlive the controller or clear itself first.
    NavigationControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(NavigationControllerDelegate* delegate) { m_delegate = delegate; }
    PanGestureRecognizer* interactivePopGestureRecognizer();

    void childTitleDidChange(base::PassKey<ViewController>, ViewController&);

    void loadView() override;
    // Places the bar and the top screen's view.
    void layoutContent();

    // Width from the left edge where the pop swipe may start.
    static constexpr double kEdgeSwipeWidth = 24;

protected:
    std::vector<ViewController*> childrenForAppearanceForwarding() const override;

private:
    void showTop(Ref<ViewController> oldTop, std::vector<Ref<ViewController>> leaving,
        std::vector<Ref<ViewController>> arriving, bool animated, bool forward);
    void updateBar();
    gfx::Rect contentFrame() const;
    void handleEdgeSwipe();
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override;

    Ref<View> m_contentView;
    Ref<NavigationBar> m_navigationBar;
    Ref<PanGestureRecognizer> m_popRecognizer;
    NavigationControllerDelegate* m_delegate { nullptr };
    bool m_navigationBarHidden { false };
};

} // namespace ui

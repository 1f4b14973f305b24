/*
 * Holds a left panel underneath a centre panel and slides the centre aside to uncover it. The show
 * methods set m_state first and then run layoutPanels, directly or inside an animation; the
 * positions come from that state alone, so a later layout pass agrees with the slide. Panels may
 * be set before or after the view loads: they are stored at once and installed when their
 * containers exist. While the left panel is open, a transparent shield over the centre turns a tap
 * into closing it.
 */
#include "platform/kit/SidePanelController.h"

#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TextInput.h"

namespace kit {

namespace {

    constexpr double kSlideDuration = 0.2;

    ui::AutoresizingMask flexibleSize()
    {
        return ui::AutoresizingMask(
            unsigned(ui::AutoresizingMask::FlexibleWidth) | unsigned(ui::AutoresizingMask::FlexibleHeight));
    }

} // namespace

SidePanelController::SidePanelController() = default;

SidePanelController::~SidePanelController() = default;

void SidePanelController::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->setAccessibilityIdentifier("sidePanelContainer");
    setView(root);

    m_leftContainer = ui::View::create(root->bounds());
    m_leftContainer->setAccessibilityIdentifier("sidePanelLeft");
    m_leftContainer->setClipsToBounds(true);
    m_leftContainer->setHidden(true);
    root->addSubview(m_leftContainer);

    // Added after the left container, so it covers that one until it slides away.
    m_centerContainer = ui::View::create(root->bounds());
    m_centerContainer->setAccessibilityIdentifier("sidePanelCenter");
    root->addSubview(m_centerContainer);

    m_centerTapShield = ui::View::create(root->bounds());
    m_centerTapShield->setAccessibilityIdentifier("sidePanelCenterShield");
    m_centerTapShield->setHidden(true);
    m_centerTapShield->setAutoresizingMask(flexibleSize());
    // The recognizer belongs to a view this controller owns, so a strong reference here would keep
    // the controller alive for good.
    auto weakSelf = base::weakSelf(this);
    m_centerTapShield->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf](ui::GestureRecognizer& tap) {
        if (tap.state() != ui::GestureRecognizerState::Ended)
            return;
        if (auto self = weakSelf.lock())
            static_cast<SidePanelController&>(*self).showCenterPanelAnimated(true);
    }));
    m_centerContainer->addSubview(m_centerTapShield);

    stylePanel(*m_leftContainer);
    stylePanel(*m_centerContainer);
    // Panels set before the view loaded were only stored; this is where they get their containers.
    if (m_leftPanel)
        installPanel(m_leftPanel, m_leftContainer);
    if (m_centerPanel)
        installPanel(m_centerPanel, m_centerContainer);
}

bool SidePanelController::accessibilityPerformEscape()
{
    // An open panel uses up the escape; otherwise the base class decides.
    if (m_state == State::LeftVisible) {
        showCenterPanelAnimated(true);
        return true;
    }
    return ViewController::accessibilityPerformEscape();
}

void SidePanelController::replacePanel(
    Ref<ui::ViewController>& slot, Ref<ui::ViewController> panel, const Ref<ui::View>& container)
{
    if (panel == slot)
        return;
    if (slot) {
        // Asking for the view of a panel that never loaded one would create it just to remove it.
        if (slot->isViewLoaded())
            slot->view().removeFromSuperview();
        slot->removeFromParent();
    }
    slot = std::move(panel);
    // Before loadView the container is still null, so the panel only waits in its slot.
    if (slot && isViewLoaded())
        installPanel(slot, container);
}

void SidePanelController::setLeftPanel(Ref<ui::ViewController> panel)
{
    replacePanel(m_leftPanel, std::move(panel), m_leftContainer);
}

void SidePanelController::setCenterPanel(Ref<ui::ViewController> panel)
{
    replacePanel(m_centerPanel, std::move(panel), m_centerContainer);
}

void SidePanelController::installPanel(const Ref<ui::ViewController>& panel, const Ref<ui::View>& container)
{
    // The panel becomes a child right away, but didMoveToParent comes with the placing of its
    // view, which for a closed left panel is its first showing.
    addChild(panel);
    // The left panel's view is made when it is first shown, so a launch draws the centre alone.
    if (container == m_leftContainer && m_state != State::LeftVisible)
        return;
    placePanelView(panel, container);
}

void SidePanelController::placePanelView(const Ref<ui::ViewController>& panel, const Ref<ui::View>& container)
{
    auto& panelView = panel->view();
    panelView.setFrame(container->bounds());
    panelView.setAutoresizingMask(flexibleSize());
    container->addSubview(panel->viewRef());
    // The newly added panel view would otherwise lie over the shield and take the taps meant to
    // close the left panel.
    if (container == m_centerContainer)
        m_centerContainer->bringSubviewToFront(*m_centerTapShield);
    panel->didMoveToParent(this);
}

double SidePanelController::leftVisibleWidth() const
{
    // A fixed width wins over the percentage. Without one, a view 400 wide with a gap of 20
    // percent gives 400 × 0.8 = 320.
    if (leftFixedWidth > 0)
        return leftFixedWidth;
    // Uses the view only if it is loaded, so asking for the width does not load it; the screen
    // stands in until then.
    double width = isViewLoaded() ? viewIfLoaded()->bounds().width() : ui::Screen::main().bounds().width();
    return width * (1 - rightGapPercentage / 100);
}

void SidePanelController::viewDidLayoutSubviews()
{
    layoutPanels();
}

void SidePanelController::layoutPanels()
{
    if (!isViewLoaded())
        return;
    gfx::Rect bounds = view().bounds();
    m_leftContainer->setFrame({ 0, 0, leftVisibleWidth(), bounds.height() });
    double offset = m_state == State::LeftVisible ? leftVisibleWidth() : 0;
    // The centre keeps its full width when moved, so its content is not laid out anew and its
    // right part runs off the edge.
    m_centerContainer->setFrame({ offset, 0, bounds.width(), bounds.height() });
    m_centerTapShield->setFrame(m_centerContainer->bounds());
}

void SidePanelController::toggleLeftPanel()
{
    if (m_state == State::LeftVisible)
        showCenterPanelAnimated(true);
    else
        showLeftPanelAnimated(true);
}

void SidePanelController::showLeftPanelAnimated(bool animated)
{
    if (!m_leftPanel || m_state == State::LeftVisible)
        return;
    loadViewIfNeeded();
    // Does the placing that installPanel put off, and repeats it if the panel's view has since
    // left the container.
    if (!m_leftPanel->isViewLoaded() || m_leftPanel->view().superview() != m_leftContainer.get())
        placePanelView(m_leftPanel, m_leftContainer);
    // Set before the slide, because layoutPanels takes the centre's offset from it.
    m_state = State::LeftVisible;
    m_leftContainer->setHidden(false);
    m_centerTapShield->setHidden(false);
    setCenterShadowShown(true);
    m_leftPanel->beginAppearanceTransition(true, animated);
    auto slide = [this] { layoutPanels(); };
    // Holds the panel that began the transition, so that same one gets the matching end even if
    // another is set during the slide.
    WeakRef<ui::ViewController> weakPanel = m_leftPanel;
    auto finish = [weakPanel](bool) {
        if (auto panel = weakPanel.lock())
            panel->endAppearanceTransition();
    };
    if (animated) {
        ui::View::animate(kSlideDuration, slide, finish);
    } else {
        slide();
        // Without animation the finish runs by hand, so the appearance calls still come in pairs.
        finish(true);
    }
}

void SidePanelController::showCenterPanelAnimated(bool animated)
{
    if (m_state == State::CenterVisible)
        return;
    m_state = State::CenterVisible;
    // Hidden at the start of the slide, so the centre takes touches again without waiting for it
    // to end.
    m_centerTapShield->setHidden(true);
    if (m_leftPanel)
        m_leftPanel->beginAppearanceTransition(false, animated);
    auto slide = [this] { layoutPanels(); };
    auto weakSelf = base::weakSelf(this);
    auto finish = [weakSelf](bool) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        // If the panel was opened again during the slide, the state is LeftVisible by now, and
        // hiding the container would blank a panel that should show. Until this point it stays
        // visible, so the closing slide has something to cover.
        if (self->m_state == State::CenterVisible) {
            self->m_leftContainer->setHidden(true);
            self->setCenterShadowShown(false);
        }
        if (self->m_leftPanel)
            self->m_leftPanel->endAppearanceTransition();
    };
    if (animated) {
        ui::View::animate(kSlideDuration, slide, finish);
    } else {
        slide();
        finish(true);
    }
}

void SidePanelController::stylePanel(ui::View& panel)
{
    panel.layer().setCornerRadius(6);
    // Compares addresses to single out the centre, so m_centerContainer must be assigned before
    // this runs. The radius shows nothing until setCenterShadowShown raises the opacity.
    if (&panel == m_centerContainer.get())
        panel.layer().setShadowRadius(3);
}

void SidePanelController::setCenterShadowShown(bool shown)
{
    // A full-screen shadow costs a blur on every frame; the centre casts it only while the panel is open.
    if (m_centerContainer)
        m_centerContainer->layer().setShadowOpacity(shown ? 0.5 : 0);
}

} // namespace kit

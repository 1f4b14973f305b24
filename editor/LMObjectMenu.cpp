/*
 * Builds the object menu's strip of rows once and shows that same view again for each object.
 * Showing it closes any open popover, picks the rows that suit the object, then hands the strip to
 * the installed presenter or, without one, to the plain popover defined here. A tap on a row goes
 * through its handler to the canvas's objects and acts on the active object, not on the one the
 * menu was opened for.
 */
#include "editor/LMObjectMenu.h"

#include <algorithm>
#include <functional>

#include "editor/LMCanvasObjects.h"
#include "editor/LMEditorView.h"
#include "editor/LMObjectView.h"
#include "editor/ViewGeometry.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/window/DynamicBackground.h"
#include "shell/NamedColors.h"

namespace {

// The menu's own popover, used until the reusable controls install theirs: the content shown inside the
// container just above (or below) the object.
class CanvasMenuPopover final : public LMObjectMenuPopover {
public:
    // Content must already be held by a Ref, as shared_from_this needs an owner. The object's
    // bounds are converted to the container's coordinates before anything is placed.
    CanvasMenuPopover(ui::View& content, ui::View& fromView, ui::View& inView, const LMPopoverOptions& options)
        : m_content(std::static_pointer_cast<ui::View>(content.shared_from_this()))
    {
        auto anchor = fromView.convertRectToView(fromView.bounds(), &inView);
        auto size = content.bounds().size;
        // Centred on the object but kept inside the container's width. With a 200 wide strip in a
        // 320 wide container, an object centred at 300 would give 200 and is held to 120. The
        // inner max keeps the upper limit from dropping below 0 for a strip wider than the
        // container, which std::clamp does not allow.
        double x
            = std::clamp(anchor.midX() - size.width / 2, 0.0, std::max(0.0, inView.bounds().size.width - size.width));
        // Half the side offset is the gap. With an offset of 20 and a strip 44 high, an object at
        // y 30 gives -24, so the strip goes below it instead; for an object 60 high that is y 100.
        double y = anchor.origin.y - size.height - options.sideOffset / 2;
        if (y < 0)
            y = anchor.origin.y + anchor.size.height + options.sideOffset / 2;
        content.setFrame({ x, y, size.width, size.height });
        ui::DynamicBackground::set(content, options.color);
        inView.addSubview(m_content);
    }
    ~CanvasMenuPopover() override { dismiss(); }
    // Letting go of the content makes a second call do nothing. The destructor calls this again,
    // and by then the same strip may already be showing in a newer popover.
    void dismiss() override
    {
        if (m_content)
            m_content->removeFromSuperview();
        m_content = nullptr;
    }

private:
    Ref<ui::View> m_content;
};

} // namespace

// One hook shared by all menus, made on first use and returned by reference so that a presenter
// can be installed in it.
base::Hook<LMObjectMenu::Presenter>& LMObjectMenu::presenter()
{
    static base::Hook<Presenter> hook;
    return hook;
}

LMObjectMenu::LMObjectMenu(LMEditorView& canvas)
    : m_canvas(canvas)
{
    // The menu's content: five rows (delete, duplicate, move front, send back, lock) in one strip.
    m_viewObjectEditMenu = makeIdentifiedView({ 0, 0, 250, 44 }, "viewObjectEditMenu");
    m_viewObjectEditMenu->layer().setCornerRadius(8);
    m_viewObjectEditMenu->setClipsToBounds(true);
    // The names, titles and actions are matched by index, so all three lists must keep the same
    // order.
    const char* rows[]
        = { "btnObjectDelete", "btnObjectDuplicate", "viewObjectMoveFront", "viewObjectSendBack", "btnObjectLock" };
    const char* titles[] = { "Delete", "Copy", "Front", "Back", "Lock" };
    const std::function<void(LMObjectMenu&)> actions[] = {
        [](LMObjectMenu& menu) { menu.onObjectDelete(); },
        [](LMObjectMenu& menu) { menu.onObjectDuplicate(); },
        [](LMObjectMenu& menu) { menu.onObjectMoveFront(); },
        [](LMObjectMenu& menu) { menu.onObjectSendBack(); },
        [](LMObjectMenu& menu) { menu.onObjectLock(); },
    };
    for (int index = 0; index < 5; ++index) {
        auto row = makeIdentifiedView({ index * 50.0, 0, 50, 44 }, rows[index]);
        auto title = ui::Label::create({ 0, 0, 50, 44 });
        title->setText(titles[index]);
        title->setFont(text::Font::systemFont(11, text::FontWeight::Semibold));
        title->setTextColor(ui::DynamicColor::label());
        title->setTextAlignment(text::TextAlignment::Center);
        // Leaves touches to the row, which holds the tap recognizer.
        title->setUserInteractionEnabled(false);
        row->addSubview(title);
        auto tap = base::makeRef<ui::TapGestureRecognizer>();
        // The action is copied into the closure because the array ends with the constructor.
        tap->addTarget(this, [this, action = actions[index]](ui::GestureRecognizer&) { action(*this); });
        row->addGestureRecognizer(tap);
        m_viewObjectEditMenu->addSubview(row);
        // Rows 2 and 3 are kept because updateObjectMenuRows swaps them.
        if (index == 2)
            m_viewObjectMoveFront = row;
        if (index == 3)
            m_viewObjectSendBack = row;
    }
}

LMObjectMenu::~LMObjectMenu() = default;

bool LMObjectMenu::showObjectMenu(LMObjectView& object)
{
    // Must come before the new popover is made: both would hold the same strip, and closing the
    // old one later would take the strip out of the new one.
    dismiss();
    if (!m_viewObjectEditMenu)
        return false;
    // The rows are settled first because the popover places itself by the strip's size.
    updateObjectMenuRows(&object);
    LMPopoverOptions options;
    // The bubble follows the appearance, as the label colour of its words does.
    options.color = shell::NamedColors::app_black().value_or(gfx::Color::black());
    auto& container = *m_canvas.viewMainImageContainer();
    if (auto& present = presenter())
        m_objectPopover = present(*m_viewObjectEditMenu, object, container, options);
    else
        m_objectPopover = base::makeRef<CanvasMenuPopover>(*m_viewObjectEditMenu, object, container, options);
    return true;
}

// Exactly one of the front and back rows is hidden. A null object counts as not topmost and gets
// the front row.
void LMObjectMenu::updateObjectMenuRows(LMObjectView* object)
{
    bool topmost = object && m_canvas.objects().topmostObjectView() == object;
    m_viewObjectSendBack->setHidden(!topmost);
    m_viewObjectMoveFront->setHidden(topmost);
    // The shown rows close up, as in a stack.
    double x = 0;
    // Goes by subview order, which is the order the rows were added in. For a topmost object the
    // rows land at 0, 50, 100 and 150, and the strip becomes 200 wide.
    for (const auto& row : m_viewObjectEditMenu->subviews()) {
        if (row->isHidden())
            continue;
        auto frame = row->frame();
        row->setFrame({ x, frame.origin.y, frame.size.width, frame.size.height });
        x += frame.size.width;
    }
    auto menu = m_viewObjectEditMenu->frame();
    m_viewObjectEditMenu->setFrame({ menu.origin.x, menu.origin.y, x, menu.size.height });
}

void LMObjectMenu::dismiss()
{
    if (m_objectPopover) {
        m_objectPopover->dismiss();
        m_objectPopover = nullptr;
    }
}

void LMObjectMenu::onObjectDelete()
{
    m_canvas.objects().deleteActiveObject();
}

void LMObjectMenu::onObjectDuplicate()
{
    m_canvas.objects().duplicateObject();
}

void LMObjectMenu::onObjectMoveFront()
{
    m_canvas.objects().bringActiveObjectToFront();
}

// The object may no longer be topmost afterwards, so the rows are worked out again and the front
// row can take the place of the back row.
void LMObjectMenu::onObjectSendBack()
{
    m_canvas.objects().sendObjectToBack();
    if (const auto& object = m_canvas.objects().activeObjectView()) {
        object->hideAllHandleViews();
        updateObjectMenuRows(object.get());
    }
}

// The flag is set before didChangeLockStatus, so that call runs with the new state. This row only
// locks; it never unlocks.
void LMObjectMenu::onObjectLock()
{
    const auto& object = m_canvas.objects().activeObjectView();
    if (!object)
        return;
    object->setLocked(true);
    object->didChangeLockStatus();
}

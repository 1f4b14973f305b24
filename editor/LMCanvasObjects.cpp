/*
 * Keeps the list of views on the canvas and changes their layer order, while imgView's subviews
 * hold the order in which they are drawn. Additions go through listNewObject, which lists the
 * view, marks the canvas edited and records the undo step, after the caller has put the view in
 * imgView. The layer moves alter only imgView, so the list follows the layers again once
 * sortObjectsByZOrder has run. Each list change ends in postListChanged, which either posts at
 * once or, during a hold, leaves a flag for the last hold to act on.
 */
#include "editor/LMCanvasObjects.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "editor/CanvasDocumentHost.h"
#include "editor/LMAnimatedContent.h"
#include "editor/LMBackupItem.h"
#include "editor/LMBackupManager.h"
#include "editor/LMCanvasContentView.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMEditorHost.h"
#include "editor/LMObjectMenu.h"
#include "editor/LMObjectView.h"
#include "platform/base/NotificationCenter.h"

namespace {

// A copy goes to the canvas's centre; one made of an object already there is moved this far right and down,
// so it does not hide exactly over its original.
constexpr double kDuplicateOffset = 20;

bool isObjectView(const Ref<ui::View>& view)
{
    return dynamic_cast<const LMObjectView*>(view.get()) != nullptr;
}

LMAnimatedContent* animatedContentOf(const Ref<ui::View>& view)
{
    return dynamic_cast<LMAnimatedContent*>(view.get());
}

// The list holds plain views, so each is cast first and those without animated content count as
// false. The member pointer lets one search serve both the play button and the export question.
bool anyAnimatedContent(const std::vector<Ref<ui::View>>& views, bool (LMAnimatedContent::*test)() const)
{
    return std::any_of(views.begin(), views.end(), [test](const Ref<ui::View>& view) {
        auto* content = animatedContentOf(view);
        return content && (content->*test)();
    });
}

} // namespace

LMCanvasObjects::LMCanvasObjects(CanvasDocumentHost& canvas)
    : m_canvas(canvas)
{
}

LMCanvasObjects::~LMCanvasObjects()
{
    // The observer exists only if observeGraphicPicks ran, and is taken off so the notification
    // centre does not keep its callback after this object is gone.
    if (m_graphicObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*m_graphicObserver);
}

void LMCanvasObjects::addToArrayObjects(Ref<ui::View> view)
{
    m_arrayObjects.push_back(std::move(view));
    postListChanged();
}

void LMCanvasObjects::insertIntoArrayObjects(const std::vector<Ref<ui::View>>& views, const ui::View& after)
{
    if (views.empty())
        return;
    // Looked for from the end, where the objects being read usually are.
    auto found = std::find_if(m_arrayObjects.rbegin(), m_arrayObjects.rend(),
        [&](const Ref<ui::View>& entry) { return entry.get() == &after; });
    // The base of a reverse iterator is the position after the element it names, which is the
    // insertion point wanted. In a, b, c with b as the anchor it points at c, so x and y give a,
    // b, x, y, c.
    auto place = found == m_arrayObjects.rend() ? m_arrayObjects.end() : found.base();
    m_arrayObjects.insert(place, views.begin(), views.end());
    postListChanged();
}

bool LMCanvasObjects::admitsNewObject()
{
    // The limit itself can be reached but not passed: the last free place is granted, and at
    // kMaxCanvasObjects the answer is false. A canvas without a host refuses just the same, only
    // without the alert.
    if (m_arrayObjects.size() < LMCanvasDocument::kMaxCanvasObjects)
        return true;
    if (auto* host = m_canvas.host())
        host->showObjectRefusedAlert(LMCanvasDocument::fullCanvasMessage());
    return false;
}

void LMCanvasObjects::recordAdded(const Ref<LMObjectView>& object)
{
    // A canvas without a main backup manager still gets the object, but no undo step for it.
    if (object && m_canvas.mainBackupManager())
        m_canvas.mainBackupManager()->addBackup(LMBackupItem::create(LMBackupType::add_object, object, object));
}

void LMCanvasObjects::listNewObject(const Ref<LMObjectView>& object, bool recorded)
{
    addToArrayObjects(object);
    markCanvasEdited(m_canvas);
    if (recorded)
        recordAdded(object);
}

void LMCanvasObjects::removeFromArrayObjects(const ui::View& view)
{
    // Matches by address, not by content. A view that is not listed changes nothing, so nothing is
    // posted.
    if (std::erase_if(m_arrayObjects, [&](const Ref<ui::View>& entry) { return entry.get() == &view; }))
        postListChanged();
}

void LMCanvasObjects::clearArrayObjects()
{
    m_arrayObjects.clear();
    postListChanged();
}

void LMCanvasObjects::postListChanged()
{
    // Any number of changes during a hold collapse into this one flag.
    if (m_listChangesHeld > 0) {
        m_listChangedWhileHeld = true;
        return;
    }
    base::NotificationCenter::defaultCenter().post(LMDidChangeAnimatedContentNotification);
}

LMCanvasObjects::HeldListChanges::HeldListChanges(LMCanvasObjects& objects)
    : m_objects(objects)
{
    ++m_objects.m_listChangesHeld;
}

LMCanvasObjects::HeldListChanges::~HeldListChanges()
{
    // The count is tested first, so an inner hold returns before the exchange and leaves the flag
    // for the outer one. With two nested holds and a change in between, the inner end brings the
    // count to 1 and posts nothing; the outer brings it to 0, clears the flag and posts once. A
    // hold without changes stays silent.
    if (--m_objects.m_listChangesHeld > 0 || !std::exchange(m_objects.m_listChangedWhileHeld, false))
        return;
    m_objects.postListChanged();
}

void LMCanvasObjects::sortObjectsByZOrder()
{
    // Each object's place looked up once: a design of thousands of objects is saved in one pass over them.
    std::unordered_map<const ui::View*, size_t> places;
    const auto& subviews = m_canvas.imgView()->subviews();
    places.reserve(subviews.size());
    for (size_t index = 0; index < subviews.size(); ++index)
        places.emplace(subviews[index].get(), index);
    auto place = [&](const Ref<ui::View>& view) {
        auto found = places.find(view.get());
        // Views outside imgView all share the largest place, so they go last, and the stable sort
        // keeps their order among themselves.
        return found == places.end() ? std::numeric_limits<size_t>::max() : found->second;
    };
    std::stable_sort(m_arrayObjects.begin(), m_arrayObjects.end(),
        [&](const Ref<ui::View>& a, const Ref<ui::View>& b) { return place(a) < place(b); });
}

LMObjectView* LMCanvasObjects::topmostObjectView() const
{
    const auto& subviews = m_canvas.imgView()->subviews();
    for (auto view = subviews.rbegin(); view != subviews.rend(); ++view) {
        if (auto* object = dynamic_cast<LMObjectView*>(view->get()))
            return object;
    }
    return nullptr;
}

void LMCanvasObjects::duplicateObject()
{
    auto size = m_canvas.imgView()->bounds().size;
    // This Ref keeps the object alive even if the active object changes during the steps below.
    // The layer moves take one for the same reason, as they remove the view from its parent before
    // putting it back.
    auto object = m_activeObjectView;
    if (!object || !admitsNewObject())
        return;
    const auto* kind = LMDocumentRegistry::shared().kindOf(*object);
    if (!kind)
        return;
    auto copy = kind->makeCopy(*object);
    if (!copy)
        return;
    m_canvas.imgView()->addSubview(copy);
    listNewObject(copy, true);
    gfx::Point centre { size.width * 0.5, size.height * 0.5 };
    gfx::Point source = object->center();
    // On a 300 by 400 canvas the centre is 150, 200. An original at 150.5, 200 is within one point
    // on both axes, so its copy goes to 170, 220; an original at 100, 200 leaves the centre free
    // and the copy goes to 150, 200.
    if (std::abs(source.x - centre.x) < 1 && std::abs(source.y - centre.y) < 1)
        centre = { centre.x + kDuplicateOffset, centre.y + kDuplicateOffset };
    copy->setCenter(centre);
    if (copy->objectViewType() == LMObjectViewType::text)
        m_lastAddedTextObject = copy;
    copy->showEditingHandles(true);
}

void LMCanvasObjects::sendObjectToBack()
{
    auto object = m_activeObjectView;
    if (!object)
        return;
    // Walks a copy from the back, since the move changes the real subviews. The first object view
    // found is the rearmost: if it is the active one there is nothing to do and the canvas is not
    // marked edited, otherwise the active one goes directly below it.
    for (const auto& view : std::vector<Ref<ui::View>>(m_canvas.imgView()->subviews())) {
        if (!isObjectView(view))
            continue;
        if (view == object)
            return;
        object->removeFromSuperview();
        m_canvas.imgView()->insertSubviewBelow(object, *view);
        markCanvasEdited(m_canvas);
        return;
    }
}

// One place down among the objects. The photo view, the paint board and the frame layers stay below:
// an object sent under them would vanish behind the photo.
void LMCanvasObjects::sendObjectBackwardOne()
{
    auto object = m_activeObjectView;
    if (!object)
        return;
    // A copy, so the iterators stay valid while the layers are changed.
    const auto subviews = m_canvas.imgView()->subviews();
    auto found = std::find(subviews.begin(), subviews.end(), std::static_pointer_cast<ui::View>(object));
    if (found == subviews.end())
        return;
    // The reversed iterator starts at the layer just below the object. With photo, A, B, C and C
    // active it meets B first and gives photo, A, C, B. If no object lies below, the loop runs out
    // and the order stays.
    for (auto below = std::make_reverse_iterator(found); below != subviews.rend(); ++below) {
        if (!isObjectView(*below))
            continue;
        object->removeFromSuperview();
        m_canvas.imgView()->insertSubviewBelow(object, **below);
        markCanvasEdited(m_canvas);
        return;
    }
}

void LMCanvasObjects::bringObjectForwardOne()
{
    auto object = m_activeObjectView;
    if (!object)
        return;
    const auto subviews = m_canvas.imgView()->subviews();
    auto found = std::find(subviews.begin(), subviews.end(), std::static_pointer_cast<ui::View>(object));
    auto* topmost = topmostObjectView();
    if (found == subviews.end() || !topmost || topmost == object.get())
        return;
    size_t index = size_t(found - subviews.begin());
    object->removeFromSuperview();
    // Removal shifts the later layers down by one, so index + 1 lands past the next layer. In
    // photo, A, B, C with A at 1, removal leaves photo, B, C and inserting at 2 gives photo, B, A,
    // C. The min keeps the index within the shortened list.
    m_canvas.imgView()->insertSubview(object, std::min(index + 1, m_canvas.imgView()->subviews().size()));
    markCanvasEdited(m_canvas);
}

void LMCanvasObjects::placeActiveObjectOnTop()
{
    auto object = m_activeObjectView;
    auto* topmost = topmostObjectView();
    if (!object || !topmost || topmost == object.get())
        return;
    Ref<ui::View> above = std::static_pointer_cast<ui::View>(topmost->shared_from_this());
    object->removeFromSuperview();
    m_canvas.imgView()->insertSubviewAbove(object, *above);
    markCanvasEdited(m_canvas);
}

void LMCanvasObjects::bringActiveObjectToFront()
{
    auto object = m_activeObjectView;
    if (!object)
        return;
    placeActiveObjectOnTop();
    // Runs even when the object was already on top, so the menu's state is refreshed in either
    // case.
    object->hideAllHandleViews();
    m_canvas.objectMenu().updateObjectMenuRows(object.get());
}

void LMCanvasObjects::deleteActiveObject()
{
    auto object = m_activeObjectView;
    if (!object)
        return;
    object->deleteFromCanvas();
}

bool LMCanvasObjects::hasAnimatedObjects() const
{
    return anyAnimatedContent(m_arrayObjects, &LMAnimatedContent::showsPlayButton);
}

bool LMCanvasObjects::hasAnimatedExportContent() const
{
    return anyAnimatedContent(m_arrayObjects, &LMAnimatedContent::isAnimatedForExport);
}

double LMCanvasObjects::animationDuration() const
{
    // The longest length counts, not the sum, as the objects play side by side: 2 and 3.5 seconds
    // give 3.5. Objects without a length are passed over, and 0 means that none has one.
    double duration = 0;
    for (const auto& view : m_arrayObjects) {
        if (auto* content = animatedContentOf(view)) {
            if (auto length = content->exportAnimationLength())
                duration = std::max(duration, *length);
        }
    }
    return duration;
}

void LMCanvasObjects::playAnimations()
{
    m_canvas.deselectAll();
    // The three playback loops walk a copy, so a call that changes the list cannot invalidate the
    // iteration.
    for (const auto& view : std::vector<Ref<ui::View>>(m_arrayObjects)) {
        if (auto* content = animatedContentOf(view))
            content->playAnimating();
    }
}

void LMCanvasObjects::stopAnimations()
{
    for (const auto& view : std::vector<Ref<ui::View>>(m_arrayObjects)) {
        if (auto* content = animatedContentOf(view))
            content->stopAnimating();
    }
}

void LMCanvasObjects::resumeAnimations()
{
    for (const auto& view : std::vector<Ref<ui::View>>(m_arrayObjects)) {
        if (auto* content = animatedContentOf(view))
            content->resumeAnimating();
    }
}

/*
 * Moves, scales and turns the design background picture, resizes the canvas together with its
 * layers and objects, and records and replays the picture's undo steps. While main editing is
 * active, the pan, pinch and rotation handlers keep a snapshot in mDesignBeginFrame at Began,
 * apply each event as a small step, and hand both frames to the backup manager at Ended.
 * applyDesignBackupItem() plays records back, so it must read the same keys and value types the
 * recorders store. The mirror flags are kept beside the transform and have to change together with
 * it.
 */
#include "editor/LMDesignBackground.h"

#include <cmath>
#include <numbers>

#include "editor/HapticFeedback.h"
#include "editor/LMBackupItem.h"
#include "editor/LMBackupManager.h"
#include "editor/LMCanvasDocument.h"
#include "editor/LMCanvasEdits.h"
#include "editor/LMCanvasFrameLayers.h"
#include "editor/LMCanvasObjects.h"
#include "editor/LMDocumentRegistry.h"
#include "editor/LMEditorView.h"
#include "editor/LMMemeCaptions.h"
#include "editor/LMObjectView.h"
#include "editor/LMPaintLayer.h"
#include "photoedit/LMAdjustItem.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/gestures/PanGestureRecognizer.h"
#include "platform/ui/gestures/PinchGestureRecognizer.h"
#include "platform/ui/gestures/RotationGestureRecognizer.h"
#include "shell/AppUtils.h"

namespace {

constexpr double kSnapLimit = 0.04363323129985824; // 2.5 degrees

double transformAngle(const gfx::AffineTransform& t)
{
    // A common positive factor in a and b drops out: a = 0, b = 2 gives pi / 2. The result lies
    // between -pi and pi.
    return std::atan2(t.b, t.a);
}

bool began(const ui::GestureRecognizer& recognizer)
{
    return recognizer.state() == ui::GestureRecognizerState::Began;
}

bool ended(const ui::GestureRecognizer& recognizer)
{
    return recognizer.state() == ui::GestureRecognizerState::Ended;
}

// The result is borrowed from the list, or null. An item with an empty type never compares equal,
// so untyped items are passed over.
LMAdjustItem* opacityItem(const std::vector<Ref<LMAdjustItem>>& list)
{
    for (const auto& item : list) {
        if (item && item->type == LM_ADJUST_TYPE::_OPACITY)
            return item.get();
    }
    return nullptr;
}

} // namespace

// The snapshot has the form that the frame case of applyDesignBackupItem() reads. "size" carries
// the whole bounds rectangle, so a reader has to ask for a gfx::Rect.
std::optional<LMAnyDictionary> LMDesignBackground::designFrameInfo() const
{
    if (!mDesignImgView)
        return std::nullopt;
    auto t = mDesignImgView->transform();
    // The mirroring travels as two signs; the rotation is the one of the unmirrored transform, so a frame
    // restored under a flip comes back mirrored as it was.
    auto unflipped = t.scaled(mIsFlipHorizontal ? -1 : 1, mIsFlipVertical ? -1 : 1);
    // Squaring drops the signs, so the scale says nothing of mirroring and the flips are stored
    // apart. With a = 0, b = 2, c = -2, d = 0 and no flips, the scale is 2 by 2 and the rotation
    // pi / 2.
    return LMAnyDictionary {
        { "size", mDesignImgView->bounds() },
        { "center", mDesignImgView->center() },
        { "scale", gfx::Size { std::sqrt(t.a * t.a + t.c * t.c), std::sqrt(t.b * t.b + t.d * t.d) } },
        { "rotation", transformAngle(unflipped) },
        { "flipHorizontal", mIsFlipHorizontal },
        { "flipVertical", mIsFlipVertical },
    };
}

// Closes what a handler opened at Began: the frame held since then becomes the undo side, the
// present one the redo side. Without a begin frame nothing is recorded.
void LMDesignBackground::backupDesignFrameChange()
{
    auto after = designFrameInfo();
    if (!after || !mDesignBeginFrame)
        return;
    if (mDesignBackupManager)
        mDesignBackupManager->addBackup(LMBackupItem::create(LMBackupType::frame, *mDesignBeginFrame, *after));
    // Dropped even when there is no manager, so one begin frame yields at most one record.
    mDesignBeginFrame.reset();
}

// While an object is selected or a photo slot is active, a tap only clears the selection; it takes
// another tap to reach the background or the canvas tool.
void LMDesignBackground::tapDetectedForDesignView(ui::GestureRecognizer&)
{
    const auto& hooks = LMDocumentRegistry::shared().stageRecords();
    for (const auto& view : m_canvas.objects().arrayObjects()) {
        auto* object = dynamic_cast<LMObjectView*>(view.get());
        if (!object)
            continue;
        if (hooks.photoSlots()->isActiveSlot(*object) || object->isSelected()) {
            m_canvas.deselectAll(nullptr);
            return;
        }
    }
    if (mHasBackgroundImageOnDesignMode)
        activateDesignBackground();
    else
        openCanvasTool();
    vibrateDevice();
}

// The canvas tool is closed even when main editing is already on; in that case the selection is
// left as it is.
void LMDesignBackground::activateDesignBackground()
{
    if (auto* screen = m_canvas.host())
        screen->closeCanvasTool();
    if (m_canvas.isActiveStateMainEditing())
        return;
    m_canvas.deselectAll(nullptr);
    m_canvas.setMainEditingActive(true, true);
}

// Main editing goes off even without a host; only the reset before it and the panel after it need
// the screen.
void LMDesignBackground::openCanvasTool()
{
    if (auto* screen = m_canvas.host())
        screen->resetObjectEditState();
    m_canvas.setMainEditingActive(false, false);
    if (auto* screen = m_canvas.host()) {
        LMToolPanelRequest request;
        request.kind = LMToolPanelRequest::Kind::CanvasSettings;
        screen->pushToolPanel(request);
    }
}

void LMDesignBackground::panDetectedForDesignView(ui::GestureRecognizer& recognizer)
{
    if (!m_canvas.isActiveStateMainEditing() || !mDesignImgView)
        return;
    auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer);
    if (!pan)
        return;
    auto& design = *mDesignImgView;
    auto* imgView = m_canvas.imgView().get();
    if (began(recognizer))
        mDesignBeginFrame = designFrameInfo();
    auto box = imgView->bounds();
    // The overhang is how far the picture exceeds the canvas, or 0. On a canvas 300 wide starting
    // at 0, a picture 400 wide gets ex = 100 and may have its left edge from -100 to 0, so it
    // keeps covering the canvas; one 200 wide gets ex = 0 and a range of 0 to 100, so it stays
    // inside.
    double ex = std::max(design.frame().width() - box.width(), 0.0);
    double ey = std::max(design.frame().height() - box.height(), 0.0);
    // The centre lives in imgView's space, so the step is measured there: it follows the finger however the
    // picture is turned or scaled.
    auto step = pan->translation(imgView);
    design.setCenter({ design.center().x + step.x, design.center().y + step.y });
    // Zeroed so that the next event brings only new movement; otherwise the whole drag so far
    // would be added again at each event.
    pan->setTranslation({ 0, 0 }, imgView);

    auto f = design.frame();
    double x = f.origin.x < box.origin.x - ex ? box.origin.x - ex : f.origin.x;
    double y = f.origin.y < box.origin.y - ey ? box.origin.y - ey : f.origin.y;
    // The near and far limits of an axis cannot both be broken, because they leave a range as long
    // as the difference between the two sizes. The order of the tests therefore does not matter.
    if (f.origin.x + f.width() > box.origin.x + box.width() + ex)
        x = box.origin.x + box.width() + ex - f.width();
    if (f.origin.y + f.height() > box.origin.y + box.height() + ey)
        y = box.origin.y + box.height() + ey - f.height();
    // Origin and centre shift by the same amount: a left edge at -120 that is limited to -100
    // moves the centre by 20.
    design.setCenter({ design.center().x + (x - f.origin.x), design.center().y + (y - f.origin.y) });

    // Comes after the limits are applied, so redo returns to the corrected position and not to
    // where the finger was.
    if (ended(recognizer))
        backupDesignFrameChange();
    markCanvasEdited(m_canvas);
}

void LMDesignBackground::pinchDetectedForDesignView(ui::GestureRecognizer& recognizer)
{
    if (!m_canvas.isActiveStateMainEditing() || !mDesignImgView)
        return;
    auto* pinch = dynamic_cast<ui::PinchGestureRecognizer*>(&recognizer);
    if (!pinch)
        return;
    if (began(recognizer))
        mDesignBeginFrame = designFrameInfo();
    double s = pinch->scale();
    mDesignImgView->setTransform(mDesignImgView->transform().scaled(s, s));
    // Each event multiplies the transform, so steps of 1.1 and 1.2 give 1.32. Without the reset
    // the recognizer's running total would be multiplied in again and again.
    pinch->setScale(1);
    if (ended(recognizer))
        backupDesignFrameChange();
    markCanvasEdited(m_canvas);
}

void LMDesignBackground::rotationDetectedForDesignView(ui::GestureRecognizer& recognizer)
{
    if (!m_canvas.isActiveStateMainEditing() || !mDesignImgView)
        return;
    auto* rotation = dynamic_cast<ui::RotationGestureRecognizer*>(&recognizer);
    if (!rotation)
        return;
    if (began(recognizer))
        mDesignBeginFrame = designFrameInfo();
    auto t = mDesignImgView->transform();
    auto turned = t.rotated(rotation->rotation());
    double a = transformAngle(turned);
    // The nearest multiple of 45 degrees: 47 / 45 is about 1.04 and rounds to 1, so s is 45
    // degrees and the 2 degrees left over snap. At 48 degrees the distance is 3 and the picture
    // turns freely.
    double s = std::round(a / (std::numbers::pi / 4)) * std::numbers::pi * 0.25;
    if (std::abs(a - s) < kSnapLimit) {
        // A mirrored transform measures turns backwards; the correction turns it onto the multiple either way.
        double direction = turned.determinant() < 0 ? -1 : 1;
        turned = turned.rotated((s - a) * direction);
        // The flag limits the vibration to the moment of entering a snap; later events within it
        // stay silent.
        if (!mIsSnappedRotation) {
            mIsSnappedRotation = true;
            vibrateDevice();
        }
    } else {
        mIsSnappedRotation = false;
        // Reset only while turning freely. In a snap the recognizer's rotation keeps adding up
        // from the snapped angle: at 45 degrees a total of 1 falls back to 45, a total of 3 gives
        // 48 and breaks loose. With a reset at each event, slow turning would never leave the
        // snap.
        rotation->setRotation(0);
    }
    mDesignImgView->setTransform(turned);
    if (ended(recognizer))
        backupDesignFrameChange();
    markCanvasEdited(m_canvas);
}

// Objects are scaled along with the canvas here, whereas turnBackground() resizes without
// rescaling them.
bool LMDesignBackground::changeDesignCanvas(const std::optional<base::Json>& item, gfx::Size size)
{
    return resizeDesignCanvas(item, size, true);
}

// An unacceptable size is refused with false before anything has changed.
bool LMDesignBackground::resizeDesignCanvas(const std::optional<base::Json>& item, gfx::Size size, bool rescale)
{
    auto& canvas = m_canvas;
    if (!isAcceptableCanvasSize(size))
        return false;
    // Must be read before updateCanvasLayout(), since both ways of carrying the objects over
    // compare the old size with the new.
    auto old = canvas.imgView()->bounds().size;
    canvas.setDesignCanvas(item, size);
    canvas.updateCanvasLayout(size.width, size.height);
    auto rect = canvas.imgView()->bounds();
    if (canvas.paintLayer().imgPaintBoard())
        canvas.paintLayer().imgPaintBoard()->setFrame(rect);
    if (canvas.frameLayers().imgBorderLayer())
        canvas.frameLayers().imgBorderLayer()->setFrame(rect);
    if (canvas.imgEffectBorderLayer())
        canvas.imgEffectBorderLayer()->setFrame(rect);
    if (rescale) {
        rescaleObjects(old.width, old.height, rect.width(), rect.height());
    } else {
        // The objects keep their size and their place from the canvas's centre.
        gfx::Point move { (rect.width() - old.width) / 2, (rect.height() - old.height) / 2 };
        // From 400 by 300 to 300 by 400 the move is (-50, 50), which takes an object at the old
        // centre (200, 150) to the new centre (150, 200).
        for (const auto& view : canvas.objects().arrayObjects())
            view->setCenter(view->center() + move);
    }
    canvas.meme().relayoutMemeViews();
    fitDesignImageView();
    canvas.setupPhotoSource();
    return true;
}

bool LMDesignBackground::backgroundIsTheCanvasShape() const
{
    if (!mDesignImgView || !mHasBackgroundImageOnDesignMode)
        return false;
    // Only quarter turns and mirrors: no angle of a rotation gesture, no pinch.
    const auto& t = mDesignImgView->transform();
    // The tolerance absorbs the rounding left in the cosine of a quarter turn, while a 45 degree
    // turn has entries near 0.707 and fails. The determinant test rejects matrices such as all
    // zeros, which pass entry by entry but flatten the picture.
    auto unitOrZero = [](double v) { return std::abs(v) < 1e-6 || std::abs(std::abs(v) - 1) < 1e-6; };
    if (!unitOrZero(t.a) || !unitOrZero(t.b) || !unitOrZero(t.c) || !unitOrZero(t.d)
        || std::abs(t.a * t.d - t.b * t.c) < 0.5 || std::abs(t.tx) > 1e-6 || std::abs(t.ty) > 1e-6)
        return false;
    auto frame = mDesignImgView->frame();
    auto bounds = m_canvas.imgView()->bounds();
    // The transformed frame is compared, so a quarter-turned picture is matched by its outer box,
    // with one unit of slack for each value.
    auto near = [](double a, double b) { return std::abs(a - b) <= 1; };
    return near(frame.minX(), bounds.minX()) && near(frame.minY(), bounds.minY()) && near(frame.width(), bounds.width())
        && near(frame.height(), bounds.height());
}

void LMDesignBackground::turnBackground(bool left, bool recordUndo)
{
    if (!mDesignImgView)
        return;
    // The record needs no values, because the direction alone is enough to reverse it. Replay
    // passes recordUndo as false, so an undo does not add a record of its own.
    if (recordUndo && mDesignBackupManager)
        mDesignBackupManager->addBackup(
            LMBackupItem::create(left ? LMBackupType::rotate_left : LMBackupType::rotate_right, {}, {}));
    // Only computed here and applied later: backgroundIsTheCanvasShape() must still see the old
    // transform, as a turned picture would no longer match a canvas that is not square.
    auto turned = mDesignImgView->transform().rotated(left ? -std::numbers::pi / 2 : std::numbers::pi / 2);
    // A background that is exactly its canvas (the editor opened on a photo) turns the canvas with it, so the
    // canvas keeps showing the whole photo; one placed on a design of its own size turns on it.
    auto size = m_canvas.inputs().canvasSize;
    if (!backgroundIsTheCanvasShape() || size.width <= 0 || size.height <= 0) {
        mDesignImgView->setTransform(turned);
        return;
    }
    // A copy of the design item gets its sides swapped, to agree with the swapped size passed to
    // resizeDesignCanvas().
    auto item = m_canvas.inputs().designItem;
    if (item && item->is_object()) {
        if (auto found = item->find("item"); found != item->end() && found->is_object()) {
            auto width = (*found)["Width"];
            (*found)["Width"] = (*found)["Height"];
            (*found)["Height"] = width;
        }
    }
    if (!resizeDesignCanvas(item, { size.height, size.width }, false))
        return;
    auto bounds = m_canvas.imgView()->bounds();
    // After a quarter turn a is near 0 and the bounds take the canvas's sides crosswise: on a
    // canvas now 400 by 300 they become 300 by 400, which the turn shows as 400 by 300. At a half
    // or full turn a is near -1 or 1 and the sides are taken straight.
    bool across = std::abs(turned.a) < 0.5;
    mDesignImgView->setTransform({});
    mDesignImgView->setBounds(
        { 0, 0, across ? bounds.height() : bounds.width(), across ? bounds.width() : bounds.height() });
    mDesignImgView->setCenter(bounds.center());
    mDesignImgView->setTransform(turned);
    mDesignImgView->layoutIfNeeded();
}

void LMDesignBackground::rescaleObjects(double oldWidth, double oldHeight, double newWidth, double newHeight)
{
    // Guards the divisions below.
    if (oldWidth <= 0 || oldHeight <= 0)
        return;
    // The smaller ratio keeps proportions, and the offsets centre the result. From 200 by 100 to
    // 400 by 400, f is min(2, 4) = 2, ox is 0 and oy is 100, so the old centre (100, 50) lands on
    // (200, 200).
    double f = std::min(newWidth / oldWidth, newHeight / oldHeight);
    double ox = (newWidth - f * oldWidth) / 2;
    double oy = (newHeight - f * oldHeight) / 2;
    for (const auto& view : m_canvas.objects().arrayObjects()) {
        auto center = view->center();
        if (auto* object = dynamic_cast<LMObjectView*>(view.get())) {
            object->scaleBounds(f);
        } else {
            auto b = view->bounds();
            view->setBounds({ b.origin.x, b.origin.y, b.width() * f, b.height() * f });
        }
        view->setCenter({ ox + f * center.x, oy + f * center.y });
    }
}

// Returns whether the selection was cleared. The mode flag is read before it is reset, so calling
// again without setting it returns false.
bool LMDesignBackground::finishCutoutCanvas(bool confirm)
{
    bool deselect = confirm && m_canvas.isFirstOnCutoutMode();
    if (deselect)
        m_canvas.deselectAll(nullptr);
    m_canvas.setFirstOnCutoutMode(false);
    return deselect;
}

// Undo and redo of the design background.

void LMDesignBackground::applyDesignBackupItem(LMBackupItem& item)
{
    // One record serves both directions. Each case that uses the value casts it to the exact type
    // its recorder stored, and a value of another type changes nothing.
    const std::any& value = item.isUndo ? item.previous : item.after;
    auto& chain = *m_canvas.photoEffectChain();
    auto* design = mDesignImgView.get();
    switch (item.type) {
    case LMBackupType::frame: {
        auto* frame = std::any_cast<LMAnyDictionary>(&value);
        if (!frame)
            return;
        auto size = anyValue<gfx::Rect>(*frame, "size");
        auto center = anyValue<gfx::Point>(*frame, "center");
        auto scale = anyValue<gfx::Size>(*frame, "scale");
        auto rotation = anyValue<double>(*frame, "rotation");
        // Checked before the first change, so an incomplete record cannot leave the picture half
        // restored.
        if (!size || !center || !scale || !rotation || !design)
            return;
        design->setBounds(*size);
        design->setCenter(*center);
        // Scale, rotation, then mirror is the order designFrameInfo() takes apart; another order
        // can give a different transform once a mirror is involved.
        auto t = gfx::AffineTransform {}.scaled(scale->width, scale->height).rotated(*rotation);
        // Records made before the flip signs existed keep the flags as they are.
        mIsFlipHorizontal = anyValue<bool>(*frame, "flipHorizontal").value_or(mIsFlipHorizontal);
        mIsFlipVertical = anyValue<bool>(*frame, "flipVertical").value_or(mIsFlipVertical);
        t = t.scaled(mIsFlipHorizontal ? -1 : 1, mIsFlipVertical ? -1 : 1);
        design->setTransform(t);
        break;
    }
    case LMBackupType::filters: {
        auto* record = std::any_cast<base::Json>(&value);
        if (!record || !record->is_object())
            return;
        // A record without "filters" is still applied, as no effect at strength 1.0; "strength"
        // counts only when "filters" is present.
        std::optional<base::Json> effect;
        double strength = 1.0;
        if (const auto* filters = base::member(*record, "filters")) {
            if (filters->is_object())
                effect = *filters;
            if (const auto* s = base::member(*record, "strength"); s && s->is_number())
                strength = s->get<double>();
        }
        chain.applyEffect(effect, false, strength);
        break;
    }
    case LMBackupType::filter_strength:
        // The cast matches double exactly, so a number stored as float or int would be ignored.
        if (auto* strength = std::any_cast<double>(&value)) {
            chain.mEffectStrength = *strength;
            m_canvas.photoEffectChain()->refreshPhotoFilters();
        }
        break;
    case LMBackupType::adjust: {
        auto* record = std::any_cast<base::Json>(&value);
        if (!record || !record->is_object())
            return;
        // The record is the full set of selected adjustments, so an entry missing from it is
        // deselected but keeps its value. If one was added at 0.5, undo finds no entry and
        // deselects it, and redo selects it again at 0.5.
        for (const auto& adjust : chain.mAdjustList) {
            if (!adjust || !adjust->type)
                continue;
            const auto* entry = base::member(*record, rawValue(*adjust->type));
            if (entry) {
                adjust->value = shell::AppUtils::floatValue(entry);
                adjust->selected = true;
            } else {
                adjust->selected = false;
            }
            // Opacity also acts on the view's alpha; when deselected, the picture goes back to 1.0
            // whatever value the item still holds.
            if (*adjust->type == LM_ADJUST_TYPE::_OPACITY && design)
                design->setAlpha(adjust->selected ? adjust->value : 1.0);
        }
        if (chain.mStillImageSource)
            chain.buildEffectFilters();
        break;
    }
    case LMBackupType::adjust_strength: {
        auto* record = std::any_cast<base::Json>(&value);
        if (!record || !record->is_object())
            return;
        bool opacityChanged = false;
        // Here the record names only what changed: other adjustments keep their values, and no
        // selection is touched.
        for (const auto& adjust : chain.mAdjustList) {
            if (!adjust || !adjust->type)
                continue;
            if (const auto* entry = base::member(*record, rawValue(*adjust->type))) {
                adjust->value = shell::AppUtils::floatValue(entry);
                opacityChanged = opacityChanged || *adjust->type == LM_ADJUST_TYPE::_OPACITY;
            }
        }
        if (opacityChanged && design) {
            // Cannot be null, since opacityChanged is set only by an opacity item of this same
            // list.
            auto* opacity = opacityItem(chain.mAdjustList);
            design->setAlpha(opacity->selected ? opacity->value : 1.0);
        }
        m_canvas.photoEffectChain()->refreshPhotoFilters();
        break;
    }
    case LMBackupType::flip_horizontal:
        // A mirror is its own inverse, so undo and redo run the same code. The flag toggles with
        // the transform because designFrameInfo() uses it to take the mirror out.
        if (design) {
            design->setTransform(design->transform().scaled(-1, 1));
            mIsFlipHorizontal = !mIsFlipHorizontal;
        }
        break;
    case LMBackupType::flip_vertical:
        if (design) {
            design->setTransform(design->transform().scaled(1, -1));
            mIsFlipVertical = !mIsFlipVertical;
        }
        break;
    case LMBackupType::rotate_left:
        // Redo repeats the turn and undo makes the opposite one.
        turnBackground(!item.isUndo, false);
        break;
    case LMBackupType::rotate_right:
        turnBackground(item.isUndo, false);
        break;
    default:
        break;
    }
}

// Call it once the chain holds the new strength, which is read from there as the redo side.
void LMDesignBackground::backupEffectStrength(double earlierStrength)
{
    if (mDesignBackupManager)
        mDesignBackupManager->addBackup(LMBackupItem::create(
            LMBackupType::filter_strength, earlierStrength, m_canvas.photoEffectChain()->mEffectStrength));
}

// Call it before newItem counts as selected in the chain's list; otherwise the undo side would
// already contain it and undo would not deselect it.
void LMDesignBackground::backupAdjustList(const LMAdjustItem& newItem)
{
    if (!mDesignBackupManager || !newItem.type)
        return;
    auto previous = base::Json::object();
    for (const auto& adjust : m_canvas.photoEffectChain()->mAdjustList) {
        if (adjust && adjust->type && adjust->selected)
            previous[std::string(rawValue(*adjust->type))] = adjust->value;
    }
    auto after = previous;
    // Adds the new key, or overwrites the value if that adjustment was already selected.
    after[std::string(rawValue(*newItem.type))] = newItem.value;
    mDesignBackupManager->addBackup(LMBackupItem::create(LMBackupType::adjust, previous, after));
}

// Stores just the one key, the form the adjust_strength case expects; item must already carry its
// new value.
void LMDesignBackground::backupAdjustValue(const LMAdjustItem& item, double earlierValue)
{
    if (!mDesignBackupManager || !item.type)
        return;
    std::string key(rawValue(*item.type));
    mDesignBackupManager->addBackup(LMBackupItem::create(
        LMBackupType::adjust_strength, base::Json { { key, earlierValue } }, base::Json { { key, item.value } }));
}

/*
 * Runs an image object inside a test canvas and checks its look: outline, shadow, background,
 * fill, opacity and hue. Each test builds its own CanvasScene, changes the object through the
 * setters a panel would use, and reads back both the stored property and what the content view or
 * its layer shows. Undo tests add a record to the object's backup manager and then step it back
 * and forth. Hue changes finish later, so those tests wait for the object and drain the scene's
 * loop before they look at pixels.
 */
#include <gtest/gtest.h>
#include <numbers>

#include "editor/HueRotation.h"
#include "editor/LMBackupItem.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/ImageView.h"
#include "shell/HexColor.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/Idle.h"

namespace {

using editor_testing::CanvasScene;
using editor_testing::solidImage;
using ui::testing::rectsNear;

// Every graphic record kind: change the property through the panel's calling convention, then undo and redo.
TEST(LMImageObjectViewTest, GraphicRecordsRestoreEachPropertyBothWays)
{
    // One row per record kind. The loop below reads the property, changes it, and expects undo to
    // bring back the first text and redo the second.
    struct Case {
        const char* name;
        // The type that the single record left by `change` must carry.
        LMBackupType type;
        // Changes the property as the panel does, recording it.
        std::function<void(LMImageObjectView&)> change;
        // The property as a comparable text.
        std::function<std::string(LMImageObjectView&)> read;
    };
    // std::to_string prints six decimals, so differences smaller than that do not count as a
    // change.
    auto number = [](double value) { return std::to_string(value); };
    // An absent colour gets a text of its own, so losing a colour and changing it are both visible
    // in the comparison.
    auto colour = [](const std::optional<gfx::Color>& c) { return c ? shell::hexString(*c) : std::string("none"); };
    // The backup calls follow two conventions. Those given `before` run after the setter and are
    // handed the earlier value. Those given the new value run before the setter, because the
    // earlier value can then still be read from the object. Swapping the order in the second kind
    // would record the new value as the old one.
    const Case cases[] = {
        { "outline width", LMBackupType::graphic_outline_width,
            [](LMImageObjectView& o) {
                double before = o.outlineWidth();
                o.setOutlineWidth(6);
                o.backupOutlineWidth(before);
            },
            [&](LMImageObjectView& o) { return number(o.outlineWidth()); } },
        { "outline colour", LMBackupType::graphic_outline_color,
            [](LMImageObjectView& o) {
                // Recorded first with the new colour; the undo check passes only if the record
                // picked up the colour the object still had at this point.
                o.backupOutlineColor(gfx::Color(1, 0, 0));
                o.setOutlineColor(gfx::Color(1, 0, 0));
            },
            [&](LMImageObjectView& o) { return colour(o.outlineColor()); } },
        { "shadow distance", LMBackupType::graphic_shadow_width,
            [](LMImageObjectView& o) {
                double before = o.shadowDistance();
                o.setShadowDistance(8);
                // The reading includes the layer's shadow offset, so the shadow is brought up to
                // date before the second reading is taken.
                o.updateDropShadow();
                o.backupShadowValue(LMShadowValue::distance, before);
            },
            [&](LMImageObjectView& o) {
                // Property and layer offset are read together: an undo that put back the number
                // but left the drawn shadow where it was would fail.
                return number(o.shadowDistance()) + " " + number(o.contentView()->layer().shadowOffset().width);
            } },
        { "shadow colour", LMBackupType::graphic_shadow_color,
            [](LMImageObjectView& o) {
                o.backupShadowColor(gfx::Color(0, 0, 1));
                o.setShadowColor(gfx::Color(0, 0, 1));
            },
            [&](LMImageObjectView& o) {
                return colour(o.shadowColor()) + colour(o.contentView()->layer().shadowColor());
            } },
        { "shadow angle", LMBackupType::graphic_shadow_angle,
            [](LMImageObjectView& o) {
                double before = o.shadowAngle();
                o.setShadowAngle(1);
                o.backupShadowValue(LMShadowValue::angle, before);
            },
            [&](LMImageObjectView& o) { return number(o.shadowAngle()); } },
        { "shadow opacity", LMBackupType::graphic_shadow_opacity,
            [](LMImageObjectView& o) {
                double before = o.shadowOpacity();
                o.setShadowOpacity(0.2);
                o.backupShadowValue(LMShadowValue::opacity, before);
            },
            [&](LMImageObjectView& o) { return number(o.shadowOpacity()); } },
        { "shadow radius", LMBackupType::graphic_shadow_radius,
            [](LMImageObjectView& o) {
                double before = o.shadowRadius();
                o.setShadowRadius(9);
                o.backupShadowValue(LMShadowValue::radius, before);
            },
            [&](LMImageObjectView& o) {
                // The layer's radius is part of the text, so undo and redo have to reach the layer
                // as well as the property.
                return number(o.shadowRadius()) + number(o.contentView()->layer().shadowRadius());
            } },
        { "background switch", LMBackupType::graphic_enable_background,
            [](LMImageObjectView& o) {
                o.backupEnableBackground(true);
                o.setEnableBackground(true);
            },
            [&](LMImageObjectView& o) {
                // The switch and the visible colour are joined, since turning the background on
                // must also paint the content view.
                return std::to_string(o.enableBackground()) + colour(o.contentView()->backgroundColor());
            } },
        { "background colour", LMBackupType::graphic_background_color,
            [](LMImageObjectView& o) {
                // Removing the colour is a change too: the text goes from a hex string to "none",
                // and undo has to bring the default colour back.
                o.backupBackgroundColor(std::nullopt);
                o.setObjectBackgroundColor(std::nullopt);
            },
            [&](LMImageObjectView& o) { return colour(o.objectBackgroundColor()); } },
        { "fill", LMBackupType::graphic_fill,
            [](LMImageObjectView& o) {
                // A fill is made of colour, picture and address. They are read before updateFill
                // replaces them and go into one record, so a single undo restores the three
                // together.
                auto before = o.fillColor();
                auto beforeImage = o.fillImage();
                auto beforeUrl = o.fillImageUrl();
                o.updateFill(
                    gfx::Color(0, 1, 0), solidImage(2, 2, gfx::Color(1, 1, 0)), "https://example.com/fill.png");
                o.backupFill(before, beforeImage, beforeUrl);
            },
            [&](LMImageObjectView& o) {
                // The picture is compared by presence only; the address next to it tells whether
                // the right fill came back.
                return colour(o.fillColor()) + (o.fillImage() ? "image" : "no image")
                    + o.fillImageUrl().value_or("none");
            } },
        { "opacity", LMBackupType::graphic_opacity,
            [](LMImageObjectView& o) {
                // Opacity has no setter of its own here: the record is made first, then the
                // content view's alpha is changed directly.
                o.backupOpacity(0.3);
                o.contentView()->setAlpha(0.3);
            },
            [&](LMImageObjectView& o) { return number(o.contentView()->alpha()); } },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each row keeps the history empty at the start, so the count of one below
        // belongs to this change alone.
        CanvasScene scene;
        auto object = scene.addImageObject({ 0, 0, 200, 200 });
        // Shape and fill container are set up before the first reading, which makes them part of
        // the state that undo must return to.
        object->setBasicShape(true);
        object->setupFillContainer();
        auto before = c.read(*object);
        c.change(*object);
        auto after = c.read(*object);
        // Guards the checks that follow: if the change did not show in the text, undo and redo
        // would pass without doing anything.
        ASSERT_NE(before, after);
        ASSERT_EQ(object->backupManager()->pathArray.size(), 1u);
        EXPECT_EQ(object->backupManager()->pathArray[0]->type, c.type);
        object->backupManager()->undo();
        EXPECT_EQ(c.read(*object), before);
        object->backupManager()->redo();
        EXPECT_EQ(c.read(*object), after);
    }
}

// Covers records whose values are missing or of the wrong type. An absent outline colour is a real
// value to restore, while an absent shadow colour or a mistyped width is ignored.
TEST(LMImageObjectViewTest, AbsentColoursInRecords)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 0, 0, 200, 200 });
    // An outline colour record whose earlier value is absent leaves no outline colour.
    object->setOutlineColor(std::nullopt);
    // The outline has no colour at this point, so that absence is what the record keeps as its
    // earlier value.
    object->backupOutlineColor(gfx::Color(1, 0, 0));
    object->setOutlineColor(gfx::Color(1, 0, 0));
    object->backupManager()->undo();
    EXPECT_FALSE(object->outlineColor());
    // A shadow colour record with an absent value changes nothing.
    object->setShadowColor(gfx::Color(0, 1, 0));
    // Both values are empty, so undo finds no colour to apply and the green set above must remain.
    object->backupManager()->addBackup(LMBackupItem::create(LMBackupType::graphic_shadow_color, {}, {}));
    object->backupManager()->undo();
    EXPECT_EQ(object->shadowColor(), gfx::Color(0, 1, 0));
    // A value of another type changes nothing.
    object->backupManager()->addBackup(LMBackupItem::create(LMBackupType::graphic_outline_width, std::string("5"), {}));
    // Set after the record was added, so a result of 2 shows that undo neither applied the text
    // "5" nor reset the width.
    object->setOutlineWidth(2);
    object->backupManager()->undo();
    EXPECT_EQ(object->outlineWidth(), 2);
}

// The stored colour and the switch are independent: the content view stays clear while the switch
// is off, whatever colour is stored.
TEST(LMImageObjectViewTest, BackgroundShowsOnlyWhenEnabled)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 0, 0, 200, 200 });
    EXPECT_EQ(object->contentView()->backgroundColor(), gfx::Color::clear());
    object->setEnableBackground(true);
    // No colour was set on this object, so this is the default one.
    EXPECT_EQ(object->contentView()->backgroundColor(), shell::colorFromHexString("#53D6FB"));
    object->setEnableBackground(false);
    // Stored while the switch is off. It must not show yet, but must be there when the switch goes
    // on again below.
    object->setObjectBackgroundColor(gfx::Color(1, 0, 0));
    EXPECT_EQ(object->contentView()->backgroundColor(), gfx::Color::clear());
    object->setEnableBackground(true);
    EXPECT_EQ(object->contentView()->backgroundColor(), gfx::Color(1, 0, 0));
}

// Gives the source a value other than the default for many properties, so that one forgotten by
// makeCopy shows up as a mismatch. The identifier, the place in the view tree, the selection and
// the undo history belong to one object and must not be carried over.
TEST(LMImageObjectViewTest, CopyKeepsLookPictureAndMirroringButNotIdentity)
{
    CanvasScene scene;
    auto source = scene.addImageObject({ 40, 40, 200, 120 });
    source->setObjectId("object-1");
    source->setImage(solidImage(20, 12, gfx::Color(1, 0, 0)), "https://example.com/s.png", false);
    source->flipHorizontal();
    source->setPermLocked(true);
    source->setOutlineWidth(4);
    source->setOutlineColor(gfx::Color(0, 0, 1));
    source->setShadowDistance(6);
    source->setShadowColor(gfx::Color(0, 1, 0));
    source->updateDropShadow();
    source->setEnableBackground(true);
    source->contentView()->setAlpha(0.6);
    source->svgData = "<svg/>";
    source->applyEffect(base::Json { { "Effect", { { { "filter", "sepia" } } } } }, false, 0.3);
    // Leaves the source rotated, so its frame is only the box around it; the size is compared
    // through bounds further down.
    source->setTransform(gfx::AffineTransform::makeRotation(0.5));

    auto copy = source->makeCopy();
    EXPECT_FALSE(copy->objectId());
    EXPECT_EQ(copy->superview(), nullptr);
    EXPECT_FALSE(copy->isSelected());
    EXPECT_TRUE(copy->isFlipHorizontal());
    // Checks the drawn mirroring as well as the flag; with the flag alone the copy would say it is
    // flipped but look unflipped.
    EXPECT_EQ(copy->contentView()->transform(), gfx::AffineTransform::makeScale(-1, 1))
        << "the mirroring is copied with the flag";
    EXPECT_TRUE(copy->isPermLocked());
    // Follows from the permanent lock: the copy must refuse touches too, not just carry the flag.
    EXPECT_FALSE(copy->isUserInteractionEnabled());
    // Compares the references, so the copy shares the source's picture instead of drawing a new
    // one.
    EXPECT_EQ(copy->image(), source->image());
    EXPECT_EQ(copy->imageWebUrl(), "https://example.com/s.png");
    EXPECT_EQ(copy->outlineWidth(), 4);
    EXPECT_EQ(copy->outlineColor(), gfx::Color(0, 0, 1));
    EXPECT_EQ(copy->contentView()->layer().shadowOffset(), source->contentView()->layer().shadowOffset());
    EXPECT_EQ(copy->contentView()->layer().shadowColor(), gfx::Color(0, 1, 0));
    EXPECT_TRUE(copy->enableBackground());
    EXPECT_DOUBLE_EQ(copy->contentView()->alpha(), 0.6);
    EXPECT_EQ(copy->svgData, "<svg/>");
    EXPECT_DOUBLE_EQ(copy->mEffectStrength(), 0.3);
    EXPECT_EQ(copy->mEffectFilters().size(), 1u);
    EXPECT_EQ(copy->transform(), source->transform());
    EXPECT_TRUE(rectsNear(copy->bounds(), source->bounds()));
    // The copy starts without undo steps, although setting it up went through many of the same
    // properties.
    EXPECT_TRUE(copy->backupManager()->pathArray.empty());
}

// Waits in two steps: first until the object no longer reports a change in progress, then until
// the loop has run whatever is still queued on it. Reading the picture before both are done could
// give the old one.
void waitForHue(CanvasScene& scene, LMImageObjectView& object)
{
    testing_support::waitUntil([&] { return !object.inProgress(); }, "the hue change");
    scene.loop.runUntilIdle();
}

// Each turn is worked out from the picture as it was given, not from the last result, so angles
// are absolute and do not add up.
TEST(LMImageObjectViewTest, HueChangeRotatesTheOriginalPictureOffTheMainThread)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 0, 0, 100, 100 });
    object->changeHue(1);
    EXPECT_DOUBLE_EQ(object->mHueValue, 1) << "without a picture only the angle is kept";

    auto red = solidImage(4, 4, gfx::Color(1, 0, 0));
    object->setImage(red, "https://example.com/r.png", false);
    EXPECT_EQ(object->mOrgImage, red);
    // A third of a full turn, 120 degrees, moves red to green, which is easy to tell from the
    // pixel below.
    object->changeHue(2 * std::numbers::pi / 3);
    // The work may already be over by now, so the dropped call is checked only while it is still
    // running. In the other case a second call would rightly start a new turn.
    if (object->inProgress()) {
        object->changeHue(0.1);
        EXPECT_DOUBLE_EQ(object->mHueValue, 2 * std::numbers::pi / 3) << "a call while one runs is dropped";
    }
    waitForHue(scene, *object);
    ASSERT_TRUE(object->image());
    auto p = object->image()->pixelAt(1, 1);
    // Only the order of the channels is checked, since the exact green depends on how the rotation
    // weighs brightness.
    EXPECT_GT(p.g, p.r);
    EXPECT_GT(p.g, p.b);
    EXPECT_EQ(object->originalImage(), object->image());
    EXPECT_EQ(object->mOrgImage, red) << "later turns start from the picture as given";
    EXPECT_EQ(object->imageWebUrl(), "https://example.com/r.png");

    // Turning to 0 has to give red again. If it started from the green result, a turn by 0 would
    // leave the picture green.
    object->changeHue(0);
    waitForHue(scene, *object);
    auto q = object->image()->pixelAt(1, 1);
    // One step of 255 is allowed for rounding in the colour arithmetic.
    EXPECT_NEAR(q.r, 255, 1);
    EXPECT_NEAR(q.g, 0, 1);
}

// Grey has equal channels and so no hue to turn. Half alpha is used to make sure the rotation does
// not disturb transparency or the colour beneath it; alpha itself must match exactly.
TEST(LMImageObjectViewTest, HueRotationKeepsGreyAndAlpha)
{
    auto grey = solidImage(2, 2, gfx::Color(0.5, 0.5, 0.5, 0.5));
    auto turned = hueRotatedImage(*grey, 1.3);
    ASSERT_TRUE(turned);
    auto a = grey->pixelAt(0, 0);
    auto b = turned->pixelAt(0, 0);
    EXPECT_NEAR(b.r, a.r, 1);
    EXPECT_NEAR(b.g, a.g, 1);
    EXPECT_NEAR(b.b, a.b, 1);
    EXPECT_EQ(b.a, a.a);
}

// The outline is built from a base picture that depends on the content size, not on the width. A
// new width therefore redraws the outline from the kept base, while a new size needs a new base.
TEST(LMImageObjectViewTest, OutlineFollowsWidthAndReusesItsBasePicture)
{
    CanvasScene scene;
    auto object = scene.addImageObject({ 0, 0, 130, 130 });
    object->setImage(solidImage(20, 20, gfx::Color(1, 0, 0)), std::nullopt, false);
    object->setOutlineWidth(0);
    object->updateOutline();
    EXPECT_TRUE(object->outlineImageView()->isHidden());

    object->setOutlineWidth(5);
    object->updateOutline();
    EXPECT_FALSE(object->outlineImageView()->isHidden());
    // The 130 point object has an inset of 15 on each side, leaving 100 points of content. A width
    // of 5 sticks out on each side: origin -5, side 100 + 2 * 5 = 110.
    EXPECT_TRUE(rectsNear(object->outlineImageView()->frame(), { -5, -5, 110, 110 }));
    ASSERT_TRUE(object->outlineImageView()->image());
    auto base = object->lastOutlineBaseImageForTesting();
    ASSERT_TRUE(base);

    auto outline = object->outlineImageView()->image();
    // Forces a layout pass with nothing changed. The same image reference afterwards shows that
    // the outline was not drawn again.
    object->setNeedsLayout();
    object->layoutIfNeeded();
    EXPECT_EQ(object->outlineImageView()->image(), outline) << "a layout pass that changes nothing keeps the outline";

    object->setOutlineWidth(12);
    object->updateOutline();
    EXPECT_EQ(object->lastOutlineBaseImageForTesting(), base) << "same content size: the base picture is reused";
    EXPECT_NE(object->outlineImageView()->image(), outline);
    // Same sum with the new width: 100 + 2 * 12 = 124, starting at -12.
    EXPECT_TRUE(rectsNear(object->outlineImageView()->frame(), { -12, -12, 124, 124 }));

    // The content grows from 100 to 170 points, so the kept base no longer fits.
    object->setBounds({ 0, 0, 200, 200 });
    object->layoutIfNeeded();
    EXPECT_NE(object->lastOutlineBaseImageForTesting(), base) << "a new content size draws the base again";
}

} // namespace

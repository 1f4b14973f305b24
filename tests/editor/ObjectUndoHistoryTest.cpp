/*
 * Puts one image object through a chain of edits, each recorded in its undo history, then undoes
 * the whole chain and redoes it. State is compared as the text of the object's saved record, taken
 * before the edits, after them, after the undo and after the redo. The edits share the object and
 * run in list order, and some build on earlier ones, so they can't be reordered freely.
 */
#include <gtest/gtest.h>

#include "editor/LMBackupItem.h"
#include "photoedit/LMAdjustItem.h"
#include "platform/ui/Layer.h"
#include "projects/store/LMProjectManager.h"
#include "tests/editor/EditorTestSupport.h"
#include "tests/support/ProjectStores.h"
#include "tests/support/TempHome.h"

namespace {

using editor_testing::CanvasScene;
using editor_testing::solidImage;

// The object's record without the file names, which every save makes anew.
std::string recordText(LMImageObjectView& object, const std::string& projectId)
{
    auto record = object.toDictionary(projectId, true);
    record.erase("dataUrl");
    record.erase("fillImage");
    record.erase("id");
    // The source reference follows the file of the latest save.
    record.erase("webUrl");
    // Indented text puts fields on separate lines, so a failed comparison shows which field
    // differs.
    return record.dump(2);
}

// Applies a series of edits the way the panels and gestures record them, undoes all and checks the record
// is back where it started; redoing all gives the edited record again.
TEST(ObjectUndoHistoryTest, UndoingEveryEditRestoresTheRecordAndRedoingReplaysIt)
{
    // Declared first and so destroyed last, after the project store and the scene.
    testing_support::TempHome home;
    auto projectStore = testing_support::installProjectsInTestGroup();
    auto projectId = *LMProjectManager::shared().createNewProjectFolderForTesting();

    CanvasScene scene;
    auto object = scene.addImageObject({ 60, 60, 160, 120 });
    object->setImage(solidImage(16, 12, gfx::Color(0.2, 0.7, 0.3)), std::nullopt, false);
    object->setBasicShape(true);
    object->setupFillContainer();
    // The baseline comes after the setup calls, which must record no step themselves: the step
    // count checked below equals the number of edits alone.
    auto original = recordText(*object, projectId);

    // Backup calls come in two forms. Outline colour, background and opacity are recorded before
    // the change and get the new value, so the object must still hold the old one. Outline width,
    // shadow, fill, strength and adjust value are recorded after the change and get the old value.
    std::vector<std::function<void()>> edits = {
        [&] {
            // Centre, bounds and transform change between the begin and backup calls and count as
            // a single undo step.
            object->beginFrameChange();
            object->setCenter({ 200, 150 });
            object->setBounds({ 0, 0, 200, 150 });
            object->setTransform(gfx::AffineTransform::makeRotation(0.4));
            object->backupFrameChange();
        },
        [&] {
            object->flipHorizontal();
            object->backupFlipHorizontal();
        },
        [&] {
            object->rotateLeft();
            object->backupRotateLeft();
        },
        [&] {
            double before = object->outlineWidth();
            object->setOutlineWidth(5);
            object->updateOutline();
            object->backupOutlineWidth(before);
        },
        [&] {
            object->backupOutlineColor(gfx::Color(1, 0, 0));
            object->setOutlineColor(gfx::Color(1, 0, 0));
        },
        [&] {
            double before = object->shadowDistance();
            object->setShadowDistance(7);
            object->updateDropShadow();
            object->backupShadowValue(LMShadowValue::distance, before);
        },
        [&] {
            auto color = object->fillColor();
            auto image = object->fillImage();
            auto url = object->fillImageUrl();
            object->updateFill(gfx::Color(0, 0, 1), nullptr, std::nullopt);
            object->backupFill(color, image, url);
        },
        [&] {
            object->backupEnableBackground(true);
            object->setEnableBackground(true);
        },
        [&] {
            // The one edit here without a backup call: applyEffect has to record its own step for
            // the count below to match.
            object->applyEffect(
                base::Json { { "Effect", { { { "filter", "contrast" }, { "value", 1.3 } } } } }, true, 0.5);
        },
        [&] {
            object->setEffectStrength(0.9);
            object->renderEffects(true);
            // The old value 0.5 is the strength passed to applyEffect in the step before.
            object->backupEffectStrength(0.5);
        },
        [&] {
            auto& item = *object->mAdjustList().front();
            object->backupAdjustList(item);
            item.selected = true;
            object->buildEffectFilters();
        },
        [&] {
            auto& item = *object->mAdjustList().front();
            double before = item.value;
            item.value = before + 0.25;
            object->renderEffects(true);
            object->backupAdjustValue(item, before);
        },
        [&] {
            object->backupOpacity(0.5);
            object->contentView()->setAlpha(0.5);
        },
    };
    for (auto& edit : edits)
        edit();
    auto edited = recordText(*object, projectId);
    // Without a real change the comparison after the undo would pass for nothing.
    ASSERT_NE(edited, original);
    ASSERT_EQ(object->backupManager()->pathArray.size(), edits.size());

    while (object->backupManager()->canUndo())
        object->backupManager()->undo();
    EXPECT_EQ(recordText(*object, projectId), original);

    while (object->backupManager()->canRedo())
        object->backupManager()->redo();
    EXPECT_EQ(recordText(*object, projectId), edited);
}

} // namespace

/*
 * Checks how undo and redo move records between the manager's two stacks, and who is told in which
 * order. pathArray holds what undo can take back and bufferArray what redo can bring again. Two
 * recording delegates and a notification observer write into one log, which the tests clear after
 * their preparation and then compare as a whole, so a missing, extra or misplaced call shows up.
 */
#include <gtest/gtest.h>

#include "editor/LMBackupItem.h"
#include "editor/LMBackupManager.h"
#include "platform/base/NotificationCenter.h"

namespace {

// Notes every call in one shared log so the order of delegate, notify delegate and notification shows.
struct CallLog {
    std::vector<std::string> entries;
};

// Logs the record's type, its direction and the stack sizes as undo/redo. With two records added,
// the first undo gives "apply rotate_left undo stacks 1/1" when rotate_left was the newer one.
class RecordingApplier : public LMBackupManagerDelegate {
public:
    explicit RecordingApplier(CallLog& log)
        : m_log(log)
    {
    }
    void applyBackupItem(LMBackupManager& manager, LMBackupItem& item) override
    {
        // The stacks are already moved when a delegate runs.
        m_log.entries.push_back(std::string("apply ") + toString(item.type) + (item.isUndo ? " undo" : " redo")
            + " stacks " + std::to_string(manager.pathArray.size()) + "/" + std::to_string(manager.bufferArray.size()));
    }

private:
    // Held by reference, so the log must outlive the applier. The fixture's log does, as the
    // appliers are locals of the test bodies.
    CallLog& m_log;
};

class RecordingPanel : public LMBackupManagerNotifyDelegate {
public:
    explicit RecordingPanel(CallLog& log)
        : m_log(log)
    {
    }
    void didApplyBackupItem(LMBackupManager&, LMBackupItem& item) override
    {
        // Only the type is logged, since this entry matters for its place after "apply" and before
        // "posted".
        m_log.entries.push_back(std::string("panel ") + toString(item.type));
    }

private:
    CallLog& m_log;
};

class BackupManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = LMBackupManager::create();
        observer = base::NotificationCenter::defaultCenter().addObserver(
            LMDidUpdateBackupForUndoRedoNotification, [this](const base::Notification& notification) {
                // The pointer form of any_cast returns null on a type mismatch instead of
                // throwing, so a foreign sender is logged as "posted by another" and fails the
                // comparison.
                auto* sender = std::any_cast<Ref<LMBackupManager>>(&notification.object);
                log.entries.push_back(sender && sender->get() == manager.get() ? "posted" : "posted by another");
            });
    }
    // The observer's lambda captures this and the default centre is shared, so it has to be
    // removed before the fixture goes away.
    void TearDown() override { base::NotificationCenter::defaultCenter().removeObserver(observer); }

    // The first value belongs to undo and the second to redo. The tests of this fixture look only
    // at how records move, so the same two numbers serve for all types.
    Ref<LMBackupItem> record(LMBackupType type) { return LMBackupItem::create(type, 1.0, 2.0); }

    CallLog log;
    Ref<LMBackupManager> manager;
    base::ObserverId observer {};
};

TEST_F(BackupManagerTest, AddingARecordClearsRedoAndPosts)
{
    manager->addBackup(record(LMBackupType::frame));
    manager->addBackup(record(LMBackupType::filters));
    manager->undo();
    // The undo moved the filters record over, leaving one record on each stack. Adding another
    // must then bring pathArray to 2 and drop the waiting redo.
    ASSERT_EQ(manager->bufferArray.size(), 1u);
    log.entries.clear();

    manager->addBackup(record(LMBackupType::adjust));
    EXPECT_EQ(manager->pathArray.size(), 2u);
    EXPECT_TRUE(manager->bufferArray.empty());
    EXPECT_EQ(log.entries, std::vector<std::string>({ "posted" }));

    log.entries.clear();
    manager->redo();
    EXPECT_TRUE(log.entries.empty()) << "redo after a new record has nothing to do";
}

// An empty stack must produce neither a delegate call nor a notification.
TEST_F(BackupManagerTest, UndoAndRedoOnEmptyStacksDoNothing)
{
    auto applier = std::make_shared<RecordingApplier>(log);
    manager->delegate = applier;
    manager->undo();
    manager->redo();
    EXPECT_TRUE(log.entries.empty());
    EXPECT_TRUE(manager->pathArray.empty());
    EXPECT_TRUE(manager->bufferArray.empty());
}

TEST_F(BackupManagerTest, UndoUndoRedoMovesTheSameRecordsInOrder)
{
    // These locals keep the delegates alive, because the manager does not own them.
    auto applier = std::make_shared<RecordingApplier>(log);
    auto panel = std::make_shared<RecordingPanel>(log);
    manager->delegate = applier;
    manager->notifyDelegate = panel;
    auto first = record(LMBackupType::frame);
    auto second = record(LMBackupType::rotate_left);
    manager->addBackup(first);
    manager->addBackup(second);
    log.entries.clear();

    // Undo takes the newest record first, so rotate_left goes before frame. Redo then brings back
    // the record undone last, which is frame, and rotate_left stays in bufferArray.
    manager->undo();
    manager->undo();
    manager->redo();

    EXPECT_EQ(log.entries,
        std::vector<std::string>({
            "apply rotate_left undo stacks 1/1",
            "panel rotate_left",
            "posted",
            "apply frame undo stacks 0/2",
            "panel frame",
            "posted",
            "apply frame redo stacks 1/1",
            "panel frame",
            "posted",
        }));
    ASSERT_EQ(manager->bufferArray.size(), 1u);
    EXPECT_EQ(manager->bufferArray[0], second);
    // The flag keeps the direction of the last move, so it is still true on the record left undone
    // and false on the one redone.
    EXPECT_TRUE(second->isUndo);
    ASSERT_EQ(manager->pathArray.size(), 1u);
    EXPECT_EQ(manager->pathArray[0], first) << "redo moves the record object itself, not a copy";
    EXPECT_FALSE(first->isUndo);
}

TEST_F(BackupManagerTest, GoneDelegatesStillLetRecordsMove)
{
    {
        // The block ends the applier's only owner, leaving the manager with a delegate that has
        // expired. The record must still move and the notification still go out.
        auto applier = std::make_shared<RecordingApplier>(log);
        manager->delegate = applier;
    }
    manager->addBackup(record(LMBackupType::frame));
    log.entries.clear();
    manager->undo();
    EXPECT_EQ(log.entries, std::vector<std::string>({ "posted" }));
    EXPECT_EQ(manager->bufferArray.size(), 1u);
}

TEST_F(BackupManagerTest, StacksAreUnbounded)
{
    // Checks that no old record is dropped to make room for a new one.
    for (int i = 0; i < 5000; ++i)
        manager->addBackup(record(LMBackupType::frame));
    EXPECT_EQ(manager->pathArray.size(), 5000u);
}

TEST(BackupItemTest, StartsAsUndoWithItsValues)
{
    auto item = LMBackupItem::create(LMBackupType::graphic_opacity, 0.5, {});
    EXPECT_TRUE(item->isUndo);
    EXPECT_EQ(std::any_cast<double>(item->value()), 0.5);
    // Turning the flag switches value() to the redo side, which was created empty, so the result
    // is a std::any without a value.
    item->isUndo = false;
    EXPECT_FALSE(item->value().has_value());
}

TEST(BackupTypeTest, CasesKeepTheirPositions)
{
    struct Case {
        LMBackupType type;
        int position;
    };
    // The numbers are written out so that a case inserted in the middle is noticed: one added
    // before text_line_height would push it from 25 to 26.
    for (auto c : { Case { LMBackupType::none, 0 }, Case { LMBackupType::rotate_right, 9 },
             Case { LMBackupType::text_line_height, 25 }, Case { LMBackupType::graphic_opacity, 26 },
             Case { LMBackupType::graphic_background_color, 36 }, Case { LMBackupType::delete_object, 40 },
             Case { LMBackupType::delete_background_image, 41 } }) {
        SCOPED_TRACE(toString(c.type));
        EXPECT_EQ(int(c.type), c.position);
    }
}

} // namespace

/*
 * Checks how a notification center delivers posts: synchronously, by name, in the order the
 * observers were added. Callbacks append to a local list of strings, and comparing that list with
 * the expected one shows both who was called and when. The harder cases post again or change the
 * observers from inside a callback.
 */
#include "platform/base/NotificationCenter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(NotificationCenterTest, DeliversSynchronouslyToObserversOfTheNameInOrder)
{
    base::NotificationCenter center;
    std::vector<std::string> calls;
    center.addObserver("LM_refreshRecentImagesNotification", [&](const base::Notification& n) {
        calls.push_back("first " + n.name + (n.object.has_value() ? " with object" : ""));
    });
    center.addObserver("other", [&](const base::Notification&) { calls.push_back("other"); });
    center.addObserver("LM_refreshRecentImagesNotification", [&](const base::Notification& n) {
        // The object travels as a std::any, and any_cast throws unless the type matches exactly,
        // so the int posted below must be read as an int.
        calls.push_back("second " + std::to_string(std::any_cast<int>(n.object)));
    });
    center.post("LM_refreshRecentImagesNotification", 7);
    EXPECT_EQ(calls, (std::vector<std::string> { "first LM_refreshRecentImagesNotification with object", "second 7" }));
    calls.clear();
    center.post("nobody listens");
    EXPECT_TRUE(calls.empty());
}

TEST(NotificationCenterTest, ReentrantPostsAreDeliveredInsideTheOuterPost)
{
    base::NotificationCenter center;
    std::vector<std::string> calls;
    int depth = 0;
    center.addObserver("project", [&](const base::Notification& n) {
        int index = std::any_cast<int>(n.object);
        calls.push_back("begin " + std::to_string(index));
        // The counter ends the recursion: posts 0 and 1 each trigger another, and the third
        // callback brings depth to 3 and stops. Since a nested post finishes before the outer
        // callback goes on, the ends come out in reverse order.
        if (++depth < 3)
            center.post("project", index + 1);
        calls.push_back("end " + std::to_string(index));
    });
    center.post("project", 0);
    EXPECT_EQ(calls, (std::vector<std::string> { "begin 0", "begin 1", "begin 2", "end 2", "end 1", "end 0" }));
}

TEST(NotificationCenterTest, ObserversChangedDuringDelivery)
{
    base::NotificationCenter center;
    std::vector<std::string> calls;
    base::ObserverId second = 0;
    base::ObserverId self = 0;
    // The callback captures self by reference, so when it runs it sees the id assigned after
    // addObserver returned. It goes on using its captures after removing itself, so the center
    // must keep the callable alive until it returns.
    self = center.addObserver("n", [&](const base::Notification&) {
        calls.push_back("first");
        // Removing itself and a later observer, and adding a new one, while the post is delivered.
        center.removeObserver(self);
        center.removeObserver(second);
        center.addObserver("n", [&](const base::Notification&) { calls.push_back("added"); });
    });
    second = center.addObserver("n", [&](const base::Notification&) { calls.push_back("second"); });
    center.addObserver("n", [&](const base::Notification&) { calls.push_back("third"); });

    center.post("n");
    // The removed second observer is skipped although its turn had not come, and the added one
    // waits for the next post.
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "third" }));
    calls.clear();
    center.post("n");
    EXPECT_EQ(calls, (std::vector<std::string> { "third", "added" }));
    EXPECT_EQ(center.observerCount("n"), 2u);
    // This id is already gone and 999 was never handed out here; removing either must do no harm.
    center.removeObserver(second);
    center.removeObserver(999);
}

TEST(NotificationCenterTest, DefaultCenterIsShared)
{
    auto& center = base::NotificationCenter::defaultCenter();
    EXPECT_EQ(&center, &base::NotificationCenter::defaultCenter());
    int calls = 0;
    auto id = center.addObserver("base.test", [&](const base::Notification&) { ++calls; });
    center.post("base.test");
    // The shared center outlives this test, so the observer must go before the local counter it
    // refers to does.
    center.removeObserver(id);
    center.post("base.test");
    EXPECT_EQ(calls, 1);
}

} // namespace

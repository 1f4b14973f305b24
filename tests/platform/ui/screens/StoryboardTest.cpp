/*
 * Tests making screens from scenes registered under a storyboard name and an identifier. The
 * registry is static, so the fixture fills it before each test and empties it afterwards. A lookup
 * has two steps, first the storyboard by name and then the screen by identifier, and either can
 * come back empty.
 */
#include "platform/ui/screens/Storyboard.h"

#include <gtest/gtest.h>

#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {
namespace {

    class SaveScreen final : public ViewController { };

    class StoryboardTest : public ::testing::Test {
    protected:
        StoryboardTest()
        {
            Storyboard::registerScene("PhotoEdit", "LMSaveVC", [] { return base::makeRef<SaveScreen>(); });
            Storyboard::registerScene("Cutout", "Intro", [] { return base::makeRef<ViewController>(); });
            // Only Cutout gets an initial scene; UnknownNamesGiveNone relies on PhotoEdit having
            // none.
            Storyboard::setInitialScene("Cutout", "Intro");
        }
        ~StoryboardTest() override { Storyboard::removeAll(); }
    };

    TEST_F(StoryboardTest, InstantiatesByStoryboardAndIdentifier)
    {
        auto storyboard = Storyboard::named("PhotoEdit");
        // Stops the test here, since the next line would dereference an empty result.
        ASSERT_TRUE(storyboard);
        auto screen = storyboard->instantiateViewController("LMSaveVC");
        // The cast succeeds only if the registered factory ran, not if a plain ViewController was
        // made.
        ASSERT_TRUE(std::dynamic_pointer_cast<SaveScreen>(screen));
        EXPECT_EQ(screen->storyboard()->name(), "PhotoEdit");
        EXPECT_NE(storyboard->instantiateViewController("LMSaveVC"), screen) << "each call makes a new screen";
        EXPECT_TRUE(storyboard->instantiate<SaveScreen>("LMSaveVC"));
    }

    TEST_F(StoryboardTest, UnknownNamesGiveNone)
    {
        EXPECT_FALSE(Storyboard::named("Nowhere"));
        auto storyboard = Storyboard::named("PhotoEdit");
        EXPECT_EQ(storyboard->instantiateViewController("LMMissingVC"), nullptr);
        EXPECT_EQ(storyboard->instantiateInitialViewController(), nullptr) << "no initial screen was named";
        // The identifier exists here, but its SaveScreen is no NavigationController, so the typed
        // call gives null.
        EXPECT_EQ(storyboard->instantiate<NavigationController>("LMSaveVC"), nullptr) << "a screen of another class";
    }

    TEST_F(StoryboardTest, ListsEveryRegisteredScene)
    {
        using Scenes = std::vector<std::pair<std::string, std::string>>;
        // Cutout was registered second but is expected first: the list is in name order, not
        // registration order.
        EXPECT_EQ(
            Storyboard::registeredScenesForTesting(), (Scenes { { "Cutout", "Intro" }, { "PhotoEdit", "LMSaveVC" } }));
        Storyboard::removeAll();
        EXPECT_TRUE(Storyboard::registeredScenesForTesting().empty());
    }

    TEST_F(StoryboardTest, InitialScreen)
    {
        auto screen = Storyboard::named("Cutout")->instantiateInitialViewController();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->storyboardName(), "Cutout");
        EXPECT_FALSE(base::makeRef<ViewController>()->storyboard()) << "screens made in code have no storyboard";
    }

} // namespace
} // namespace ui

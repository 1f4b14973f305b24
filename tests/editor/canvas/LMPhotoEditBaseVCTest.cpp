/*
 * Registers two screen classes as storyboard scenes and checks that each request by class builds a
 * new screen with its own view, while a scene requested as the wrong class gives null.
 */
#include "editor/LMPhotoEditBaseVC.h"

#include <gtest/gtest.h>

#include "platform/ui/View.h"

namespace {

class LMSaveVC final : public LMPhotoEditBaseVC {
public:
    static constexpr const char* kClassName = "LMSaveVC";
    void loadView() override
    {
        setView(ui::View::create({ 0, 0, 390, 844 }));
        view().setAccessibilityIdentifier("LMSaveVC");
    }
};

class LMEnterTextVC final : public LMPhotoEditBaseVC {
public:
    static constexpr const char* kClassName = "LMEnterTextVC";
};

TEST(LMPhotoEditBaseVCTest, InstantiateMakesANewScreenOfTheClassItNames)
{
    // The scene registry is static and outlives a test, so it is emptied before and after to keep
    // scenes from passing between tests.
    ui::Storyboard::removeAll();
    LMPhotoEditBaseVC::registerScene<LMSaveVC>();
    LMPhotoEditBaseVC::registerScene<LMEnterTextVC>();
    auto first = LMPhotoEditBaseVC::instantiate<LMSaveVC>();
    auto second = LMPhotoEditBaseVC::instantiate<LMSaveVC>();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_NE(&first->view(), &second->view()) << "each with its own freshly loaded view";
    EXPECT_EQ(first->view().accessibilityIdentifier(), "LMSaveVC");
    EXPECT_TRUE(LMPhotoEditBaseVC::instantiate<LMEnterTextVC>());
    // The named scene is registered, so the null comes from the class mismatch and not from a
    // missing name.
    EXPECT_FALSE(ui::Storyboard::named("PhotoEdit")->instantiate<LMSaveVC>("LMEnterTextVC"))
        << "a scene of another class is not taken for this one";
    ui::Storyboard::removeAll();
}

} // namespace

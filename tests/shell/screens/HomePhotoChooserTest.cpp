// The start page's ways into the photo chooser, with the chooser registered as the program registers it.
#include <gtest/gtest.h>

#include "media/screens/LMPhotoPickerVC.h"
#include "media/screens/LMSelectPhotoVC.h"
#include "media/screens/MediaScreens.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Window.h"
#include "shell/AppData.h"
#include "shell/screens/LMHomeToolItem.h"
#include "shell/screens/LMHomeToolListView.h"
#include "shell/screens/MNEmojiHomeVC.h"
#include "shell/screens/MNHomeVC.h"
#include "shell/screens/ShellScenes.h"
#include "tests/shell/screens/HomePhotoWays.h"
#include "tests/support/HomeAndLoop.h"

namespace {

using namespace shell::screens;

class HomePhotoChooserTest : public ::testing::Test, protected testing_support::HomeAndLoop { };

TEST_F(HomePhotoChooserTest, EachWayInSetsTheStartPageAndVideoFlags)
{
    shell::AppData::shared().appTarget = shell::LM_APP_TARGET::_VANTOR;
    enum class Way { EditPhotoOrVideo, StartWithPhoto, EmojiFromPhoto };
    struct Case {
        const char* name;
        Way way;
        bool isEnableVideo;
    };
    const Case cases[] = {
        { "Edit Photo or Video", Way::EditPhotoOrVideo, true },
        { "Start with Photo", Way::StartWithPhoto, false },
        { "the emoji home's From Photo", Way::EmojiFromPhoto, false },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Storyboard::removeAll();
        registerShellScenes();
        registerMediaScreens();
        Ref<LMHomeBaseVC> screen = c.way == Way::EmojiFromPhoto
            ? Ref<LMHomeBaseVC>(ui::Storyboard::named("Main")->instantiate<MNEmojiHomeVC>("MNEmojiHomeVC"))
            : Ref<LMHomeBaseVC>(base::makeRef<MNHomeVC>());
        auto navigation = base::makeRef<ui::NavigationController>(screen);
        auto window = shell_testing::takePhotoWay(navigation, screen, c.way == Way::StartWithPhoto);
        loop.advance(1.0);
        auto* picker = dynamic_cast<LMPhotoPickerVC*>(navigation->presentedViewController());
        ASSERT_TRUE(picker);
        auto chooser = picker->selectPhotoVC.lock();
        ASSERT_TRUE(chooser);
        EXPECT_TRUE(chooser->isFromStartPage);
        EXPECT_EQ(c.isEnableVideo, chooser->isEnableVideo);
        EXPECT_TRUE(chooser->isEnableCropCutout);
        window->setRootViewController(nullptr);
        loop.advance(1.0);
    }
    ui::Storyboard::removeAll();
}

} // namespace

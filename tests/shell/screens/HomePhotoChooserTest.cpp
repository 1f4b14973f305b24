// The start page's ways into the photo chooser, with the chooser registered as the program registers it.
#include <gtest/gtest.h>

#include "media/screens/LMPhotoPickerVC.h"
#include "media/screens/LMSelectPhotoVC.h"
#include "media/screens/MediaScreens.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/gfx/Image.h"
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
#include "tests/support/ViewById.h"

namespace {

using namespace shell::screens;

class HomePhotoChooserTest : public ::testing::Test, protected testing_support::HomeAndLoop { };

// Registered under the wizard's scene name, it keeps the inputs it was last handed, so the test
// can read what the chooser passed on after a pick.
class RecordingWizard final : public ui::ViewController, public shell::LMImageWizardInputReceiver {
public:
    void applyImageWizardInputs(const shell::LMImageWizardInputs& given) override { inputs = given; }
    shell::LMImageWizardInputs inputs;
};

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
        // Scene registrations outlive a case, so each case starts from none and registers the
        // recording wizard after the program's own screens.
        ui::Storyboard::removeAll();
        registerShellScenes();
        registerMediaScreens();
        ui::Storyboard::registerScene(
            "SelectPhoto", "LMImageWizardVC", [] { return base::makeRef<RecordingWizard>(); });
        // Both homes are held as LMHomeBaseVC; takePhotoWay casts back to MNEmojiHomeVC to tell
        // which way to take.
        Ref<LMHomeBaseVC> screen = c.way == Way::EmojiFromPhoto
            ? Ref<LMHomeBaseVC>(ui::Storyboard::named("Main")->instantiate<MNEmojiHomeVC>("MNEmojiHomeVC"))
            : Ref<LMHomeBaseVC>(base::makeRef<MNHomeVC>());
        auto navigation = base::makeRef<ui::NavigationController>(screen);
        // The flag picks between the strip's two tools: true selects index 1, Start with Photo,
        // and false index 0, Edit Photo or Video. The emoji home has no use for it and goes
        // through onEmojiPhoto(). The window is kept here because it lives no longer than this
        // reference.
        auto window = shell_testing::takePhotoWay(navigation, screen, c.way == Way::StartWithPhoto);
        loop.advance(1.0);
        auto* picker = dynamic_cast<LMPhotoPickerVC*>(navigation->presentedViewController());
        ASSERT_TRUE(picker);
        // The picker holds its chooser weakly, so the lock can come back empty and is checked
        // before use.
        auto chooser = picker->selectPhotoVC.lock();
        ASSERT_TRUE(chooser);
        EXPECT_TRUE(chooser->isFromStartPage);
        // The videos view is looked up by identifier in the chooser's view tree, which has to be
        // loaded first.
        chooser->loadViewIfNeeded();
        EXPECT_EQ(c.isEnableVideo, !testing_support::viewById(*chooser, "viewVideos").isHidden());
        // Crop and cut-out stay on: a picked photo goes through the wizard.
        chooser->didPickImage(gfx::Image::createTransparent({ 8, 8 }).value(), std::nullopt);
        // The wizard is looked for on the picker's own stack, not the home's, once the loop has
        // run the step that follows the pick.
        loop.advance(1.0);
        auto* wizard = dynamic_cast<RecordingWizard*>(picker->topViewController());
        ASSERT_TRUE(wizard) << "the wizard follows the pick";
        EXPECT_TRUE(wizard->inputs.isFromStartPage);
        // Taking the root away and running the loop lets this case's screens go before the next
        // one removes the scenes.
        window->setRootViewController(nullptr);
        loop.advance(1.0);
    }
    ui::Storyboard::removeAll();
}

} // namespace

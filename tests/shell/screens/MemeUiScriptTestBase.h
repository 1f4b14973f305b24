#pragma once

#include <optional>

#include "catalogues/screens/LMMemeStyleListVC.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/GraphicsContext.h"
#include "shell/AppData.h"
#include "tests/shell/screens/AppUiScriptTest.h"

namespace shell_ui_script_test {

// Meme roads from the home, offline: the meme lists come from the content inside the app, none is kept from an
// earlier test, and the meme style a road chose is put back afterwards.
class MemeUiScriptTestBase : public AppUiScriptTest {
protected:
    MemeUiScriptTestBase()
    {
        installReachability(false);
        shell::AppData::shared().setMemeBackgroundList(std::nullopt);
        LMMemeStyleListVC::memeTemplateCache().reset();
    }
    ~MemeUiScriptTestBase() override
    {
        installedEnvironment.reset();
        shell::AppData::shared().tempMemeStyle = shell::MEME_STYLE::_NONE;
    }

    // The top-bottom meme editor on a plain blue photo, opened over the home as the style chooser opens it;
    // false when the home is not showing.
    bool openTopBottomMemeOnAPlainPhoto()
    {
        run("wait 1.5", "home");
        auto* navigation = homeNavigation();
        if (!navigation)
            return false;
        auto bitmap = gfx::BitmapContext::create({ 600, 600 }, 1).value();
        bitmap->context().setFillColor(gfx::Color { 0.3, 0.5, 0.8, 1 });
        bitmap->context().fillRect({ 0, 0, 600, 600 });
        shell::AppData::shared().tempMemeStyle = shell::MEME_STYLE::_TOP_BOTTOM;
        shell::AppData::shared().openEditorWithImage(
            bitmap->makeImage(), std::nullopt, shell::LM_MODE::_MEME, navigation);
        return true;
    }
};

} // namespace shell_ui_script_test

/*
 * Sets up the surroundings that sticker screen tests share: a window with a root controller, the
 * catalogue's scenes, and recorders in place of the screens and rows a catalogue opens. The
 * recorders append what they receive to logs held by the fixture, so a test can check which screen
 * was asked for and with what inputs. Setup registers everything before the window is shown, and
 * teardown closes the window before it removes the observer and hooks.
 */
#include "StickerCatalogueTestSupport.h"

#include <fstream>

#include "catalogues/screens/StickerCatalogueScreens.h"
#include "controls/LMListRows.h"
#include "platform/base/Paths.h"
#include "platform/base/UserDefaults.h"
#include "platform/cloud/Analytics.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/Screen.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMRecentManager.h"
#include "services/screens/FeaturedGifs.h"
#include "shell/EditorInputs.h"
#include "shell/NotificationNames.h"
#include "tests/support/Idle.h"
#include "tests/support/ProjectStores.h"

namespace sticker_testing {

namespace {

    // Logs its inputs instead of showing graphics. The log is held by reference and belongs to the
    // fixture, so this screen must not receive inputs after the fixture is gone.
    class RecordingGraphicList final : public ui::ViewController, public shell::LMGraphicListInputReceiver {
    public:
        explicit RecordingGraphicList(std::vector<shell::LMGraphicListInputs>& log)
            : m_log(log)
        {
        }
        void applyGraphicListInputs(const shell::LMGraphicListInputs& inputs) override { m_log.push_back(inputs); }

    private:
        std::vector<shell::LMGraphicListInputs>& m_log;
    };

    // Keeps just the image of each request and checks the remaining inputs on arrival, so every
    // test that opens the wizard verifies them.
    class RecordingWizard final : public ui::ViewController, public shell::LMImageWizardInputReceiver {
    public:
        explicit RecordingWizard(std::vector<Ref<gfx::Image>>& log)
            : m_log(log)
        {
        }
        void applyImageWizardInputs(const shell::LMImageWizardInputs& inputs) override
        {
            EXPECT_FALSE(inputs.isFromStartPage) << "the wizard hands its result back to the catalogue";
            EXPECT_FALSE(inputs.imageUrl.has_value());
            // The delegate is a weak reference, so this also requires that the catalogue is still
            // alive when the wizard opens.
            EXPECT_TRUE(inputs.delegate.lock());
            m_log.push_back(inputs.image);
        }

    private:
        std::vector<Ref<gfx::Image>>& m_log;
    };

} // namespace

StickerScreensTest::StickerScreensTest()
{
    registerStickerCatalogueScreens();
    ui::Storyboard::registerScene("PhotoEdit", "LMGraphicListVC", [this] {
        return std::static_pointer_cast<ui::ViewController>(base::makeRef<RecordingGraphicList>(graphicListsOpened));
    });
    ui::Storyboard::registerScene("SelectPhoto", "LMImageWizardVC",
        [this] { return std::static_pointer_cast<ui::ViewController>(base::makeRef<RecordingWizard>(wizardImages)); });
    hooks.add(controls::LMHomeRowRegistry::registerGraphicCategoryRow(
        [this](ui::TableView&, const controls::LMHomeRowRegistry::RemoteCategory& category,
            ui::ViewController& screen) -> Ref<ui::TableViewCell> {
            // std::get throws if the category holds another type, while the cast stores null when
            // the screen does not implement the delegate.
            categoryRows.push_back({ std::get<shell::LMAssetCategory>(category),
                dynamic_cast<shell::LMGraphicCategoryCellDelegate*>(&screen) });
            return base::makeRef<ui::TableViewCell>();
        }));

    // The token is kept because the callback captures this and has to be removed in the
    // destructor.
    m_postObserver = base::NotificationCenter::defaultCenter().addObserver(shell::selectedGraphicItemNotification,
        [this](const base::Notification& note) { posted.push_back(note.object); });

    root = base::makeRef<ui::ViewController>();
    showWindow(root);
}

StickerScreensTest::~StickerScreensTest()
{
    // Closing comes first so that screens still find the hooks and the observer in place while
    // they go away; the logs outlive all three steps.
    closeWindow();
    base::NotificationCenter::defaultCenter().removeObserver(m_postObserver);
    hooks.clear();
}

Ref<ui::NavigationController> StickerScreensTest::presentInNavigation(const Ref<ui::ViewController>& screen)
{
    auto navigation = base::makeRef<ui::NavigationController>(screen);
    root->present(navigation, false);
    // Half a second of test time lets the presentation settle before the caller looks at the
    // screen.
    host->advance(0.5);
    return navigation;
}

ui::ViewController* StickerScreensTest::presented() const
{
    return root->presentedViewController();
}

} // namespace sticker_testing

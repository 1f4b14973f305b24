// Every screen the program can make is one a person can reach from the home: each registered screen names the
// screen (or view) whose code opens it, in which file and with which call, back to the start of the program. A
// screen nothing opens fails here, unless the design leaves it unreached on purpose, which the second table says
// with its reason. The openers' calls are looked up in their sources, so a way in that is removed fails too.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "app/screens/AppScreens.h"
#include "platform/base/Clock.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/screens/Storyboard.h"
#include "tests/support/TempHome.h"

namespace {

constexpr const char* kProgramStart = "the program's start";

// `screen` is opened by the code of `openedBy`, which lives in `file` and makes it with `call`.
struct Way {
    const char* screen;
    const char* openedBy;
    const char* file;
    const char* call;
};

// clang-format off
const Way kWays[] = {
    // The start: the window's root, its side menu and start page, the start page's two tabs.
    { "MNSideBaseVC", kProgramStart, "shell/MiniAppDelegate.cpp", "storyboard->instantiateInitialViewController()" },
    { "LaunchScreenVC", "MNSideBaseVC", "shell/screens/LMSidePanelBaseVC.cpp", "ui::Storyboard::named(\"LaunchScreen\")" },
    { "LMOnboardingVC", kProgramStart, "shell/MiniAppDelegate.cpp", "instantiateViewController(\"LMOnboardingVC\")" },
    { "LMUserAuthVC", kProgramStart, "shell/MiniAppDelegate.cpp", "instantiateViewController(\"LMUserAuthVC\")" },
    { "MNSideMenuVC", "MNSideBaseVC", "shell/screens/LMSidePanelBaseVC.cpp", "instantiateViewController(\"MNSideMenuVC\")" },
    { "MNStartVC", "MNSideBaseVC", "shell/screens/LMSidePanelBaseVC.cpp", "instantiateViewController(\"MNStartVC\")" },
    { "MNHomeVC", "MNStartVC", "shell/screens/LMStartBaseVC.cpp", "\"MNEmojiHomeVC\" : \"MNHomeVC\"" },
    { "MNEmojiHomeVC", "MNStartVC", "shell/screens/LMStartBaseVC.cpp", "\"MNEmojiHomeVC\" : \"MNHomeVC\"" },
    { "LMProjectsContainerVC", "MNStartVC", "shell/screens/LMStartBaseVC.cpp", "instantiateViewController(\"LMProjectsContainerVC\")" },

    // The home's header and rows.
    { "LMHomeToolListView", "MNHomeVC", "shell/screens/LMHomeBaseVC.cpp", "LMHomeToolListView::create()" },
    { "LMHomeAppIconToolsView", "MNHomeVC", "shell/screens/LMHomeBaseVC.cpp", "LMHomeAppIconToolsView::create()" },
    { "LMHomeToolSourceVC", "LMHomeToolListView", "shell/screens/LMHomeToolListView.cpp", "LMHomeToolSourceVC::instantiate()" },
    { "LMTemplatesVC", "MNHomeVC", "shell/screens/LMHomeBaseVCSearch.cpp", "LMTemplatesVC" },
    { "LMRecentProjectsCell", "MNHomeVC", "shell/screens/LMHomeBaseVC.cpp", "_recent_project" },
    { "LMRecentProjectListVC", "LMRecentProjectsCell", "projects/screens/LMRecentProjectsCell.cpp", "instantiate<LMRecentProjectListVC>()" },
    { "LMCollageListCell", "LMHomeToolSourceVC", "shell/screens/LMHomeBaseVC.cpp", "K::_collage" },
    { "LMMemeCollageNavigationVC", "LMCollageListCell", "catalogues/screens/LMCollageListCell.cpp", "instantiateViewController(LMCollageNavigationVC::kMemeClassName)" },
    { "LMTenorGifListCell", "LMHomeToolSourceVC", "shell/screens/LMHomeBaseVC.cpp", "K::_tenor_gif" },
    { "LMSelectTenorGifVC", "LMTenorGifListCell", "services/screens/LMTenorGifListCell.cpp", "instantiate<LMSelectTenorGifVC>(LMSelectTenorGifVC::kClassName)" },
    { "LMMemeListCell", "LMHomeToolSourceVC", "shell/screens/LMHomeBaseVC.cpp", "K::_meme_image" },
    { "LMStockImagesCell", "LMHomeToolSourceVC", "shell/screens/LMHomeBaseVC.cpp", "K::_stock_image" },

    // The home's tools.
    { "LMDesignNavigationVC", "LMHomeToolListView", "shell/screens/LMHomeToolListView.cpp", "homesupport::initialScene(\"Design\")" },
    { "LMDesignTemplateListVC", "LMDesignNavigationVC", "catalogues/screens/NavigationScreens.cpp", "base::makeRef<ui::NavigationController>(base::makeRef<LMDesignTemplateListVC>())" },
    { "LMDesignPerviewVC", "LMDesignTemplateListVC", "catalogues/screens/LMDesignTemplateListVC.cpp", "instantiate<LMDesignPerviewVC>(LMDesignPerviewVC::kClassName)" },
    { "LMCustomCanvasSizeVC", "LMDesignTemplateListVC", "shell/CustomCanvasSize.cpp", "instantiateViewController(kCustomCanvasSizeScene)" },
    { "LMCollageNavigationVC", "LMHomeToolListView", "shell/screens/LMHomeToolListView.cpp", "homesupport::initialScene(\"Collage\")" },
    { "LMCollageCategoryVC", "LMCollageNavigationVC", "catalogues/screens/LMCollageNavigationVC.h", "\"LMCollageCategoryVC\"" },
    { "LMCollageListVC", "LMCollageCategoryVC", "catalogues/screens/LMCollageCategoryVC.cpp", "instantiate<LMCollageListVC>(LMCollageListVC::kClassName)" },
    { "LMMemeCollageListVC", "LMMemeCollageNavigationVC", "catalogues/screens/LMCollageNavigationVC.h", "\"LMMemeCollageListVC\"" },
    { "LMPhotoPickerVC", "MNHomeVC", "shell/screens/LMHomeBaseVC.cpp", "registeredScene(\"SelectPhoto\", \"LMPhotoPickerVC\")" },
    { "LMSelectPhotoVC", "LMPhotoPickerVC", "media/screens/LMPhotoPickerVC.cpp", "LMSelectPhotoVC" },
    { "LMCutoutNavigationVC", "LMHomeToolListView", "shell/CutoutInputs.cpp", "storyboard->instantiateInitialViewController()" },
    { "LMNewCutoutIntroVC", "LMCutoutNavigationVC", "cutout/screens/CutoutScreens.cpp", "base::makeRef<LMCutoutNavigationVC>(base::makeRef<LMNewCutoutIntroVC>())" },
    { "LMAICreateVC", "LMHomeToolListView", "shell/screens/LMHomeToolListView.cpp", "\"LMAICreateStickerVC\" : \"LMAICreateVC\"" },
    { "LMAICreateStickerVC", "LMHomeToolListView", "shell/screens/LMHomeToolListView.cpp", "\"LMAICreateStickerVC\" : \"LMAICreateVC\"" },
    { "LMAIResultVC", "LMAICreateVC", "cutout/screens/LMAICreateVC.cpp", "LMAIBaseVC::instantiate<LMAIResultVC>()" },
    { "LMAIStyleListVC", "LMAICreateVC", "cutout/screens/LMAIPromptVC.cpp", "LMAIBaseVC::instantiate<LMAIStyleListVC>()" },
    { "LMAICustomAlertVC", "LMAICreateVC", "cutout/screens/LMAIPromptVC.cpp", "LMAIBaseVC::instantiate<LMAICustomAlertVC>()" },

    // The photo chooser and what it leads to.
    { "LMImageListVC", "LMSelectPhotoVC", "media/screens/LMSelectPhotoVC.cpp", "instantiateViewController(\"LMImageListVC\")" },
    { "LMImageWizardVC", "LMSelectPhotoVC", "media/screens/LMSelectPhotoVCRouting.cpp", "selectPhotoScene(\"LMImageWizardVC\")" },
    { "LMVideoTrimVC", "LMSelectPhotoVC", "media/screens/LMSelectPhotoVCRouting.cpp", "selectPhotoScene(\"LMVideoTrimVC\")" },
    { "LMRecentImagesCell", "LMSelectPhotoVC", "media/screens/LMSelectPhotoVC.cpp", "Kind::_recent_image" },
    { "LMRecentImageListVC", "LMRecentImagesCell", "projects/screens/LMRecentItemsRows.cpp", "instantiate<LMRecentImageListVC>(LMRecentImageListVC::kClassName)" },
    { "LMBackgroundCategoryCell", "LMSelectPhotoVC", "media/screens/LMSelectPhotoVC.cpp", "Registry::makeBackgroundCategoryRow(" },
    { "LMBackgroundImagesVC", "LMBackgroundCategoryCell", "services/screens/LMBackgroundCategoryCell.cpp", "instantiate<LMBackgroundImagesVC>(LMBackgroundImagesVC::kClassName)" },
    { "LMCutoutListCell", "LMSelectPhotoVC", "media/screens/LMSelectPhotoVC.cpp", "LM_LIST_CELL_TYPE::_cutout" },
    { "LMCutoutListVC", "LMCutoutListCell", "cutout/screens/LMCutoutListCell.cpp", "instantiate<LMCutoutListVC>(LMCutoutListVC::kClassName)" },
    { "LMNewCutoutToolVC", "LMImageWizardVC", "editor/screens/LMImageWizardVC.cpp", "openCutoutScreen(\"LMNewCutoutToolVC\")" },
    { "LMCutoutShapVC", "LMImageWizardVC", "editor/screens/LMImageWizardVC.cpp", "openCutoutScreen(\"LMCutoutShapVC\")" },
    { "LMCutoutMainVC", "LMNewCutoutToolVC", "cutout/screens/LMNewCutoutToolVC.cpp", "\"LMCutoutMainVC\"" },
    { "LMMemeStyleListVC", "LMSelectPhotoVC", "shell/AppDataOpeners.cpp", "\"MemeLayout\", \"LMMemeStyleListVC\"" },

    // The editor, its tool grid and its panels.
    { "LMEditMainVC", "LMSelectPhotoVC", "shell/AppDataOpeners.cpp", "\"LMEditMainVC\"" },
    { "LMEditSubMenuMainVC", "LMEditMainVC", "editor/screens/LMEditMainVC.cpp", "base::makeRef<LMEditSubMenuMainVC>()" },
    { "LMSaveVC", "LMEditMainVC", "editor/screens/LMEditMainVC.cpp", "LMPhotoEditBaseVC::instantiate<LMSaveVC>()" },
    { "LMFeedbackVC", "LMSaveVC", "editor/screens/LMSaveVC.cpp", "\"LMFeedbackVC\"" },
    { "LMShareAppPopupVC", "LMSaveVC", "editor/screens/LMSaveVC.cpp", "\"LMShareAppPopupVC\"" },
    { "LMRateAppPopupVC", "LMSaveVC", "editor/screens/LMSaveVC.cpp", "\"LMRateAppPopupVC\"" },
    { "LMEditCanvasVC", "LMEditSubMenuMainVC", "editor/screens/LMEditMainVCPanels.cpp", "instantiate<LMEditCanvasVC>(LMEditCanvasVC::kClassName)" },
    { "LMMainColorPicker", "LMEditCanvasVC", "editor/screens/LMEditCanvasVC.cpp", "instantiate<controls::LMMainColorPicker>(\"LMMainColorPicker\")" },
    { "LMNewAddTextVC", "LMEditSubMenuMainVC", "editor/screens/LMEditMainVCText.cpp", "LMPhotoEditBaseVC::instantiate<LMNewAddTextVC>()" },
    { "LMEnterTextVC", "LMNewAddTextVC", "text/LMCanvasText.cpp", "makeFullScreenDialog<LMEnterTextVC>()" },
    { "LMEditTextVC", "LMEditMainVC", "editor/screens/LMEditMainVCText.cpp", "instantiate<LMEditTextVC>(LMEditTextVC::kClassName)" },
    { "LMEditShadowVC", "LMEditTextVC", "text/LMEditTextVCStyle.cpp", "LMEditShadowVC::pushFor(" },
    { "LMFontPickerVC", "LMEditTextVC", "text/LMEditTextVCBasic.cpp", "LMFontPickerVC::openFromPanel(" },
    { "LMMainCustomColorPicker", "LMEditTextVC", "text/TextPanelSupport.cpp", "instantiate<controls::LMMainCustomColorPicker>(" },
    { "LMEditTextBubblesVC", "LMEditMainVC", "editor/screens/LMEditMainVCText.cpp", "instantiate<LMEditTextBubblesVC>(LMEditTextBubblesVC::kClassName)" },
    { "LMEditBubbleTextVC", "LMEditMainVC", "editor/screens/LMEditMainVCText.cpp", "instantiate<LMEditBubbleTextVC>(LMEditBubbleTextVC::kClassName)" },
    { "LMEditTextMainMenuVC", "LMEditSubMenuMainVC", "editor/screens/LMEditSubMenuMainVC.cpp", "pushStoryboardPanel(*main, \"LMEditTextMainMenuVC\")" },
    { "LMEditMemeTextVC", "LMEditMainVC", "text/LMMemeTextPresenters.cpp", "instantiate<LMEditMemeTextVC>(LMEditMemeTextVC::kClassName)" },
    { "LMEnterMemeTextVC", "LMEditMainVC", "text/LMMemeTextPresenters.cpp", "makeFullScreenDialog<LMEnterMemeTextVC>()" },
    { "LMMemeMenuVC", "LMEditSubMenuMainVC", "editor/screens/LMEditSubMenuMainVC.cpp", "pushStoryboardPanel(*main, \"LMMemeMenuVC\")" },
    { "LMLocalStickerVC", "LMMemeMenuVC", "catalogues/screens/LMMemeMenuVC.cpp", "instantiate<LMLocalStickerVC>(LMLocalStickerVC::kClassName)" },
    { "LMImageEditVC", "LMEditMainVC", "editor/screens/LMEditMainVCPanels.cpp", "instantiate<LMImageEditVC>(LMImageEditVC::kClassName)" },
    { "LMGIFObjectEditVC", "LMEditMainVC", "editor/screens/LMEditMainVCPanels.cpp", "instantiate<LMGIFObjectEditVC>(LMGIFObjectEditVC::kClassName)" },
    { "LMObjectUnlockVC", "LMEditMainVC", "editor/screens/LMEditMainVCPanels.cpp", "instantiate<LMObjectUnlockVC>(LMObjectUnlockVC::kClassName)" },
    { "LMEditPaintVC", "LMEditSubMenuMainVC", "editor/screens/PaintBorderPanels.cpp", "pushPanel<LMEditPaintVC>(main)" },
    { "LMBordersSubMenuVC", "LMEditSubMenuMainVC", "editor/screens/PaintBorderPanels.cpp", "pushPanel<LMBordersSubMenuVC>(main)" },
    { "LMBorderDetailsSubmenuVC", "LMBordersSubMenuVC", "editor/screens/LMBordersSubMenuVC.cpp", "instantiate<LMBorderDetailsSubmenuVC>(LMBorderDetailsSubmenuVC::kClassName)" },
    { "LMEditCustomBorderVC", "LMBordersSubMenuVC", "editor/screens/LMBordersSubMenuVC.cpp", "instantiate<LMEditCustomBorderVC>(LMEditCustomBorderVC::kClassName)" },
    { "LMEditCollageVC", "LMEditSubMenuMainVC", "editor/screens/LMEditSubMenuMainVC.cpp", "instantiate<controls::LMToolBaseVC>(\"LMEditCollageVC\")" },
    { "LMEditTouchupVC", "LMEditSubMenuMainVC", "editor/screens/touchup/TouchupPanels.cpp", "instantiate<LMEditTouchupVC>(LMEditTouchupVC::kClassName)" },
    { "LMEditTouchupAutoVC", "LMEditTouchupVC", "editor/screens/touchup/TouchupPanels.cpp", "instantiate<LMEditTouchupAutoVC>(LMEditTouchupAutoVC::kClassName)" },
    { "LMEditTouchupBrushVC", "LMEditTouchupVC", "editor/screens/touchup/TouchupPanels.cpp", "instantiate<LMEditTouchupBrushVC>(LMEditTouchupBrushVC::kClassName)" },

    // Stickers: the catalogue the Stickers tool presents, the packs the Packs tool pushes.
    { "LMGraphicNavigationVC", "LMEditSubMenuMainVC", "editor/screens/LMEditMainVCPanels.cpp", "instantiateViewController(\"LMGraphicNavigationVC\")" },
    { "LMGraphicCategoryListVC", "LMGraphicNavigationVC", "catalogues/screens/LMGraphicNavigationVC.cpp", "instantiateViewController(kCatalogueClassName)" },
    { "LMGraphicListVC", "LMGraphicCategoryListVC", "catalogues/screens/LMGraphicCategoryListVC.cpp", "instantiateViewController(\"LMGraphicListVC\")" },
    { "LMRecentStickersCell", "LMGraphicCategoryListVC", "catalogues/screens/LMGraphicCategoryListVC.cpp", "Kind::_recent_sticker" },
    { "LMRecentStickerListVC", "LMRecentStickersCell", "projects/screens/LMRecentItemsRows.cpp", "instantiate<LMRecentStickerListVC>()" },
    { "LMFeaturedGifListCell", "LMGraphicCategoryListVC", "catalogues/screens/LMGraphicCategoryListVC.cpp", "_featured_gif" },
    { "LMSelectGiphyGifVC", "LMFeaturedGifListCell", "services/screens/LMFeaturedGifListCell.cpp", "instantiate<LMSelectGiphyGifVC>(LMSelectGiphyGifVC::kClassName)" },
    { "LMStickerSubMenuVC", "LMEditSubMenuMainVC", "editor/screens/LMEditSubMenuMainVC.cpp", "pushStoryboardPanel(*main, \"LMStickerSubMenuVC\")" },
    { "LMStickerSearchVC", "LMStickerSubMenuVC", "catalogues/screens/LMStickerSubMenuVC.cpp", "instantiateViewController(kSearchClassName)" },
    { "LMStickerDetailsSubmenuVC", "LMStickerSubMenuVC", "catalogues/screens/LMStickerSubMenuVC.cpp", "instantiate<LMStickerDetailsSubmenuVC>(kDetailsClassName)" },

    // Projects.
    { "LMProjectListVC", "LMProjectsContainerVC", "projects/screens/LMProjectsContainerVC.cpp", "instantiate<LMProjectListVC>()" },
    { "LMFolderListVC", "LMProjectsContainerVC", "projects/screens/LMProjectsContainerVC.cpp", "instantiate<LMFolderListVC>()" },
    { "LMFolderProjectsVC", "LMFolderListVC", "projects/screens/LMFolderListVC.cpp", "instantiate<LMFolderProjectsVC>()" },
    { "LMProjectSelectVC", "LMFolderProjectsVC", "projects/screens/LMFolderProjectsVC.cpp", "instantiate<LMProjectSelectVC>()" },
    { "LMSavePopupVC", "LMProjectListVC", "projects/screens/LMProjectListVC.cpp", "LMPhotoEditBaseVC::instantiate<LMSavePopupVC>()" },
};

// Registered screens the design leaves without a way in.
const std::map<std::string, std::string> kUnreached = {
    { "LMColorPicker", "the older colour picker: present, never created by the app" },
    { "LMEnterColorHexVC", "the hex entry of that older colour picker, its only opener" },
    { "LMSVGColorVC", "no screen opens the SVG recolouring panel: no canvas object receives SVG text to recolour" },
    { "LMTemplatesOldVC", "the earlier template chooser: only a storyboard scene could show it" },
    { "LMSelectGIFVC", "the combined GIF picker: no operation of the app opens it" },
    { "LMCutoutIntroVC", "a cut-out intro scene that no operation of the app opens" },
    { "LMCutoutToolVC", "a cut-out method scene that no operation of the app opens" },
};
// clang-format on

// The source without its // comments, so that a way in that only a comment still names is not counted.
std::string codeOf(const std::string& relativePath)
{
    // The fixtures lie in <source>/tests/fixtures.
    auto source = testing_support::fixturePath("any").parent_path().parent_path().parent_path();
    std::ifstream in(source / relativePath);
    if (!in)
        return {};
    std::string code;
    std::string line;
    while (std::getline(in, line)) {
        auto comment = line.find("//");
        if (comment != std::string::npos && line.find('"') > comment)
            line.erase(comment);
        code += line;
        code += '\n';
    }
    return code;
}

std::string collapseSpaces(const std::string& text)
{
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t') {
            space = true;
            continue;
        }
        if (space && !out.empty())
            out += ' ';
        space = false;
        out += c;
    }
    return out;
}

class ScreenReachabilityTest : public testing::Test {
protected:
    ScreenReachabilityTest()
    {
        ui::Storyboard::removeAll();
        hooks = registerAppScreens();
    }
    ~ScreenReachabilityTest() override { ui::Storyboard::removeAll(); }

    testing_support::TempHome home;
    base::ManualClock clock;
    base::RunLoop loop { clock };
    base::ScopedMainRunLoop scope { loop };
    base::HookRegistrations hooks;
};

TEST_F(ScreenReachabilityTest, EveryScreenHasAWayFromTheHomeOrAReasonItHasNone)
{
    std::map<std::string, const Way*> ways;
    for (auto& way : kWays) {
        EXPECT_TRUE(ways.emplace(way.screen, &way).second) << way.screen << " is listed twice";
        EXPECT_FALSE(kUnreached.contains(way.screen)) << way.screen << " is both reached and unreached";
    }
    std::set<std::string> registered;
    for (auto& [storyboard, identifier] : ui::Storyboard::registeredScenes()) {
        registered.insert(identifier);
        if (!ways.contains(identifier) && !kUnreached.contains(identifier))
            ADD_FAILURE() << storyboard << "/" << identifier << " can be made but nothing leads a person to it";
    }
    for (auto& [screen, reason] : kUnreached)
        EXPECT_TRUE(registered.contains(screen)) << screen << " is no registered screen";

    for (auto& way : kWays) {
        SCOPED_TRACE(way.screen);
        // The opener's code still makes the screen.
        auto code = collapseSpaces(codeOf(way.file));
        EXPECT_FALSE(code.empty()) << way.file << " cannot be read";
        EXPECT_NE(code.find(collapseSpaces(way.call)), std::string::npos)
            << way.file << " no longer opens it with " << way.call;
        // The opener is itself reached, back to the program's start, without going round in a circle.
        std::string path = way.screen;
        std::set<std::string> seen { way.screen };
        const Way* step = &way;
        while (std::string(step->openedBy) != kProgramStart) {
            path = std::string(step->openedBy) + " > " + path;
            auto next = ways.find(step->openedBy);
            if (next == ways.end()) {
                ADD_FAILURE() << "the opener " << step->openedBy << " is not reached: " << path;
                break;
            }
            if (!seen.insert(next->first).second) {
                ADD_FAILURE() << "a circle: " << path;
                break;
            }
            step = next->second;
        }
    }
}

} // namespace

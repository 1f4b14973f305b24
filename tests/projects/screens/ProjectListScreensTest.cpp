/*
 * Drives the project list page through its own controls, with real projects saved on disk beneath
 * it, and checks that screen, database, project folders and recents agree after each action. The
 * projects are mostly added before the page is shown, and the page lists the latest one first, so
 * item 0 is the last project a test added. Actions reach the list by taps, by menu and sheet
 * entries or by direct calls, and the outcome is read back from the list's records, the store and
 * the log. Where a change arrives through the run loop or a screen transition, settle() has to run
 * before the result is read. The popup and opening tests show the list alone; the others show it
 * inside its container.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "editor/LMProgressHUD.h"
#include "platform/base/UserDefaults.h"
#include "platform/cloud/Credentials.h"
#include "platform/gfx/Image.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/window/ColorCatalog.h"
#include "platform/ui/window/TextInput.h"
#include "projects/screens/LMFolderListVC.h"
#include "projects/screens/LMProjectCell.h"
#include "projects/screens/LMProjectListVC.h"
#include "projects/screens/LMProjectsContainerVC.h"
#include "projects/screens/LMSavePopupVC.h"
#include "projects/screens/ProjectScreenSupport.h"
#include "projects/store/LMLocalProject.h"
#include "projects/store/LMProjectFolderManager.h"
#include "projects/store/LMProjectManager.h"
#include "projects/store/LMProjectNotifications.h"
#include "projects/store/LMRecentManager.h"
#include "projects/store/LMRecentProject.h"
#include "services/WebServiceEnvironment.h"
#include "tests/projects/screens/ProjectScreensTest.h"
#include "tests/support/ViewById.h"

namespace projects_test {
namespace {

    using testing_support::viewById;

    // Adds what the list tests share on top of the base fixture: a shown container, a store put
    // back to its first-launch state, and the recent ids in a form that can be compared with a
    // plain vector.
    class ProjectListScreenTest : public ProjectScreensTest {
    protected:
        // Callers use mProjectsVC and mFoldersVC as soon as this returns, so both child screens
        // must exist once show() is done. The returned reference has to be held for as long as a
        // test uses the list, since tests take plain references into it.
        Ref<LMProjectsContainerVC> showContainer()
        {
            auto container = LMProjectsBaseVC::instantiate<LMProjectsContainerVC>();
            show(container, true);
            return container;
        }
        // The home as a first launch finds it: no project database, no import done.
        void forgetDatabase()
        {
            // The database is reopened before its files are removed, and the import flag is
            // cleared after that. The -wal and -shm files are SQLite's companions to the main file
            // and go with it, so that no old pages are left beside a new database. Removing a file
            // that does not exist is no error, so this also works when one of the three is absent.
            reopenFolderDatabase();
            for (const char* suffix : { "", "-wal", "-shm" })
                std::filesystem::remove(documents() / (std::string(LMProjectFolderManager::kDatabaseFile) + suffix));
            base::UserDefaults::standard()->removeObject(LMProjectFolderManager::kImportedProjects);
        }
        // Keeps the order the recent manager returns, so a comparison with the result checks both
        // which projects are recent and how they are ordered.
        std::vector<std::string> recentIds()
        {
            std::vector<std::string> ids;
            for (auto& record : LMRecentManager::shared().getRecentProjects(std::nullopt))
                ids.push_back(record->projectId);
            return ids;
        }
    };

    TEST_F(ProjectListScreenTest, ListsNewestFirstWithTwoOrFourColumnsAndThumbnailProportions)
    {
        auto square = addProject(108, 108, 0.1);
        auto tall = addProject(108, 192, 0.6);
        // The same two projects are shown once for each device kind. setPad comes before the
        // container is made, so that the page is built and laid out for that kind from the start.
        for (bool pad : { false, true }) {
            SCOPED_TRACE(pad ? "pad" : "phone");
            setPad(pad);
            auto container = showContainer();
            auto& list = *container->mProjectsVC;
            EXPECT_EQ(projectIds(list.projectList), (std::vector<std::string> { tall, square }));
            auto grid = list.projectsCollectionView.lock();
            auto first = grid->layoutAttributesForItem({ 0, 0 });
            auto second = grid->layoutAttributesForItem({ 0, 1 });
            ASSERT_TRUE(first && second);
            // The width left for columns is the grid's width less 20 for the sides and 10 for each
            // gap, with three gaps between four columns and one between two. A phone grid 400 wide
            // gives (400 - 20 - 10) / 2 = 185; a pad grid 850 wide gives (850 - 20 - 30) / 4 =
            // 200. Height follows the design's shape: at 185 wide the 108 by 192 project is about
            // 329 high and the square one 185.
            double columnWidth = (grid->bounds().width() - 20 - 10 * (pad ? 3 : 1)) / (pad ? 4 : 2);
            EXPECT_NEAR(first->frame.width(), columnWidth, 0.5);
            EXPECT_NEAR(first->frame.height(), columnWidth * 192 / 108, 0.5);
            EXPECT_NEAR(second->frame.height(), columnWidth, 0.5);
        }
    }

    // Walks the whole select mode: enter, mark, unmark, cancel the alert, then confirm it. The
    // order matters, as each stage starts from the marks the one before it left.
    TEST_F(ProjectListScreenTest, SelectModeCountsMarksAndDeletesAfterOneConfirmation)
    {
        auto a = addProject(60, 60, 0.1);
        auto b = addProject(60, 80, 0.3);
        auto c = addProject(80, 60, 0.5);
        auto container = showContainer();
        auto& list = *container->mProjectsVC;
        auto grid = list.projectsCollectionView.lock();
        auto label = container->bars.count.lock();
        auto remove = container->bars.remove.lock();

        tapView(viewById<ui::Button>(*container, "btnProjectsSelect"));
        EXPECT_TRUE(list.isSelectMode);
        EXPECT_TRUE(container->bars.main.lock()->isHidden());
        EXPECT_FALSE(container->bars.select.lock()->isHidden());
        // With no marks the label is a prompt and not a count of zero, and the delete button is
        // both disabled and dimmed. The same prompt must come back when the last mark is taken off
        // again.
        EXPECT_EQ(label->text(), "Select projects");
        EXPECT_FALSE(remove->isEnabled());
        EXPECT_DOUBLE_EQ(remove->alpha(), 0.6);

        tapItem(*grid, 0);
        EXPECT_EQ(label->text(), "1 projects selected");
        EXPECT_TRUE(remove->isEnabled());
        EXPECT_DOUBLE_EQ(remove->alpha(), 1.0);
        auto* cell = dynamic_cast<LMProjectCell*>(grid->cellForItem({ 0, 0 }));
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->isChecked);
        EXPECT_FALSE(viewById<ui::ImageView>(*cell, "igvCheckmark").isHidden());
        EXPECT_FALSE(viewById<ui::View>(*cell, "viewSelectOverlay").isHidden());
        // The more button gives way to the check mark in select mode, so a tap on a card can only
        // mean marking it.
        EXPECT_TRUE(cell->btnMore.lock()->isHidden());
        tapItem(*grid, 0);
        EXPECT_EQ(label->text(), "Select projects");
        // The list runs c, b, a, so items 0 and 2 mark c and a and leave b between them. A delete
        // that worked by position without allowing for the rows already removed would take the
        // wrong project here.
        tapItem(*grid, 0);
        tapItem(*grid, 2);
        EXPECT_EQ(label->text(), "2 projects selected");

        // Cancel in the alert keeps everything, select mode included.
        tapView(*remove);
        ASSERT_NE(presentedAlert(), nullptr);
        EXPECT_EQ(presentedAlert()->alertTitle(), "Delete 2 projects? This can't be undo.");
        EXPECT_EQ(alertActionTitles(), (std::vector<std::string> { "Cancel", "Delete" }));
        ASSERT_TRUE(chooseAlertAction("Cancel"));
        EXPECT_TRUE(list.isSelectMode);
        EXPECT_EQ(list.selectedProjects().size(), 2u);

        // Earlier steps may have posted notifications too. Clearing them here makes the later
        // count of two cover this delete alone, one refresh of the recents for each project
        // removed.
        m_notifications.clear();
        tapView(*remove);
        ASSERT_TRUE(chooseAlertAction("Delete"));
        EXPECT_EQ(projectIds(list.projectList), (std::vector<std::string> { b }));
        // The list on screen, the database rows, the folders on disk and the recents are separate
        // records of the same projects, so each is checked. Leaving select mode is part of a
        // confirmed delete, while a cancelled one stays in it.
        EXPECT_EQ(projectIds(database().getAllProjects()), (std::vector<std::string> { b }));
        EXPECT_FALSE(std::filesystem::exists(projectsFolder() / a));
        EXPECT_FALSE(std::filesystem::exists(projectsFolder() / c));
        EXPECT_EQ(recentIds(), (std::vector<std::string> { b }));
        EXPECT_EQ(m_notifications.count(refreshRecentProjectsNotification), 2u);
        EXPECT_FALSE(list.isSelectMode);
        EXPECT_FALSE(container->bars.main.lock()->isHidden());
        EXPECT_TRUE(container->bars.select.lock()->isHidden());
    }

    TEST_F(ProjectListScreenTest, CancelAndRefreshDropMarks)
    {
        addProject(60, 60, 0.1);
        addProject(60, 60, 0.2);
        auto container = showContainer();
        auto& list = *container->mProjectsVC;
        auto grid = list.projectsCollectionView.lock();
        container->enterSelectMode();
        // The mark goes on item 1 while the save that follows is of item 0. The mark is therefore
        // lost even though its own project was not the one saved.
        tapItem(*grid, 1);
        // A refresh replaces the records: no marks, select mode kept.
        LMProjectFolderManager::shared().saveProject(list.projectList[0]->projectId, { 60, 60 }, false, true);
        settle();
        EXPECT_TRUE(list.isSelectMode);
        EXPECT_TRUE(list.selectedProjects().empty());
        tapItem(*grid, 0);
        tapView(*host->findView("#btnProjectsCancel"));
        EXPECT_FALSE(list.isSelectMode);
        EXPECT_TRUE(list.selectedProjects().empty());
        EXPECT_FALSE(container->bars.main.lock()->isHidden());
        // Cells carry a checked state of their own besides the marks on the list, so an empty
        // selection does not prove that the cards on show were cleared as well.
        for (auto* cell : grid->visibleCells())
            EXPECT_FALSE(static_cast<LMProjectCell*>(cell)->isChecked);
    }

    TEST_F(ProjectListScreenTest, SegmentsBackAndScrollToTop)
    {
        // Twelve tall cards make the content long enough for the scroll to an offset of 400
        // further down to mean something. The hues run from 0 to 0.77, so each card has its own
        // colour.
        for (int i = 0; i < 12; ++i)
            addProject(60, 90, 0.07 * i);
        auto container = showContainer();
        auto* projects = &viewById<ui::View>(*container, "viewProjectsContainer");
        auto* folders = &viewById<ui::View>(*container, "viewFoldersContainer");
        auto* segment = &viewById<ui::SegmentedControl>(*container, "segmentControl");
        segment->setSelectedSegmentIndex(1);
        // Setting the index in code is followed by sending ValueChanged by hand, which is what a
        // user's tap would deliver to the container. Select belongs to the projects page alone, so
        // its button hides along with that page.
        segment->sendActions(ui::ControlEvent::ValueChanged);
        EXPECT_TRUE(projects->isHidden());
        EXPECT_TRUE(viewById<ui::Button>(*container, "btnProjectsSelect").isHidden());
        EXPECT_FALSE(folders->isHidden());
        segment->setSelectedSegmentIndex(0);
        segment->sendActions(ui::ControlEvent::ValueChanged);
        EXPECT_FALSE(projects->isHidden());
        EXPECT_FALSE(viewById<ui::Button>(*container, "btnProjectsSelect").isHidden());

        auto grid = container->mProjectsVC->projectsCollectionView.lock();
        grid->setContentOffset({ 0, 400 });
        container->scrollProjectsToTop();
        // Top means the top edge of the first card, not offset zero, so any space the layout
        // leaves above that card is scrolled past.
        EXPECT_NEAR(grid->contentOffset().y, grid->layoutAttributesForItem({ 0, 0 })->frame.minY(), 0.5);

        tapView(*host->findView("#btnBack"));
        // Comparing the whole vector shows that Back selected tab 0 and did so exactly once.
        EXPECT_EQ(start->selectedTabs, (std::vector<int> { 0 }));
    }

    TEST_F(ProjectListScreenTest, ProjectsAndFoldersTakeTheNamedColoursOfTheAppearance)
    {
        auto container = showContainer();
        auto* folders = &viewById<ui::CollectionView>(*container->mFoldersVC, "foldersCollectionView");
        // The folder grid is laid out explicitly because its cell is asked for straight away. This
        // test adds no folder, so the tile at item 0 must be one the page shows without any being
        // made.
        folders->layoutIfNeeded();
        auto* tile = dynamic_cast<LMFolderCell*>(folders->cellForItem({ 0, 0 }));
        ASSERT_TRUE(tile);
        auto named = [](const char* name) { return *ui::ColorCatalog::shared().color(name); };
        auto* back = dynamic_cast<ui::Button*>(host->findView("#btnBack"));
        ASSERT_TRUE(back);
        for (auto style : { ui::InterfaceStyle::Light, ui::InterfaceStyle::Dark }) {
            SCOPED_TRACE(style == ui::InterfaceStyle::Dark ? "dark" : "light");
            window->setOverrideUserInterfaceStyle(style);
            EXPECT_EQ(
                container->view().backgroundColor()->toString(), named("mainBackground").resolved(style).toString());
            struct Text {
                const char* name;
                ui::DynamicColor color;
            };
            // The colours are read again on each pass, after the style was set, and then resolved
            // for that style. A view that fixed its colour at creation would match in one
            // appearance and fail in the other. An icon without a tint falls back to a default
            // colour, so it is compared like the rest.
            const Text texts[] = {
                { "selection count", container->bars.count.lock()->textColor() },
                { "folder title", viewById<ui::Label>(*tile, "lblTitle").textColor() },
                { "folder symbol", viewById<ui::ImageView>(*tile, "igvIcon").tintColor().value_or(ui::DynamicColor()) },
                { "back symbol", back->imageView().tintColor().value_or(ui::DynamicColor()) },
            };
            for (const auto& text : texts) {
                SCOPED_TRACE(text.name);
                EXPECT_EQ(text.color.resolved(style).toString(), named("app_white").resolved(style).toString());
            }
        }
        window->setOverrideUserInterfaceStyle(ui::InterfaceStyle::Unspecified);
    }

    TEST_F(ProjectListScreenTest, CopyGoesFirstAsNonFavouriteWithItsOwnRow)
    {
        auto source = addProject(60, 90, 0.2, true);
        auto container = showContainer();
        auto& list = *container->mProjectsVC;
        ASSERT_EQ(list.projectList.size(), 1u);
        // This menu is built once, before any copy exists, and its Duplicate entry is used later,
        // after the sheet has already made a copy. The entry must still copy the source it was
        // built for, whatever item 0 has become by then.
        auto menu = list.projectMenu(list.projectList[0]);
        std::vector<std::string> titles;
        for (auto& action : menu.actions)
            titles.push_back(action.title + "|" + action.imageName + (action.destructive ? "|destructive" : ""));
        EXPECT_EQ(titles,
            (std::vector<std::string> { "Open|arrow.right.circle", "Duplicate|plus.square.on.square",
                "Unfavorite|heart.slash", "Delete|trash|destructive" }));

        // "Make a Copy" in the sheet and "Duplicate" in the menu do the same.
        auto grid = list.projectsCollectionView.lock();
        auto* cell = dynamic_cast<LMProjectCell*>(grid->cellForItem({ 0, 0 }));
        ASSERT_NE(cell, nullptr);
        cell->onMore();
        settle();
        EXPECT_EQ(alertActionTitles(),
            (std::vector<std::string> { "Open", "Make a Copy", "Unfavorite", "Delete", "Cancel" }));
        ASSERT_TRUE(chooseAlertAction("Make a Copy"));
        menu.actions[1].perform();
        settle();
        // Two copies and the source make three. Both copies stand before the source, which has
        // moved from index 0 to 2 and is still a favourite, so copying changes neither its mark
        // nor its row.
        ASSERT_EQ(list.projectList.size(), 3u);
        EXPECT_EQ(list.projectList[2]->projectId, source);
        EXPECT_TRUE(list.projectList[2]->isFavorite);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NE(list.projectList[i]->projectId, source);
            EXPECT_FALSE(list.projectList[i]->isFavorite);
        }
        EXPECT_EQ(database().getAllProjects().size(), 3u);
    }

    TEST_F(ProjectListScreenTest, CopyWithoutThumbnailChangesNothingShown)
    {
        auto source = addProject(60, 90, 0.2);
        // The thumbnail is removed before the page is shown. A copy that cannot be completed must
        // add neither a list entry nor a database row; the projects folder itself is not looked at
        // here.
        std::filesystem::remove(projectsFolder() / source / "thumbnail.png");
        auto container = showContainer();
        auto& list = *container->mProjectsVC;
        list.duplicateProject(list.projectList[0]);
        EXPECT_EQ(projectIds(list.projectList), (std::vector<std::string> { source }));
        EXPECT_EQ(database().getAllProjects().size(), 1u);
    }

    TEST_F(ProjectListScreenTest, FavouriteTogglesBadgeAndEntryTitles)
    {
        addProject(60, 90, 0.2);
        auto container = showContainer();
        auto& list = *container->mProjectsVC;
        auto grid = list.projectsCollectionView.lock();
        // This one cell is checked after both toggles with no settle() between, so the badge has
        // to change at once on the card already on show. The menu, by contrast, is built anew each
        // time, because its title and symbol depend on the record's state at that moment.
        auto* cell = dynamic_cast<LMProjectCell*>(grid->cellForItem({ 0, 0 }));
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(viewById<ui::ImageView>(*cell, "igvFavorite").isHidden());
        list.projectMenu(list.projectList[0]).actions[2].perform();
        EXPECT_TRUE(list.projectList[0]->isFavorite);
        EXPECT_FALSE(viewById<ui::ImageView>(*cell, "igvFavorite").isHidden());
        EXPECT_EQ(list.projectMenu(list.projectList[0]).actions[2].title, "Unfavorite");
        EXPECT_EQ(list.projectMenu(list.projectList[0]).actions[2].imageName, "heart.slash");
        list.toggleFavorite(list.projectList[0]);
        EXPECT_TRUE(viewById<ui::ImageView>(*cell, "igvFavorite").isHidden());
        EXPECT_EQ(list.projectMenu(list.projectList[0]).actions[2].title, "Favorite");
        EXPECT_TRUE(database().getFavoriteProjects().empty());
    }

    // The more button sits inside its card whatever the card's shape, and a white design (a blank canvas) on
    // the white page still shows where its card ends and where its more button is.
    TEST_F(ProjectListScreenTest, MoreButtonSitsVisiblyInsideItsCard)
    {
        struct Case {
            const char* name;
            int width;
            int height;
            double hue;
        };
        // A hue of -1 asks for a white design. The strip is the hard case for fitting a button: at
        // its own proportions a card 180 wide would be only 180 * 20 / 600 = 6 high.
        const Case cases[] = {
            { "white square", 120, 120, -1 },
            { "white landscape", 192, 108, -1 },
            { "tall", 108, 192, 0.3 },
            { "thin strip", 600, 20, 0.6 },
        };
        std::vector<std::string> ids;
        for (const auto& c : cases)
            ids.push_back(addProject(c.width, c.height, c.hue));
        auto container = showContainer();
        auto& list = *container->mProjectsVC;
        auto grid = list.projectsCollectionView.lock();
        settle();
        auto shot = host->snapshot();
        ASSERT_TRUE(shot);
        for (size_t index = 0; index < std::size(cases); ++index) {
            // The list runs opposite to the order in which the cases were added, so item 0 is the
            // thin strip. Looking the case up by project id keeps the loop right whatever order
            // the page uses.
            auto found = std::find(ids.begin(), ids.end(), list.projectList.at(index)->projectId);
            ASSERT_NE(found, ids.end());
            const auto& shown = cases[size_t(found - ids.begin())];
            SCOPED_TRACE(shown.name);
            auto* cell = dynamic_cast<LMProjectCell*>(grid->cellForItem({ 0, index }));
            ASSERT_NE(cell, nullptr);
            auto more = cell->btnMore.lock();
            auto button = more->convertRectToView(more->bounds(), cell);
            auto bounds = cell->bounds();
            EXPECT_GE(button.minX(), bounds.minX());
            EXPECT_GE(button.minY(), bounds.minY());
            EXPECT_LE(button.maxX(), bounds.maxX());
            EXPECT_LE(button.maxY(), bounds.maxY());
            // A button that was never laid out could have no size and still pass the four edge
            // checks, so its width is checked as well.
            EXPECT_GT(button.width(), 0);
            // Coloured designs stand out from the page by themselves, so only the white ones go on
            // to the pixel checks.
            if (shown.hue >= 0)
                continue;
            // Across the card's left edge, at mid-height: something darker than the white on either side.
            auto card = cell->convertRectToView(bounds, nullptr);
            double middle = card.minY() + card.height() / 2;
            // One reading is taken 4 to 2 points outside the card and the other within 1 point of
            // its edge. The edge must be more than 30 darker: if the page reads 250, the edge has
            // to read below 220. Measuring against the page keeps the check free of any fixed
            // border colour.
            int page = darkestOnLine(*shot, { card.minX() - 4, middle }, { card.minX() - 2, middle });
            int edge = darkestOnLine(*shot, { card.minX() - 1, middle }, { card.minX() + 1, middle });
            EXPECT_LT(edge, page - 30) << "the card's edge is not seen";
            // Across the top of the button's disc, above its dots.
            auto disc = more->convertRectToView(more->bounds(), nullptr);
            double centre = disc.minX() + disc.width() / 2;
            // The same comparison for the button, taken at its horizontal centre: first the design
            // 4 to 2 points above the disc, then the disc's top rim. The second line stops 1.5
            // points inside, since the dots further down would be dark enough to pass without any
            // rim.
            int thumb = darkestOnLine(*shot, { centre, disc.minY() - 4 }, { centre, disc.minY() - 2 });
            int rim = darkestOnLine(*shot, { centre, disc.minY() - 1 }, { centre, disc.minY() + 1.5 });
            EXPECT_LT(rim, thumb - 30) << "the more button's disc is not seen";
        }
        screenshot("more-button-cards");
    }

    TEST_F(ProjectListScreenTest, DeleteFromMenuRemovesAtOnceAndAMultiItemPressHasNoMenu)
    {
        auto keep = addProject(60, 90, 0.2);
        auto gone = addProject(60, 90, 0.4);
        auto container = showContainer();
        auto& list = *container->mProjectsVC;
        auto grid = list.projectsCollectionView.lock();
        // Item 0 is the newer project, the one to be deleted. A press that covers two items gets
        // no menu at all, while one item gets the full menu, with Delete at index 3. Unlike
        // deleting in select mode, this entry asks nothing first.
        EXPECT_FALSE(list.collectionViewContextMenuForItems(*grid, { { 0, 0 }, { 0, 1 } }, {}).has_value());
        auto menu = list.collectionViewContextMenuForItems(*grid, { { 0, 0 } }, {});
        ASSERT_TRUE(menu.has_value());
        menu->actions[3].perform();
        EXPECT_EQ(presentedAlert(), nullptr);
        EXPECT_EQ(projectIds(list.projectList), (std::vector<std::string> { keep }));
        EXPECT_FALSE(std::filesystem::exists(projectsFolder() / gone));
        EXPECT_EQ(recentIds(), (std::vector<std::string> { keep }));
    }

    // A first launch has no project to list: the page makes no database (nor syncs one) until a save does.
    TEST_F(ProjectListScreenTest, AFirstLaunchMakesNoDatabaseUntilTheFirstSave)
    {
        forgetDatabase();
        // In this test the name is a path and hides the fixture's database() function.
        auto database = documents() / LMProjectFolderManager::kDatabaseFile;
        auto container = showContainer();
        settle();
        // The check comes after settle(), so work that the page puts off until later would be
        // caught too. Both lists must cope with there being no database and simply stay empty.
        EXPECT_FALSE(std::filesystem::exists(database));
        EXPECT_TRUE(container->mProjectsVC->projectList.empty());
        EXPECT_TRUE(container->mFoldersVC->folderList.empty());

        auto id = saveEditorProject("", 1);
        settle();
        EXPECT_TRUE(std::filesystem::exists(database));
        EXPECT_EQ(projectIds(container->mProjectsVC->projectList), (std::vector<std::string> { id }));
    }

    // A project folder an older version left without a row is still imported as the page first lists.
    TEST_F(ProjectListScreenTest, AFolderWithoutTheDatabaseIsImportedWhenThePageOpens)
    {
        forgetDatabase();
        auto& store = LMProjectManager::shared();
        const std::string id = "1600000000000";
        // The folder and its files are written through the project manager alone, which leaves no
        // database row. This has to happen before the page opens, as the import runs when the list
        // is first filled and depends on the import flag cleared above.
        store.createProjectFolder(id);
        store.saveProject(id, { { "id", id } }, makeImage(30, 20));
        auto container = showContainer();
        settle();
        EXPECT_EQ(projectIds(container->mProjectsVC->projectList), (std::vector<std::string> { id }));
    }

    TEST_F(ProjectListScreenTest, FolderThatCannotBeRemovedIsLoggedAndLeftForReconciliation)
    {
        auto id = addProject(60, 90, 0.2);
        // The flag has to be set at this point, or finding it cleared at the end would prove
        // nothing. Clearing it is how a failed removal asks for the folders to be compared with
        // the database again.
        ASSERT_TRUE(base::UserDefaults::standard()->boolValue(LMProjectFolderManager::kImportedProjects));
        // A project folder that is a link is refused by the folder store, so its removal fails.
        auto real = m_home.path() / "elsewhere";
        // The folder is moved away first because the link needs its name. Deleting still drops the
        // list entry and the row, but the files behind the link must survive, which the check on
        // the real folder shows.
        std::filesystem::rename(projectsFolder() / id, real);
        std::filesystem::create_directory_symlink(real, projectsFolder() / id);
        auto container = showContainer();
        auto& list = *container->mProjectsVC;
        list.deleteProject(list.projectList[0], true);
        EXPECT_TRUE(list.projectList.empty());
        EXPECT_TRUE(database().getAllProjects().empty());
        EXPECT_NE(log().find("Project folder " + id + " could not be removed"), std::string::npos) << log();
        EXPECT_TRUE(std::filesystem::exists(real / "project.lumetto"));
        EXPECT_FALSE(base::UserDefaults::standard()->boolValue(LMProjectFolderManager::kImportedProjects));
    }

    TEST_F(ProjectListScreenTest, UploadEntryNeedsLegacyTokenAndWebProject)
    {
        // The environment holds a plain pointer to these credentials. They are declared first, so
        // they are destroyed last and outlive the installed environment.
        cloud::Credentials credentials(m_home.path() / "test-credentials.json");
        services::WebServiceEnvironment environment;
        environment.credentials = &credentials;
        auto installedEnvironment = services::WebServiceEnvironment::install(environment);
        auto withWeb = addProject(60, 90, 0.2);
        auto withoutWeb = addProject(60, 90, 0.4);
        LMProjectManager::shared().saveWebProject(withWeb, base::Json { { "id", withWeb } });
        auto container = showContainer();
        auto& list = *container->mProjectsVC;
        auto grid = list.projectsCollectionView.lock();
        // Finds the card by project id, opens its sheet and reads the titles before cancelling.
        // The cancel matters, as a sheet left open would still be there for the next case.
        auto sheetFor = [&](const std::string& id) {
            for (size_t i = 0; i < list.projectList.size(); ++i) {
                if (list.projectList[i]->projectId != id)
                    continue;
                static_cast<LMProjectCell*>(grid->cellForItem({ 0, i }))->onMore();
                settle();
            }
            auto titles = alertActionTitles();
            chooseAlertAction("Cancel");
            return titles;
        };
        struct Case {
            std::optional<std::string> token;
            std::string project;
            bool offered;
        };
        // The upload needs both a token that is not empty and a saved web project. Three of the
        // cases each fail one of these conditions, and an empty token counts the same as none.
        for (auto& c : std::vector<Case> { { std::nullopt, withWeb, false }, { "", withWeb, false },
                 { "legacy", withWeb, true }, { "legacy", withoutWeb, false } }) {
            if (c.token)
                ASSERT_TRUE(credentials.setToken("userAccessToken", *c.token).hasValue());
            else
                (void)credentials.removeToken("userAccessToken");
            auto titles = sheetFor(c.project);
            SCOPED_TRACE(c.token.value_or("<none>") + " " + c.project);
            // Without the upload the sheet has five entries, Cancel included. With it there are
            // six, and the upload takes index 3, just ahead of Delete. Only the start and the last
            // eight characters of its title are compared.
            EXPECT_EQ(titles.size(), c.offered ? 6u : 5u);
            if (c.offered) {
                EXPECT_EQ(titles[3].rfind("Upload to ", 0), 0u);
                EXPECT_EQ(titles[3].substr(titles[3].size() - 8), " Web App");
            }
        }

        // The upload reports only to the console and takes the HUD down again.
        (void)credentials.removeToken("userAccessToken");
        LMProgressHUD::resetCountsForTesting();
        // The HUD must be up as soon as the call returns, and the loop then runs the rest of the
        // upload. With no token the log reports false, and no alert tells the user.
        list.uploadProject(list.projectList[0]);
        EXPECT_TRUE(LMProgressHUD::isShowing());
        m_loop.runUntilIdle();
        EXPECT_FALSE(LMProgressHUD::isShowing());
        EXPECT_NE(log().find("Uploading local project To Web: false"), std::string::npos) << log();
        EXPECT_EQ(presentedAlert(), nullptr);
    }

    TEST_F(ProjectListScreenTest, AutoSavedPopupShowsOnceOnTheSecondAppearanceWithAProject)
    {
        addProject(60, 90, 0.2);
        auto list = LMProjectsBaseVC::instantiate<LMProjectListVC>();
        show(list);
        EXPECT_TRUE(list->isFirstAppeared);
        EXPECT_EQ(navigation->presentedViewController(), nullptr);
        // Pushing another screen and popping it makes the list appear a second time, and that
        // return is what brings up the popup. The first appearance only sets isFirstAppeared.
        auto other = base::makeRef<ui::ViewController>();
        navigation->pushViewController(other, false);
        settle();
        navigation->popViewController(false);
        settle();
        auto* popup = dynamic_cast<LMSavePopupVC*>(navigation->presentedViewController());
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->modalPresentationStyle(), ui::ModalPresentationStyle::OverFullScreen);
        EXPECT_TRUE(base::UserDefaults::standard()->boolValue(LMSavePopupVC::kShowedKey));
        popup->onClose();
        settle();
        EXPECT_EQ(navigation->presentedViewController(), nullptr);
        // This is the third appearance. The stored flag was set when the popup was shown, so
        // nothing is presented now.
        navigation->pushViewController(base::makeRef<ui::ViewController>(), false);
        settle();
        navigation->popViewController(false);
        settle();
        EXPECT_EQ(navigation->presentedViewController(), nullptr);
    }

    // The popup is a screen of its own over the list: Escape closes it, and so does Return, "Got it" being all
    // it offers.
    TEST_F(ProjectListScreenTest, AutoSavedPopupClosesOnEscapeAndReturn)
    {
        addProject(60, 90, 0.2);
        auto list = LMProjectsBaseVC::instantiate<LMProjectListVC>();
        show(list);
        for (ui::Key key : { ui::Key::Escape, ui::Key::Return }) {
            SCOPED_TRACE(key == ui::Key::Escape ? "Escape" : "Return");
            // Each pass shows the popup once and so sets the flag. Without removing it here, the
            // Return pass would find no popup to close.
            base::UserDefaults::standard()->removeObject(LMSavePopupVC::kShowedKey);
            navigation->pushViewController(base::makeRef<ui::ViewController>(), false);
            settle();
            navigation->popViewController(false);
            settle();
            ASSERT_NE(dynamic_cast<LMSavePopupVC*>(navigation->presentedViewController()), nullptr);
            EXPECT_TRUE(window->sendKeyEvent(key));
            settle();
            EXPECT_EQ(navigation->presentedViewController(), nullptr);
        }
    }

    TEST_F(ProjectListScreenTest, AnEmptyListNeverShowsThePopup)
    {
        auto list = LMProjectsBaseVC::instantiate<LMProjectListVC>();
        show(list);
        navigation->pushViewController(base::makeRef<ui::ViewController>(), false);
        settle();
        navigation->popViewController(false);
        settle();
        EXPECT_EQ(navigation->presentedViewController(), nullptr);
        // The flag must stay unset as well. If an empty list used it up, the popup would be lost
        // for the time when there is a project to tell the user about.
        EXPECT_FALSE(base::UserDefaults::standard()->boolValue(LMSavePopupVC::kShowedKey));
    }

    TEST_F(ProjectListScreenTest, OpeningNeedsTheStartScreensNavigation)
    {
        addProject(60, 90, 0.2);
        auto list = LMProjectsBaseVC::instantiate<LMProjectListVC>();
        show(list);
        list->openProject(list->projectList[0]);
        EXPECT_NE(log().find("Open Local Project: "), std::string::npos);
        // The first open has already written the message, so the log is cleared before the second
        // attempt. With parentVC reset, the same call on the same project must stop before it logs
        // anything.
        m_log.clear();
        list->parentVC.reset();
        list->openProject(list->projectList[0]);
        EXPECT_EQ(log().find("Open Local Project: "), std::string::npos);
    }

} // namespace
} // namespace projects_test

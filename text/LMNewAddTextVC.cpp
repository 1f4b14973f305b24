/*
 * Lets the user add text to the canvas, from a full menu of presets, styles and downloaded
 * templates or from a small two-button panel. Neither touches the canvas directly: both call the
 * actions installed in addTextCanvasActions, and do nothing to the canvas when none are installed.
 * In the full menu the grid joins two sources, built-in styles first and server templates after
 * them, so counting, drawing and tapping must all split the index at the size of mTextStyleList. A
 * choice there first pops the menu and then calls the action; a template is fetched before that
 * happens.
 */
#include "text/LMNewAddTextVC.h"

#include <cmath>

#include "controls/ScreenBuilders.h"
#include "editor/StoryboardScenes.h"
#include "platform/base/Log.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/kit/ProgressHud.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/Screen.h"
#include "services/LMAPIHelper.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/JsonDocumentFetch.h"
#include "text/LMCanvasText.h"
#include "text/LMEnterTextVC.h"
#include "text/TextImages.h"

namespace {

// The grid's cell: one image view, tag 100, filling it.
class TemplateCell : public ui::CollectionViewCell {
public:
    TemplateCell()
    {
        auto image = ui::ImageView::create(contentView().bounds());
        image->setTag(100);
        image->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
        image->setContentMode(ui::ContentMode::ScaleAspectFit);
        contentView().addSubview(image);
    }
    // The token of this cell's latest thumbnail request, cleared or replaced each time the cell is
    // configured.
    Ref<kit::ImageLoadToken> load;
};

} // namespace

// One slot shared by both menus. Its value can be null while nothing is installed, so users check
// it before calling.
base::Installed<std::shared_ptr<LMAddTextCanvasActions>>& addTextCanvasActions()
{
    static base::Installed<std::shared_ptr<LMAddTextCanvasActions>> actions;
    return actions;
}

void LMNewAddTextVC::registerScene()
{
    LMPhotoEditBaseVC::registerScene<LMNewAddTextVC>();
}

LMNewAddTextVC::LMNewAddTextVC()
    : mTextStyleList { "text_menu_meme", "text_menu_bubble", "text_menu_keepcalm" }
{
}

// The grid holds this object as a plain pointer for both roles, so both are cleared before the
// object goes. The grid is null if the view was not loaded.
LMNewAddTextVC::~LMNewAddTextVC()
{
    if (mCollectionView) {
        mCollectionView->setDataSource(nullptr);
        mCollectionView->setDelegate(nullptr);
    }
}

// Divides what the 10-point margins and gaps leave and rounds down, so that the row still fits. A
// phone 390 wide gives (390 - 20 - 10) / 2 = 180; a pad 768 wide gives (768 - 20 - 30) / 4 =
// 179.5, cut to 179.
double LMNewAddTextVC::itemSide(bool isPhone, double shorterScreenSide)
{
    double columns = isPhone ? 2 : 4;
    return std::floor((shorterScreenSide - 20 - 10 * (columns - 1)) / columns);
}

void LMNewAddTextVC::loadView()
{
    auto screen = ui::Screen::main().bounds();
    auto root = ui::View::create(screen);
    root->setBackgroundColor(gfx::Color(0.11, 0.11, 0.12));
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    setView(root);
    double width = screen.width();
    auto button = [&](const char* identifier, const char* title, gfx::Rect frame, std::function<void()> action) {
        return controls::addButton(*root, title, identifier, frame, std::move(action));
    };
    // A menu over the editing screen: Escape leaves it as Back does.
    // The window has no status bar above the screen: Back keeps to the top as on the app's other screens.
    setEscapeButton(button("btnBack", "Back", { 8, 8, 60, 36 }, [this] { clickOnBack(); }));
    auto heading = button("btnAddHeading", "Add a heading", { 20, 58, width - 40, 56 }, [this] { onAddHeading(); });
    heading->titleLabel().setFont(text::Font::boldSystemFont(28));
    auto subheading
        = button("btnAddSubheading", "Add a subheading", { 20, 118, width - 40, 44 }, [this] { onAddSubheading(); });
    subheading->titleLabel().setFont(text::Font::boldSystemFont(20));
    button(
        "btnAddSmallText", "Add a little bit of body text", { 20, 166, width - 40, 36 }, [this] { onAddSmallText(); });
    auto layout = ui::CollectionViewFlowLayout::create();
    mCollectionView = ui::CollectionView::create({ 0, 214, width, screen.height() - 214 }, layout);
    mCollectionView->setAccessibilityIdentifier("mCollectionView");
    mCollectionView->setBackgroundColor(gfx::Color::clear());
    mCollectionView->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    mCollectionView->registerCell("templateCell", [] { return std::make_shared<TemplateCell>(); });
    root->addSubview(mCollectionView);
}

void LMNewAddTextVC::viewDidLoad()
{
    LMPhotoEditBaseVC::viewDidLoad();
    auto actions = addTextCanvasActions().value();
    // A meme canvas is offered only the bubble style. This has to be settled before the grid gets
    // its data source, as the list's length shifts the index of each template.
    if (actions && actions->isMemeCanvas())
        mTextStyleList = { "text_menu_bubble" };
    auto screen = ui::Screen::main().bounds();
    bool isPhone = ui::Screen::main().idiom() != ui::UserInterfaceIdiom::Pad;
    double side = itemSide(isPhone, std::min(screen.width(), screen.height()));
    auto& layout = static_cast<ui::CollectionViewFlowLayout&>(mCollectionView->collectionViewLayout());
    layout.setItemSize({ side, side });
    layout.setMinimumInteritemSpacing(10);
    layout.setMinimumLineSpacing(10);
    layout.setSectionInset({ 10, 10, 0, 10 });
    mCollectionView->setDelegate(this);
    mCollectionView->setDataSource(this);

    auto& appData = shell::AppData::shared();
    // A template list already held by the app is shown at once, without a request.
    if (appData.textTemplateList()) {
        templateList = appData.textTemplateList();
        mCollectionView->reloadData();
        return;
    }
    // The request does not keep the menu alive. If the menu closes first, the list is still stored
    // for the next opening and only the redraw is skipped.
    auto weak = base::weakSelf(this);
    services::LMAPIHelper::loadTextTemplates("text style", [weak](const std::optional<shell::LMTemplateList>& list) {
        shell::AppData::shared().storeTextTemplateList(
            list, [weak](const std::optional<shell::LMTemplateList>& stored) {
                auto menu = weak.lock();
                if (!menu)
                    return;
                // What the store hands back is shown, not the raw answer. It may be empty of a
                // value, in which case the grid has only the built-in styles.
                menu->templateList = stored;
                menu->mCollectionView->reloadData();
            });
    });
}

// Does nothing when the menu is not inside a navigation controller.
void LMNewAddTextVC::popSelf(bool animated)
{
    if (auto* navigation = navigationController())
        navigation->popViewController(animated);
}

void LMNewAddTextVC::clickOnBack()
{
    popSelf(true);
}

void LMNewAddTextVC::onAddHeading()
{
    // Popped without animation before the canvas is asked to act, so the menu is already off the
    // navigation stack when the text is added. The other presets keep the same order.
    popSelf(false);
    if (auto actions = addTextCanvasActions().value())
        actions->addHeading();
}

void LMNewAddTextVC::onAddSubheading()
{
    popSelf(false);
    if (auto actions = addTextCanvasActions().value())
        actions->addSubheading();
}

void LMNewAddTextVC::onAddSmallText()
{
    popSelf(false);
    if (auto actions = addTextCanvasActions().value())
        actions->addSmallText();
}

size_t LMNewAddTextVC::numberOfItems(ui::CollectionView&, size_t)
{
    // With three styles and ten templates this gives 13 cells, and cell 5 shows template 5 - 3 =
    // 2. Until a list arrives only the styles count.
    return mTextStyleList.size() + (templateList ? templateList->templates.size() : 0);
}

Ref<ui::CollectionViewCell> LMNewAddTextVC::cellForItem(ui::CollectionView& view, ui::IndexPath path)
{
    auto cell = std::static_pointer_cast<TemplateCell>(view.dequeueReusableCell("templateCell", path));
    cell->setAccessibilityIdentifier("templateCell" + std::to_string(path.item));
    auto* image = static_cast<ui::ImageView*>(cell->contentView().viewWithTag(100));
    // A reused cell may still hold the request for its former template, so that token is let go
    // before the cell is filled again.
    cell->load = nullptr;
    if (path.item < mTextStyleList.size()) {
        auto& layout = static_cast<ui::CollectionViewFlowLayout&>(view.collectionViewLayout());
        image->setImage(textImageNamed(mTextStyleList[path.item], layout.itemSize()));
        return cell;
    }
    // Removes the picture left from the cell's former use, which would otherwise stand for the
    // wrong template while the thumbnail loads. If loading fails, the cell stays blank.
    image->setImage(nullptr);
    const auto& item = templateList->templates[path.item - mTextStyleList.size()];
    // The answer may come after the image view is gone, so the callback holds it weakly and
    // ignores a missing view or picture.
    auto weakImage = base::weakSelf(image);
    cell->load = kit::ImageDownloader::shared().loadImage(
        item.thumbnail, [weakImage](Ref<gfx::Image> picture, std::optional<base::Error>, const std::string&) {
            if (auto shown = weakImage.lock(); shown && picture)
                shown->setImage(picture);
        });
    return cell;
}

void LMNewAddTextVC::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath path)
{
    if (path.item < mTextStyleList.size()) {
        selectStyle(mTextStyleList[path.item]);
        return;
    }
    // Cannot wrap below zero, because indexes smaller than the style count returned above.
    size_t index = path.item - mTextStyleList.size();
    if (templateList && index < templateList->templates.size())
        selectTemplate(templateList->templates[index]);
}

// The name refers to a string inside this menu, so each branch compares it before popping and does
// not read it again afterwards. An unknown name leaves the menu open.
void LMNewAddTextVC::selectStyle(const std::string& name)
{
    auto actions = addTextCanvasActions().value();
    if (name == "text_menu_bubble") {
        popSelf(false);
        if (actions)
            actions->showBubbleChooser();
    } else if (name == "text_menu_meme") {
        popSelf(false);
        if (actions)
            actions->addMemeText();
    } else if (name == "text_menu_keepcalm") {
        popSelf(false);
        if (actions)
            actions->selectKeepCalm();
    }
}

// Fetches the template's document under a progress display, then closes the menu and passes the
// document to the canvas. If the address does not parse, the display is taken down and nothing is
// fetched or logged.
void LMNewAddTextVC::selectTemplate(const shell::LMTemplate& item)
{
    kit::ProgressHud::show();
    auto url = base::Url::parse(item.src);
    if (!url) {
        kit::ProgressHud::dismiss();
        return;
    }
    // The answer is handled even when the menu was closed meanwhile.
    auto menu = std::static_pointer_cast<LMNewAddTextVC>(shared_from_this());
    // The callback owns the menu and its own copy of the address, since the item passed in is only
    // a reference and may not last until the answer.
    shell::fetchJsonDocument(item.src, [menu, source = item.src](base::Expected<shell::FetchedJsonDocument> fetched) {
        kit::ProgressHud::dismiss();
        // A failed fetch, an empty body, unreadable JSON and a document that is not an object each
        // end here with the menu still open, so the user can choose again.
        if (!fetched.hasValue()) {
            base::log("LMNewAddTextVC: no text template at ", source, ": ", fetched.error().toString());
            return;
        }
        if (fetched.value().bodyIsEmpty)
            return;
        const auto& document = fetched.value().json;
        if (!document.hasValue()) {
            base::log(document.error().toString());
            return;
        }
        if (!document.value().is_object())
            return;
        menu->popSelf(false);
        if (auto actions = addTextCanvasActions().value())
            actions->addTextTemplate(document.value());
    });
    // Records the choice once the request has been started, whatever its outcome.
    shell::logTemplate(item, std::string("StyleList_Text"));
}

void LMEditTextMainMenuVC::registerScene()
{
    scenes::registerScene<LMEditTextMainMenuVC>(kStoryboardName);
}

void LMEditTextMainMenuVC::loadView()
{
    // The width of 390 is only a starting value; the flexible mask lets the root follow the size
    // of its host.
    auto root = ui::View::create({ 0, 0, 390, kPanelHeight });
    root->setBackgroundColor(gfx::Color(0.11, 0.11, 0.12));
    root->setAutoresizingMask(ui::AutoresizingMask::FlexibleWidth | ui::AutoresizingMask::FlexibleHeight);
    setView(root);
    auto button = [&](const char* identifier, const char* title, gfx::Rect frame, std::function<void()> action) {
        return controls::addButton(*root, title, identifier, frame, std::move(action));
    };
    setEscapeButton(button("btnBack", "Back", { 8, 8, 60, 36 }, [this] { clickOnBackButton(); }));
    button("btnAddText", "Text", { 90, 70, 100, 60 }, [this] { onAddText(); });
    button("btnAddMemeText", "Meme text", { 200, 70, 120, 60 }, [this] { onAddMemeText(); });
}

void LMEditTextMainMenuVC::viewWillAppear(bool animated)
{
    controls::LMToolBaseVC::viewWillAppear(animated);
    shell::logScreenView("LMEditTextMainMenuVC");
}

void LMEditTextMainMenuVC::clickOnBackButton()
{
    if (auto* navigation = navigationController())
        navigation->popViewController(false);
}

void LMEditTextMainMenuVC::onAddText()
{
    // Without installed actions the tap does nothing. The presenting screen is locked just for the
    // call and is passed as null if it has gone.
    auto actions = addTextCanvasActions().value();
    if (!actions)
        return;
    // Holds the actions until the entry screen that asked goes away.
    LMCanvasText::presentTextEntry(actions->presenter().lock().get(),
        [actions](const std::string& text, const std::string& fontName, text::TextAlignment alignment, bool underline) {
            actions->addText(text, fontName, alignment, underline);
        });
}

void LMEditTextMainMenuVC::onAddMemeText()
{
    // This panel does not pop itself here, unlike the full menu, which leaves the stack before it
    // asks for meme text.
    if (auto actions = addTextCanvasActions().value())
        actions->addMemeText();
}

#include "shell/screens/LMHomeBaseVC.h"

#include <algorithm>
#include <cctype>

#include "platform/base/DispatchQueue.h"
#include "platform/base/Log.h"
#include "platform/base/Url.h"
#include "platform/gfx/Image.h"
#include "platform/photos/PhotoPicker.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewCell.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/screens/NavigationController.h"
#include "platform/ui/screens/Storyboard.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Screen.h"
#include "projects/store/LMRecentManager.h"
#include "services/LMAPIHelper.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/EditorInputs.h"
#include "shell/NamedColors.h"
#include "shell/NotificationNames.h"
#include "shell/screens/LMStartBaseVC.h"
#include "shell/screens/ShellScenes.h"
#include "shell/screens/SymbolImages.h"

namespace shell::screens {

namespace {

    constexpr double kTopBarHeight = 56;
    constexpr double kRowHeight = 190;
    constexpr double kLoadingRowHeight = 60;

    Ref<LMHomeToolItem> makeTool(LM_Home_TOOL_TYPE type, const char* icon, const char* title, bool isNew = false)
    {
        auto item = base::makeRef<LMHomeToolItem>();
        item->toolType = type;
        item->iconName = icon;
        item->icon = bundledImage(icon, 60);
        item->title = title;
        item->isNew = isNew;
        return item;
    }

    // Pushes onto the host's navigation controller; nothing without one.
    void push(ui::ViewController& host, Ref<ui::ViewController> screen)
    {
        if (auto* navigation = host.navigationController(); navigation && screen)
            navigation->pushViewController(std::move(screen), true);
    }

    Ref<ui::ViewController> initialScene(std::string_view storyboardName)
    {
        auto storyboard = ui::Storyboard::named(storyboardName);
        return storyboard ? storyboard->instantiateInitialViewController() : nullptr;
    }

    Ref<ui::ViewController> scene(std::string_view storyboardName, std::string_view identifier)
    {
        auto storyboard = ui::Storyboard::named(storyboardName);
        auto screen = storyboard ? storyboard->instantiateViewController(identifier) : nullptr;
        if (!screen)
            base::log("LMHome: the scene ", storyboardName, "/", identifier, " is not available; nothing was opened");
        return screen;
    }

    // A registered scene or none, without a console line.
    Ref<ui::ViewController> registeredScene(std::string_view storyboardName, std::string_view identifier)
    {
        auto storyboard = ui::Storyboard::named(storyboardName);
        return storyboard ? storyboard->instantiateViewController(identifier) : nullptr;
    }

    // A blank square design, by default of the size the app's other new designs have.
    void pushBlankDesign(ui::ViewController& host, double side = kBlankDesignSide)
    {
        auto editor = registeredScene("PhotoEdit", "LMEditMainVC");
        auto* receiver = dynamic_cast<LMEditorInputReceiver*>(editor.get());
        if (!receiver) {
            base::log("LMHome: the editing screen is not available; nothing was opened");
            return;
        }
        LMEditorInputs inputs;
        inputs.editMode = shell::LM_MODE::_DESIGN;
        inputs.canvasSize = gfx::Size { side, side };
        inputs.designItem = AppData::customCanvasSize(false, side, side);
        receiver->applyEditorInputs(inputs);
        push(host, editor);
    }

    void openPickedMedia(const photos::PhotoPickerResult& item, bool allowsVideo, ui::NavigationController* navigation)
    {
        auto& app = AppData::shared();
        if (allowsVideo && item.kind() == photos::PickedMediaKind::Movie) {
            app.openEditorForVideo(base::Url::fileUrl(item.file()), shell::LM_MODE::_DESIGN, navigation);
            return;
        }
        if (allowsVideo && item.kind() == photos::PickedMediaKind::Gif) {
            app.openEditorForGIF(base::Url::fileUrl(item.file()), shell::LM_MODE::_DESIGN, navigation);
            return;
        }
        auto picture = item.loadImage();
        if (!picture.hasValue()) {
            base::log("LMHome: the picked file could not be read: ", item.file().string());
            return;
        }
        app.openEditorWithImage(picture.value(), std::nullopt, shell::LM_MODE::_DESIGN, navigation);
    }

    // The photo chooser of the start page. Until the "SelectPhoto" chooser is part of the app the platform's
    // picker stands in for it: a picture opens a design on it, a movie or GIF (where allowed) the video editor.
    void presentStartPhotoPicker(ui::ViewController& host, bool allowsVideo)
    {
        if (auto chooser = registeredScene("SelectPhoto", "LMPhotoPickerVC")) {
            host.present(chooser, true);
            return;
        }
        photos::PhotoPickerConfiguration configuration;
        configuration.filter = allowsVideo ? photos::PhotoPickerFilter::Any : photos::PhotoPickerFilter::Images;
        WeakRef<ui::ViewController> weakHost = host.weak_from_this();
        // The picker dismisses itself; it is known to its completion only weakly.
        auto shown = std::make_shared<WeakRef<ui::ViewController>>();
        auto picker = base::makeRef<photos::PhotoPicker>(
            configuration, [weakHost, shown, allowsVideo](std::vector<photos::PhotoPickerResult> picked) {
                // The editor comes once the picker is gone, so it appears as any pushed screen does.
                auto open = [weakHost, allowsVideo, picked] {
                    auto home = weakHost.lock();
                    if (home && !picked.empty())
                        openPickedMedia(picked.front(), allowsVideo, home->navigationController());
                };
                if (auto screen = shown->lock())
                    screen->dismiss(true, open);
                else
                    open();
            });
        *shown = picker;
        host.present(picker, true);
    }

    std::string lowercased(std::string text)
    {
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return text;
    }

    class LMHomeToolCell final : public ui::CollectionViewCell {
    public:
        LMHomeToolCell()
            : igvIcon(ui::ImageView::create(gfx::Rect { 7.5, 4, 60, 60 }))
            , lblTitle(ui::Label::create(gfx::Rect { 0, 68, 75, 34 }))
            , igvNew(ui::Label::create(gfx::Rect { 45, 0, 30, 16 }))
        {
            igvIcon->setContentMode(ui::ContentMode::ScaleAspectFit);
            lblTitle->setFont(text::Font::systemFont(11, text::FontWeight::Medium));
            lblTitle->setTextAlignment(text::TextAlignment::Center);
            lblTitle->setNumberOfLines(2);
            lblTitle->setTextColor(NamedColors::app_white().value_or(ui::DynamicColor::label()));
            // The badge of a new tool.
            igvNew->setText("NEW");
            igvNew->setFont(text::Font::systemFont(9, text::FontWeight::Bold));
            igvNew->setTextAlignment(text::TextAlignment::Center);
            igvNew->setTextColor(ui::DynamicColor(gfx::Color::white()));
            igvNew->setBackgroundColor(gfx::Color::fromRGBA8(255, 59, 48));
            igvNew->layer().setCornerRadius(8);
            igvNew->setClipsToBounds(true);
            contentView().addSubview(igvIcon);
            contentView().addSubview(lblTitle);
            contentView().addSubview(igvNew);
        }

        void configure(const LMHomeToolItem& item)
        {
            igvIcon->setImage(item.icon);
            lblTitle->setText(item.title);
            igvNew->setHidden(!item.isNew);
            setAccessibilityIdentifier("homeTool." + item.iconName);
        }

        Ref<ui::ImageView> igvIcon;
        Ref<ui::Label> lblTitle;
        Ref<ui::Label> igvNew;
    };

} // namespace

std::optional<LM_Home_TOOL_TYPE> homeToolType(int rawValue)
{
    if (rawValue < 0 || rawValue > 11)
        return std::nullopt;
    return LM_Home_TOOL_TYPE(rawValue);
}

// clang-format off
Ref<LMHomeToolItem> LMHomeToolItem::aiImageTool() { return makeTool(LM_Home_TOOL_TYPE::_MAGIC_AI, "home_tool_magic_ai", "Magic A.I.\nImage Maker", true); }
Ref<LMHomeToolItem> LMHomeToolItem::aiStickerTool() { return makeTool(LM_Home_TOOL_TYPE::_MAGIC_AI, "home_tool_magic_ai", "Magic A.I.\nDecalio", true); }
Ref<LMHomeToolItem> LMHomeToolItem::editPhotoOrVideo() { return makeTool(LM_Home_TOOL_TYPE::_EDIT_PHOTO_VIDEO, "home_tool_edit_photo", "Edit Photo\nor Video"); }
Ref<LMHomeToolItem> LMHomeToolItem::startWithPhoto() { return makeTool(LM_Home_TOOL_TYPE::_EDIT_PHOTO, "home_tool_edit_photo", "Start with\nPhoto"); }
Ref<LMHomeToolItem> LMHomeToolItem::backgroundEraser() { return makeTool(LM_Home_TOOL_TYPE::_BACKGROUND_ERASER, "home_tool_background_eraser", "Background\nEraser"); }
Ref<LMHomeToolItem> LMHomeToolItem::blankCanvas() { return makeTool(LM_Home_TOOL_TYPE::_BLANK_CANVAS, "home_tool_blank_canvas", "Blank\nCanvas"); }
Ref<LMHomeToolItem> LMHomeToolItem::collage() { return makeTool(LM_Home_TOOL_TYPE::_COLLAGE, "home_tool_collage_maker", "Collage\nTemplates"); }
Ref<LMHomeToolItem> LMHomeToolItem::memeTool() { return makeTool(LM_Home_TOOL_TYPE::_MEME, "home_tool_jestora", "Jestora"); }
Ref<LMHomeToolItem> LMHomeToolItem::emojiTool() { return makeTool(LM_Home_TOOL_TYPE::_EMOJI, "home_tool_facette", "Facette"); }
Ref<LMHomeToolItem> LMHomeToolItem::appIconTool() { return makeTool(LM_Home_TOOL_TYPE::_APP_ICON, "home_tool_appglyphor", "App Glyphor"); }
Ref<LMHomeToolItem> LMHomeToolItem::coverTool() { return makeTool(LM_Home_TOOL_TYPE::_COVER, "home_tool_foliant", "Foliant"); }
Ref<LMHomeToolItem> LMHomeToolItem::stickerTool() { return makeTool(LM_Home_TOOL_TYPE::_STICKER, "home_tool_decalio", "Decalio"); }
// clang-format on

Ref<LMHomeToolListView> LMHomeToolListView::create()
{
    auto view = base::makeRef<LMHomeToolListView>();
    view->setupToolList();
    return view;
}

LMHomeToolListView::LMHomeToolListView()
    : ui::View(gfx::Rect { 0, 0, ui::Screen::main().bounds().width(), kHeight })
{
    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setScrollDirection(ui::ScrollDirection::Horizontal);
    layout->setItemSize({ kToolWidth - 10, kHeight - 8 });
    layout->setMinimumLineSpacing(10);
    layout->setMinimumInteritemSpacing(10);
    layout->setSectionInset({ 4, 10, 4, 10 });
    toolCollectionView = ui::CollectionView::create(bounds(), layout);
    toolCollectionView->setShowsHorizontalScrollIndicator(false);
    toolCollectionView->setBackgroundColor(gfx::Color::clear());
    toolCollectionView->setAccessibilityIdentifier("toolCollectionView");
    setAccessibilityIdentifier("homeToolList");
    addSubview(toolCollectionView);
}

void LMHomeToolListView::setupToolList()
{
    buildToolList();
    toolCollectionView->registerClass<LMHomeToolCell>("homeToolCell");
    toolCollectionView->setDataSource(this);
    toolCollectionView->setDelegate(this);
    toolCollectionWidth = double(toolList.size()) * kToolWidth + 20 - 10;
    setNeedsLayout();
}

void LMHomeToolListView::buildToolList()
{
    using I = LMHomeToolItem;
    using T = shell::LM_APP_TARGET;
    switch (AppData::shared().appTarget) {
    case T::_VANTOR:
        toolList.insert(toolList.end(),
            { I::aiImageTool(), I::editPhotoOrVideo(), I::backgroundEraser(), I::blankCanvas(), I::collage(),
                I::memeTool(), I::emojiTool(), I::appIconTool(), I::coverTool(), I::stickerTool() });
        break;
    case T::_NONE:
        break;
    case T::_LUMETTO:
        toolList.insert(toolList.end(),
            { I::aiImageTool(), I::editPhotoOrVideo(), I::backgroundEraser(), I::collage(), I::memeTool(),
                I::emojiTool(), I::appIconTool(), I::coverTool(), I::stickerTool() });
        break;
    case T::_Jestora:
        toolList.insert(toolList.end(),
            { I::editPhotoOrVideo(), I::backgroundEraser(), I::aiImageTool(), I::blankCanvas(), I::collage() });
        break;
    case T::_Glyphor:
    case T::_Facette:
        toolList.insert(
            toolList.end(), { I::blankCanvas(), I::backgroundEraser(), I::startWithPhoto(), I::aiImageTool() });
        break;
    case T::_Talewisp:
    case T::_Foliant:
        toolList.insert(toolList.end(),
            { I::editPhotoOrVideo(), I::backgroundEraser(), I::blankCanvas(), I::collage(), I::aiImageTool() });
        break;
    case T::_Pinwell:
        toolList.insert(toolList.end(),
            { I::editPhotoOrVideo(), I::backgroundEraser(), I::aiImageTool(), I::blankCanvas(), I::collage(),
                I::memeTool(), I::coverTool() });
        break;
    case T::_Lettrix:
        toolList.insert(toolList.end(),
            { I::editPhotoOrVideo(), I::backgroundEraser(), I::aiImageTool(), I::blankCanvas(), I::collage(),
                I::memeTool() });
        break;
    case T::_Decalio:
        toolList.insert(toolList.end(),
            { I::aiStickerTool(), I::blankCanvas(), I::backgroundEraser(), I::startWithPhoto(), I::appIconTool(),
                I::emojiTool() });
        break;
    }
}

void LMHomeToolListView::layoutSubviews()
{
    ui::View::layoutSubviews();
    double width = std::min(bounds().width(), toolCollectionWidth);
    toolCollectionView->setFrame({ 0, 0, width, bounds().height() });
}

Ref<ui::CollectionViewCell> LMHomeToolListView::cellForItem(ui::CollectionView& collection, ui::IndexPath path)
{
    auto cell = collection.dequeueReusableCell("homeToolCell", path);
    auto* toolCell = dynamic_cast<LMHomeToolCell*>(cell.get());
    if (!toolCell)
        return cell;
    bool inList = path.item < toolList.size();
    if (inList)
        toolCell->configure(*toolList[path.item]);
    toolCell->contentView().setHidden(!inList);
    return cell;
}

void LMHomeToolListView::didSelectTool(ui::IndexPath path)
{
    if (path.item >= toolList.size())
        return;
    auto home = homeBaseVC.lock();
    if (!home)
        return;
    auto pushSource = [&](shell::LM_APP_TARGET target) {
        if (auto source = LMHomeToolSourceVC::instantiate()) {
            source->appTarget = target;
            push(*home, source);
        }
    };
    switch (toolList[path.item]->toolType) {
    case LM_Home_TOOL_TYPE::_NONE:
        break;
    case LM_Home_TOOL_TYPE::_MAGIC_AI:
        openMagicAI();
        break;
    case LM_Home_TOOL_TYPE::_EDIT_PHOTO_VIDEO:
    case LM_Home_TOOL_TYPE::_EDIT_PHOTO:
        // The chooser's own flags (videos allowed, start page) are set by its storyboard scene's owner.
        presentStartPhotoPicker(*home, toolList[path.item]->toolType == LM_Home_TOOL_TYPE::_EDIT_PHOTO_VIDEO);
        break;
    case LM_Home_TOOL_TYPE::_BACKGROUND_ERASER:
        openBackgroundEraser();
        break;
    case LM_Home_TOOL_TYPE::_BLANK_CANVAS:
        if (auto screen = initialScene("Design"))
            home->present(screen, true);
        else
            pushBlankDesign(*home);
        break;
    case LM_Home_TOOL_TYPE::_COLLAGE:
        if (auto screen = initialScene("Collage"))
            home->present(screen, true);
        else
            base::log("LMHome: the Collage chooser is not available; nothing was opened");
        break;
    case LM_Home_TOOL_TYPE::_MEME:
        pushSource(shell::LM_APP_TARGET::_Jestora);
        break;
    case LM_Home_TOOL_TYPE::_EMOJI:
        pushSource(shell::LM_APP_TARGET::_Facette);
        break;
    case LM_Home_TOOL_TYPE::_APP_ICON:
        pushSource(shell::LM_APP_TARGET::_Glyphor);
        break;
    case LM_Home_TOOL_TYPE::_COVER:
        pushSource(shell::LM_APP_TARGET::_Foliant);
        break;
    case LM_Home_TOOL_TYPE::_STICKER:
        pushSource(shell::LM_APP_TARGET::_Decalio);
        break;
    }
}

void LMHomeToolListView::openMagicAI()
{
    auto home = homeBaseVC.lock();
    if (!home)
        return;
    bool sticker = AppData::shared().appTarget == shell::LM_APP_TARGET::_Decalio;
    push(*home, scene("AI", sticker ? "LMAICreateStickerVC" : "LMAICreateVC"));
}

void LMHomeToolListView::openBackgroundEraser()
{
    auto home = homeBaseVC.lock();
    if (!home)
        return;
    auto screen = initialScene("Cutout");
    auto* navigation = dynamic_cast<ui::NavigationController*>(screen.get());
    if (!navigation || navigation->viewControllers().empty()) {
        base::log("LMHome: the Cutout flow is not available; nothing was opened");
        return;
    }
    home->present(screen, true);
}

LMHomeBaseVC::LMHomeBaseVC()
    : appTarget(AppData::shared().appTarget)
{
}

LMHomeBaseVC::~LMHomeBaseVC()
{
    for (auto id : m_observers)
        base::NotificationCenter::defaultCenter().removeObserver(id);
    if (tblHome) {
        tblHome->setDataSource(nullptr);
        tblHome->setDelegate(nullptr);
    }
    if (tblSearchResult) {
        tblSearchResult->setDataSource(nullptr);
        tblSearchResult->setDelegate(nullptr);
    }
    if (mSearchBar)
        mSearchBar->setDelegate(nullptr);
    if (m_toolList) {
        m_toolList->toolCollectionView->setDataSource(nullptr);
        m_toolList->toolCollectionView->setDelegate(nullptr);
    }
}

void LMHomeBaseVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->setAccessibilityIdentifier(isMainHome ? "homeView" : "homeSourceView");
    ui::DynamicBackground::set(*root, NamedColors::mainBackground().value_or(ui::DynamicColor::systemBackground()));
    setView(root);

    btnMenu = ui::Button::create(ui::ButtonType::Custom);
    btnMenu->setAccessibilityIdentifier("btnMenu");
    btnMenu->setImage(
        symbolImage(isMainHome ? "line.3.horizontal" : "xmark", 24, gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93)));
    WeakRef<ui::ViewController> weakSelf = weak_from_this();
    btnMenu->addAction(
        [weakSelf](ui::Control&) {
            auto self = std::static_pointer_cast<LMHomeBaseVC>(weakSelf.lock());
            if (!self)
                return;
            if (self->isMainHome)
                self->onMenu();
            else if (auto* navigation = self->navigationController())
                navigation->popViewController(true);
        },
        ui::ControlEvent::TouchUpInside);
    root->addSubview(btnMenu);

    mSearchBar = ui::SearchBar::create();
    mSearchBar->setAccessibilityIdentifier("mSearchBar");
    root->addSubview(mSearchBar);

    tblHome = ui::TableView::create(root->bounds());
    tblHome->setAccessibilityIdentifier("tblHome");
    root->addSubview(tblHome);

    tableHeaderContentView = ui::View::create({ 0, 0, root->bounds().width(), LMHomeToolListView::kHeight });
    tableHeaderContentView->setAccessibilityIdentifier("tableHeaderContentView");
    if (isMainHome)
        tblHome->setTableHeaderView(tableHeaderContentView);

    viewSearchResult = ui::View::create(root->bounds());
    viewSearchResult->setAccessibilityIdentifier("viewSearchResult");
    viewSearchResult->setBackgroundColor(gfx::Color::white());
    tblSearchResult = ui::TableView::create(root->bounds());
    tblSearchResult->setAccessibilityIdentifier("tblSearchResult");
    tblSearchResult->registerCell("itemCell", [] {
        auto cell = base::makeRef<ui::TableViewCell>();
        cell->textLabel().setTag(100);
        return cell;
    });
    viewSearchResult->addSubview(tblSearchResult);
    root->addSubview(viewSearchResult);
}

void LMHomeBaseVC::viewDidLayoutSubviews()
{
    gfx::Rect bounds = view().bounds();
    double top = 0;
    btnMenu->setFrame({ 8, top + 6, 44, 44 });
    mSearchBar->setFrame({ 56, top + 4, bounds.width() - 64, 48 });
    double listTop = top + kTopBarHeight;
    tblHome->setFrame({ 0, listTop, bounds.width(), bounds.height() - listTop });
    viewSearchResult->setFrame({ 0, listTop, bounds.width(), bounds.height() - listTop });
    tblSearchResult->setFrame(viewSearchResult->bounds());
    if (m_toolList && tableHeaderContentView)
        m_toolList->setFrame({ 0, 0, bounds.width(), LMHomeToolListView::kHeight });
    updateTableHeaderHeight();
}

void LMHomeBaseVC::viewDidLoad()
{
    auto raw = rawValue(appTarget);
    if (raw == "sticker")
        isGraphicListMode = true;
    if (raw == "meme")
        isMemeMode = true;
    if (isMainHome)
        hasRecentProjects = LMRecentManager::shared().projectsCount();
    // The cut-out row belongs to the sticker edition only; its store arrives with the cut-out flow.
    reloadHomeList(true);
    setupHomeTable();

    WeakRef<ui::ViewController> weakSelf = weak_from_this();
    auto self = [weakSelf] { return std::static_pointer_cast<LMHomeBaseVC>(weakSelf.lock()); };
    if (isGraphicListMode) {
        loadFeaturedGraphics();
    } else {
        services::LMAPIHelper::getFeaturedTemplates(std::string(raw),
            [self](bool success, const std::vector<shell::LMTemplateCategory>& list, const base::Json&) {
                if (auto home = self())
                    home->didLoadFeaturedTemplates(success ? std::optional(list) : std::nullopt);
            });
    }

    auto& center = base::NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(didUpdateDeepLinkSearchNotification, [self](const base::Notification&) {
        if (auto home = self())
            home->scheduleDeepLinkSearch();
    }));
    m_observers.push_back(center.addObserver(refreshCutoutsNotification, [self](const base::Notification&) {
        if (auto home = self())
            home->refreshCutoutsRow();
    }));
    if (isMainHome) {
        m_observers.push_back(
            center.addObserver("LM_refreshRecentProjectsNotification", [self](const base::Notification&) {
                if (auto home = self())
                    home->refreshRecentProjectsRow();
            }));
    }
}

void LMHomeBaseVC::viewWillAppear(bool)
{
    if (!isFirstLoad)
        return;
    isFirstLoad = false;
    if (isMainHome)
        applyDeepLinkSearch();
}

void LMHomeBaseVC::setupHomeTable()
{
    if (isMainHome && tableHeaderContentView) {
        m_toolList = LMHomeToolListView::create();
        m_toolList->homeBaseVC = weak_from_this();
        tableHeaderContentView->addSubview(m_toolList);
    }
    updateTableHeaderHeight();
    LMHomeRowRegistry::registerRows(*tblHome);
    tblHome->setDataSource(this);
    tblHome->setDelegate(this);
    tblHome->setSeparatorStyle(ui::TableViewSeparatorStyle::None);
    if (isGraphicListMode)
        ui::DynamicBackground::set(
            *tblHome, NamedColors::graphicBackground().value_or(ui::DynamicColor::systemBackground()));
    else
        tblHome->setBackgroundColor(gfx::Color::clear());
    if (!tblHome->tableFooterView())
        tblHome->setTableFooterView(ui::View::create(gfx::Rect {}));
    setupSearchBar();
}

void LMHomeBaseVC::updateTableHeaderHeight()
{
    if (!tblHome || !tblHome->tableHeaderView() || !tableHeaderContentView)
        return;
    auto* header = tblHome->tableHeaderView();
    gfx::Rect frame = header->frame();
    double height = tableHeaderContentView->bounds().height()
        + (header == tableHeaderContentView.get() ? 0 : tableHeaderContentView->frame().origin.y);
    if (frame.height() != height || frame.width() != tblHome->bounds().width()) {
        header->setFrame({ frame.origin.x, frame.origin.y, tblHome->bounds().width(), height });
        // The table takes a header's height when it is set.
        if (header == tableHeaderContentView.get())
            tblHome->setTableHeaderView(tableHeaderContentView);
    }
}

void LMHomeBaseVC::setupSearchBar()
{
    if (viewSearchResult) {
        viewSearchResult->setHidden(true);
        tblSearchResult->setDataSource(this);
        tblSearchResult->setDelegate(this);
        tblSearchResult->setTableFooterView(ui::View::create(gfx::Rect {}));
    }
    if (!mSearchBar)
        return;
    mSearchBar->setDelegate(this);
    mSearchBar->setBackgroundImage(std::optional<Ref<gfx::Image>>(Ref<gfx::Image>()));
    mSearchBar->searchTextField().setFont(text::Font::systemFont(17));
    mSearchBar->setPlaceholder("Try \"" + searchHint(appTarget) + "\"");
}

std::string LMHomeBaseVC::searchHint(shell::LM_APP_TARGET target)
{
    auto raw = rawValue(target);
    if (raw == "zovoz" || raw == "meme")
        return "meme classic";
    if (raw == "icon")
        return "dark icon";
    if (raw == "story")
        return "Instagram story";
    if (raw == "cover")
        return "facebook cover";
    if (raw == "sticker")
        return "emoji";
    if (raw == "emoji")
        return "classic emoji";
    return "Instagram post";
}

void LMHomeBaseVC::reloadHomeList(bool showLoading)
{
    using K = LM_LIST_CELL_TYPE;
    using T = shell::LM_APP_TARGET;
    homeCategoryList.clear();
    auto& list = homeCategoryList;
    auto loading = [&] {
        if (showLoading)
            list.emplace_back(K::_loading);
    };
    auto remote = [&](size_t from, size_t to) {
        for (size_t i = from; i < std::min(to, remoteCategoryList.size()); ++i)
            std::visit([&](auto& category) { list.emplace_back(category); }, remoteCategoryList[i]);
    };
    constexpr size_t all = size_t(-1);
    switch (appTarget) {
    case T::_VANTOR:
    case T::_Pinwell:
    case T::_Lettrix:
        list.emplace_back(K::_canvas);
        loading();
        remote(0, all);
        break;
    case T::_NONE:
        break;
    case T::_LUMETTO:
        list.emplace_back(K::_canvas);
        list.emplace_back(K::_tenor_gif);
        loading();
        remote(0, all);
        list.emplace_back(K::_collage);
        list.emplace_back(K::_stock_image);
        break;
    case T::_Jestora:
        list.emplace_back(K::_meme_image);
        list.emplace_back(K::_stock_image);
        list.emplace_back(K::_tenor_gif);
        loading();
        remote(0, 3);
        list.emplace_back(K::_collage);
        list.emplace_back(K::_canvas);
        remote(3, all);
        break;
    case T::_Glyphor:
    case T::_Talewisp:
    case T::_Foliant:
    case T::_Facette:
        loading();
        remote(0, all);
        break;
    case T::_Decalio:
        list.emplace_back(K::_featured_gif);
        loading();
        remote(0, all);
        break;
    }
    rebuildShownList();
    if (tblHome)
        tblHome->reloadData();
}

void LMHomeBaseVC::rebuildShownList()
{
    m_shownCategoryList.clear();
    for (auto& entry : homeCategoryList) {
        bool shown = false;
        if (auto* kind = std::get_if<LM_LIST_CELL_TYPE>(&entry))
            shown = LMHomeRowRegistry::hasRow(*kind);
        else if (std::holds_alternative<shell::LMTemplateCategory>(entry))
            shown = LMHomeRowRegistry::hasTemplateCategoryRow();
        else
            shown = LMHomeRowRegistry::hasGraphicCategoryRow();
        if (shown)
            m_shownCategoryList.push_back(entry);
    }
}

void LMHomeBaseVC::loadFeaturedGraphics()
{
    auto& appData = AppData::shared();
    if (!appData.graphicCategoryList.empty()) {
        didLoadFeaturedGraphics(appData.graphicCategoryList);
        return;
    }
    auto raw = rawValue(appData.appTarget);
    bool own = raw == "meme" || raw == "icon" || raw == "funny" || raw == "sticker" || raw == "emoji";
    WeakRef<ui::ViewController> weakSelf = weak_from_this();
    services::LMAPIHelper::getFeaturedAssets(
        own ? std::string(raw) : "Lumetto", [weakSelf](const std::vector<shell::LMAssetCategory>& list) {
            if (auto home = std::static_pointer_cast<LMHomeBaseVC>(weakSelf.lock()))
                home->didLoadFeaturedGraphics(list);
        });
}

void LMHomeBaseVC::didLoadFeaturedTemplates(const std::optional<std::vector<shell::LMTemplateCategory>>& answer)
{
    if (answer) {
        remoteCategoryList.clear();
        for (auto& category : *answer)
            remoteCategoryList.emplace_back(category);
    }
    reloadHomeList(false);
}

void LMHomeBaseVC::didLoadFeaturedGraphics(const std::vector<shell::LMAssetCategory>& list)
{
    remoteCategoryList.clear();
    for (auto& category : list)
        remoteCategoryList.emplace_back(category);
    reloadHomeList(false);
}

void LMHomeBaseVC::didLoadTagSuggestions(const std::optional<std::vector<std::string>>& answer)
{
    tagList.clear();
    if (answer)
        tagList = *answer;
    if (tblSearchResult)
        tblSearchResult->reloadData();
}

void LMHomeBaseVC::openTemplatesSearch(const std::string& text)
{
    logContentSearch(text, "Start");
    if (isGraphicListMode) {
        // The graphic list arrives with the sticker catalogue.
        if (mSearchBar)
            mSearchBar->setText(text);
        base::log("LMHome: the graphic list is not available; nothing was opened");
        setSearchResultsHidden(true);
        return;
    }
    auto storyboard = ui::Storyboard::named("Templates");
    auto screen = storyboard ? storyboard->instantiateViewController("LMTemplatesVC") : nullptr;
    if (!screen) {
        base::log("LMHome: the template list is not available; nothing was opened for \"", text, "\"");
    } else {
        LMTemplatesSearchInput::apply(*screen, isMemeMode, text);
        push(*this, screen);
    }
    setSearchResultsHidden(true);
}

void LMHomeBaseVC::setSearchResultsHidden(bool hidden)
{
    if (!hidden) {
        if (viewSearchResult)
            viewSearchResult->setHidden(false);
        return;
    }
    if (mSearchBar) {
        mSearchBar->setShowsCancelButton(false, true);
        mSearchBar->endEditing(true);
    }
    if (viewSearchResult)
        viewSearchResult->setHidden(true);
    tagList.clear();
    // A pending request's answer no longer belongs to anything shown.
    m_pendingSuggestion = 0;
    ++m_suggestionSequence;
    if (tblSearchResult)
        tblSearchResult->reloadData();
}

void LMHomeBaseVC::applyDeepLinkSearch()
{
    auto& appData = AppData::shared();
    if (!appData.deepLinkSearchWord || appData.deepLinkSearchWord->empty())
        return;
    std::string word = *appData.deepLinkSearchWord;
    if (auto* navigation = navigationController()) {
        auto count = navigation->viewControllers().size();
        if (count == 1) {
            if (mSearchBar)
                mSearchBar->setText(word);
            openTemplatesSearch(word);
        } else if (count == 2) {
            auto* top = navigation->topViewController();
            if (top && LMTemplatesSearchInput::search(*top, word) && mSearchBar)
                mSearchBar->setText(word);
        }
    }
    appData.deepLinkSearchWord.reset();
}

void LMHomeBaseVC::scheduleDeepLinkSearch()
{
    WeakRef<ui::ViewController> weakSelf = weak_from_this();
    base::DispatchQueue::main().async([weakSelf] {
        if (auto home = std::static_pointer_cast<LMHomeBaseVC>(weakSelf.lock()))
            home->applyDeepLinkSearch();
    });
}

void LMHomeBaseVC::refreshCutoutsRow()
{
    // Only the sticker edition shows cut-outs; their store arrives with the cut-out flow.
}

void LMHomeBaseVC::refreshRecentProjectsRow()
{
    if (!isMainHome)
        return;
    bool has = LMRecentManager::shared().projectsCount();
    if (has == hasRecentProjects)
        return;
    hasRecentProjects = has;
    if (tblHome)
        tblHome->reloadData();
}

void LMHomeBaseVC::onMenu()
{
    auto* start = dynamic_cast<LMStartBaseVC*>(parent());
    if (!start)
        return;
    start->toggleSideMenu();
}

size_t LMHomeBaseVC::numberOfSections(ui::TableView& table)
{
    return &table == tblHome.get() ? 3 : 1;
}

size_t LMHomeBaseVC::numberOfRows(ui::TableView& table, size_t section)
{
    if (&table == tblSearchResult.get())
        return tagList.size();
    if (&table != tblHome.get())
        return 0;
    switch (section) {
    case 0:
        return hasRecentProjects && LMHomeRowRegistry::hasRow(LM_LIST_CELL_TYPE::_recent_project) ? 1 : 0;
    case 1:
        return hasCutouts && LMHomeRowRegistry::hasRow(LM_LIST_CELL_TYPE::_cutout) ? 1 : 0;
    case 2:
        return m_shownCategoryList.size();
    }
    return 0;
}

Ref<ui::TableViewCell> LMHomeBaseVC::cellForRow(ui::TableView& table, ui::IndexPath path)
{
    if (&table == tblSearchResult.get()) {
        auto cell = table.dequeueReusableCell("itemCell", path);
        cell->contentView().setBackgroundColor(gfx::Color::white());
        auto& label = cell->textLabel();
        label.setTextColor(ui::DynamicColor(gfx::Color::black()));
        label.setText(path.row() < tagList.size() ? tagList[path.row()] : std::string());
        return cell;
    }
    auto configure = [&](LMBaseListCell& row) {
        row.isFromStartPage = true;
        row.isGraphicMode = isGraphicListMode;
        row.updateTitleColor();
        row.isMemeMode = isMemeMode;
    };
    if (path.section == 0 || path.section == 1) {
        auto kind = path.section == 0 ? LM_LIST_CELL_TYPE::_recent_project : LM_LIST_CELL_TYPE::_cutout;
        auto cell = table.dequeueReusableCell(*reuseIdentifier(kind), path);
        if (auto* row = dynamic_cast<LMBaseListCell*>(cell.get()))
            configure(*row);
        return cell;
    }
    if (path.section == 2 && path.row() < m_shownCategoryList.size()) {
        auto& entry = m_shownCategoryList[path.row()];
        if (auto* kind = std::get_if<LM_LIST_CELL_TYPE>(&entry)) {
            auto identifier = reuseIdentifier(*kind);
            auto cell = identifier ? table.dequeueReusableCell(*identifier) : nullptr;
            if (auto* row = dynamic_cast<LMBaseListCell*>(cell.get())) {
                configure(*row);
                row->updateMode();
                return cell;
            }
        } else {
            LMHomeRowRegistry::RemoteCategory category = std::holds_alternative<shell::LMTemplateCategory>(entry)
                ? LMHomeRowRegistry::RemoteCategory(std::get<shell::LMTemplateCategory>(entry))
                : LMHomeRowRegistry::RemoteCategory(std::get<shell::LMAssetCategory>(entry));
            if (auto cell = LMHomeRowRegistry::makeCategoryRow(table, category, *this))
                return cell;
        }
    }
    return base::makeRef<ui::TableViewCell>();
}

std::optional<double> LMHomeBaseVC::tableViewHeightForRow(ui::TableView& table, ui::IndexPath path)
{
    if (&table != tblHome.get())
        return std::nullopt;
    if (path.section == 2 && path.row() < m_shownCategoryList.size()) {
        auto* kind = std::get_if<LM_LIST_CELL_TYPE>(&m_shownCategoryList[path.row()]);
        if (kind && *kind == LM_LIST_CELL_TYPE::_loading)
            return kLoadingRowHeight;
    }
    return kRowHeight;
}

void LMHomeBaseVC::tableViewDidSelectRow(ui::TableView& table, ui::IndexPath path)
{
    if (&table == tblSearchResult.get() && path.row() < tagList.size())
        openTemplatesSearch(tagList[path.row()]);
}

void LMHomeBaseVC::scrollViewDidScroll(ui::ScrollView&)
{
    if (mSearchBar)
        mSearchBar->endEditing(true);
}

bool LMHomeBaseVC::searchBarShouldBeginEditing(ui::SearchBar& bar)
{
    bar.setShowsCancelButton(true, true);
    setSearchResultsHidden(false);
    return true;
}

void LMHomeBaseVC::searchBarTextDidChange(ui::SearchBar&, const std::string& text)
{
    // Requests wait for a pause in typing; each has a number so that a late answer to an older one is
    // dropped.
    std::uint64_t sequence = ++m_suggestionSequence;
    if (text.size() < 2) {
        m_pendingSuggestion = 0;
        tagList.clear();
        if (tblSearchResult)
            tblSearchResult->reloadData();
        return;
    }
    m_pendingSuggestion = sequence;
    WeakRef<ui::ViewController> weakSelf = weak_from_this();
    base::DispatchQueue::main().asyncAfter(kSuggestionDelay, [weakSelf, sequence, text] {
        auto home = std::static_pointer_cast<LMHomeBaseVC>(weakSelf.lock());
        if (home && home->m_pendingSuggestion == sequence)
            home->sendSuggestionRequest(sequence, lowercased(text));
    });
}

void LMHomeBaseVC::sendSuggestionRequest(std::uint64_t sequence, const std::string& text)
{
    m_pendingSuggestion = 0;
    ++m_sentSuggestions;
    // Offline, suggestions fail silently: only the search button tells the user.
    if (!services::WebServiceEnvironment::current().isConnectedToNetwork())
        return;
    WeakRef<ui::ViewController> weakSelf = weak_from_this();
    auto deliver = [weakSelf, sequence](std::optional<std::vector<std::string>> tags) {
        auto home = std::static_pointer_cast<LMHomeBaseVC>(weakSelf.lock());
        if (!home || sequence != home->m_suggestionSequence || !tags)
            return;
        home->didLoadTagSuggestions(tags);
    };
    auto strings = [](const base::Json& value) -> std::optional<std::vector<std::string>> {
        if (!value.is_array())
            return std::nullopt;
        std::vector<std::string> list;
        for (auto& item : value) {
            if (!item.is_string())
                return std::nullopt;
            list.push_back(item.get<std::string>());
        }
        return list;
    };
    // Suggestions fail silently: offline, only the search itself tells the user.
    if (isGraphicListMode) {
        services::LMAPIHelper::searchAssetTags(text + "*", [deliver, strings](bool success, const base::Json& value) {
            deliver(success ? strings(value) : std::nullopt);
        });
    } else {
        // The answer is the "tags" list of the service's answer.
        services::LMAPIHelper::queryProjectTagOnly(text, [deliver, strings](bool success, const base::Json& value) {
            deliver(success ? strings(value) : std::nullopt);
        });
    }
}

void LMHomeBaseVC::searchBarSearchButtonClicked(ui::SearchBar& bar)
{
    if (bar.text().size() <= 1)
        return;
    auto& environment = services::WebServiceEnvironment::current();
    if (!environment.isConnectedToNetwork()) {
        environment.presentOfflineAlert();
        return;
    }
    openTemplatesSearch(bar.text());
}

void LMHomeBaseVC::searchBarCancelButtonClicked(ui::SearchBar&)
{
    setSearchResultsHidden(true);
}

void MNHomeVC::viewWillAppear(bool animated)
{
    LMHomeBaseVC::viewWillAppear(animated);
    logScreenView("MNHomeVC");
}

void MNEmojiHomeVC::loadView()
{
    LMHomeBaseVC::loadView();
    viewEmojiButtons = ui::View::create(gfx::Rect { 0, 0, view().bounds().width(), 64 });
    viewEmojiButtons->setAccessibilityIdentifier("viewEmojiButtons");
    WeakRef<ui::ViewController> weakSelf = weak_from_this();
    auto self = [weakSelf] { return std::static_pointer_cast<MNEmojiHomeVC>(weakSelf.lock()); };
    struct Choice {
        const char* identifier;
        const char* title;
        void (MNEmojiHomeVC::*action)();
    };
    const Choice choices[] = {
        { "btnEmojiAI", "A.I. Emoji", &MNEmojiHomeVC::onEmojiAI },
        { "btnEmojiPhoto", "From Photo", &MNEmojiHomeVC::onEmojiPhoto },
        { "btnEmojiBlank", "Blank", &MNEmojiHomeVC::onEmojiBlank },
    };
    for (auto& choice : choices) {
        auto button = ui::Button::create(ui::ButtonType::Custom);
        button->setAccessibilityIdentifier(choice.identifier);
        button->setTitle(std::string(choice.title));
        button->setTitleColor(ui::DynamicColor(gfx::Color::white()));
        button->setTitleLabelFont(text::Font::systemFont(15, text::FontWeight::Semibold));
        button->setBackgroundColor(ui::DynamicColor::systemBlue().resolved());
        button->layer().setCornerRadius(10);
        auto action = choice.action;
        button->addAction(
            [self, action](ui::Control&) {
                if (auto home = self())
                    ((*home).*action)();
            },
            ui::ControlEvent::TouchUpInside);
        viewEmojiButtons->addSubview(button);
    }
    tableHeaderContentView->addSubview(viewEmojiButtons);
}

void MNEmojiHomeVC::viewDidLayoutSubviews()
{
    LMHomeBaseVC::viewDidLayoutSubviews();
    double width = view().bounds().width();
    double top = LMHomeToolListView::kHeight;
    viewEmojiButtons->setFrame({ 0, top, width, 64 });
    auto& buttons = viewEmojiButtons->subviews();
    double gap = 10, buttonWidth = (width - 20 - gap * double(buttons.size() - 1)) / double(buttons.size());
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setFrame({ 10 + double(i) * (buttonWidth + gap), 8, buttonWidth, 48 });
    tableHeaderContentView->setFrame({ 0, 0, width, top + 64 });
    tblHome->setTableHeaderView(tableHeaderContentView);
}

void MNEmojiHomeVC::viewWillAppear(bool animated)
{
    LMHomeBaseVC::viewWillAppear(animated);
    logScreenView("MNEmojiHomeVC");
}

void MNEmojiHomeVC::onEmojiAI()
{
    push(*this, scene("AI", "LMAICreateVC"));
}

void MNEmojiHomeVC::onEmojiPhoto()
{
    // The chooser's own flags (no videos, start page) are set by its storyboard scene's owner.
    presentStartPhotoPicker(*this, false);
}

void MNEmojiHomeVC::onEmojiBlank()
{
    pushBlankDesign(*this, kBlankEmojiSide);
}

Ref<LMHomeToolSourceVC> LMHomeToolSourceVC::instantiate()
{
    auto storyboard = ui::Storyboard::named("EditSource");
    return storyboard ? storyboard->instantiate<LMHomeToolSourceVC>("LMHomeToolSourceVC") : nullptr;
}

void LMHomeToolSourceVC::viewDidLoad()
{
    LMHomeBaseVC::viewDidLoad();
}

} // namespace shell::screens

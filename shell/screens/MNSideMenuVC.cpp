#include "shell/screens/MNSideMenuVC.h"

#include <filesystem>
#include <string>

#include "controls/BundleImages.h"
#include "controls/ScreenBuilders.h"
#include "platform/base/Bundle.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/base/UserDefaults.h"
#include "platform/kit/ImageDownloader.h"
#include "platform/kit/SidePanelController.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/DynamicColor.h"
#include "platform/ui/window/Screen.h"
#include "services/LMAPIHelper.h"
#include "services/WebServiceEnvironment.h"
#include "shell/AlertRequest.h"
#include "shell/AnalyticsEvents.h"
#include "shell/AppData.h"
#include "shell/EditionConstants.h"
#include "shell/LMRater.h"
#include "shell/MNAppData.h"
#include "shell/NamedColors.h"
#include "shell/NotificationNames.h"
#include "shell/PictureCredits.h"
#include "shell/UIKitExtensions.h"

namespace shell::screens {

namespace {

    constexpr double kRowHeight = 48;
    constexpr double kCreditsHeight = 60;
    const gfx::Color kIconGray = gfx::Color::fromRGBA8(0x8E, 0x8E, 0x93);
    const gfx::Color kRadioBlue = gfx::Color::fromRGBA8(0x00, 0x7A, 0xFF);

    ui::DynamicColor textColor()
    {
        return NamedColors::app_white().value_or(ui::DynamicColor::label());
    }

    Ref<ui::Button> menuButton(const char* identifier, const char* symbol, const char* title)
    {
        auto button = ui::Button::create(ui::ButtonType::Custom);
        button->setAccessibilityIdentifier(identifier);
        button->setImage(controls::symbolImage(symbol, 22, kIconGray));
        button->setTitle(std::string(title));
        button->setTitleColor(textColor());
        button->setTitleLabelFont(text::Font::systemFont(17));
        button->setImageTitleSpacing(14);
        button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
        button->setContentEdgeInsets({ 0, 20, 0, 0 });
        return button;
    }

    Ref<gfx::Image> radioImage(bool selected)
    {
        return controls::symbolImage(
            selected ? "radiobox_selected" : "radiobox", 22, selected ? kRadioBlue : kIconGray);
    }

    Ref<ui::Label> sectionTitle(const char* text)
    {
        auto label = ui::Label::create();
        label->setText(text);
        label->setFont(text::Font::systemFont(13, text::FontWeight::Semibold));
        label->setTextColor(ui::DynamicColor::secondaryLabel());
        return label;
    }

} // namespace

MNSideMenuVC::MNSideMenuVC() = default;

MNSideMenuVC::~MNSideMenuVC()
{
    if (m_styleObserver)
        base::NotificationCenter::defaultCenter().removeObserver(m_styleObserver);
    controls::detachList(tblOtherApps);
}

void MNSideMenuVC::loadView()
{
    auto root = ui::View::create(ui::Screen::main().bounds());
    root->setAccessibilityIdentifier("sideMenuView");
    ui::DynamicBackground::set(*root, NamedColors::app_black().value_or(ui::DynamicColor::secondarySystemBackground()));
    setView(root);

    auto weakSelf = base::weakSelf(this);
    auto self = [weakSelf] { return weakSelf.lock(); };

    auto title = ui::Label::create();
    title->setText("Vantor");
    title->setFont(text::Font::systemFont(28, text::FontWeight::Bold));
    title->setTextColor(textColor());
    m_rows.push_back(title);

    btnShareApp = menuButton("btnShareApp", "square.and.arrow.up", "Share App");
    controls::onTap(*btnShareApp, controls::weakCall(*this, &MNSideMenuVC::onShareApp));
    btnRate = menuButton("btnRate", "star.fill", "Rate Us");
    controls::onTap(*btnRate, controls::weakCall(*this, &MNSideMenuVC::rateApp));
    btnFeedback = menuButton("btnFeedback", "envelope", "Send Feedback");
    controls::onTap(*btnFeedback, controls::weakCall(*this, &MNSideMenuVC::clickOnSendFeedBack));
    btnGuide = menuButton("btnGuide", "person.crop.circle", "Guide");
    btnCredits = menuButton("btnCredits", "photo.on.rectangle", "Picture Credits");
    controls::onTap(*btnCredits, controls::weakCall(*this, &MNSideMenuVC::showPictureCredits));
    for (auto& button : { btnShareApp, btnRate, btnFeedback, btnGuide, btnCredits })
        m_rows.push_back(button);

    viewAppearance = ui::View::create(gfx::Rect { 0, 0, 300, 4 * kRowHeight });
    viewAppearance->setAccessibilityIdentifier("viewAppearance");
    auto appearanceTitle = sectionTitle("APPEARANCE");
    appearanceTitle->setFrame({ 20, 8, 260, 32 });
    viewAppearance->addSubview(appearanceTitle);
    struct Choice {
        const char* identifier;
        const char* title;
        Ref<ui::ImageView>* radio;
        int style;
    };
    Choice choices[] = {
        { "appearanceAuto", "Automatic", &igvRadioboxAuto, 0 },
        { "appearanceLight", "Light", &igvRadioboxLight, 1 },
        { "appearanceDark", "Dark", &igvRadioboxDark, 2 },
    };
    double y = kRowHeight;
    for (auto& choice : choices) {
        auto row = ui::View::create(gfx::Rect { 0, y, 300, kRowHeight });
        row->setAccessibilityIdentifier(choice.identifier);
        *choice.radio = ui::ImageView::create(gfx::Rect { 20, (kRowHeight - 22) / 2, 22, 22 });
        (*choice.radio)->setUserInteractionEnabled(false);
        auto label = ui::Label::create(gfx::Rect { 56, 0, 220, kRowHeight });
        label->setText(choice.title);
        label->setFont(text::Font::systemFont(17));
        label->setTextColor(textColor());
        label->setUserInteractionEnabled(false);
        row->addSubview(*choice.radio);
        row->addSubview(label);
        int style = choice.style;
        row->addGestureRecognizer(ui::TapGestureRecognizer::create([self, style](ui::GestureRecognizer& tap) {
            if (tap.state() == ui::GestureRecognizerState::Ended)
                if (auto menu = self())
                    menu->onAppearance(style);
        }));
        viewAppearance->addSubview(row);
        y += kRowHeight;
    }
    m_rows.push_back(viewAppearance);

    lblMoreApps = sectionTitle("MORE APPS");
    lblMoreApps->setAccessibilityIdentifier("lblMoreApps");
    lblMoreApps->setHidden(true);
    m_rows.push_back(lblMoreApps);
    for (auto& row : m_rows)
        root->addSubview(row);

    tblOtherApps = ui::TableView::create(root->bounds());
    tblOtherApps->setAccessibilityIdentifier("tblOtherApps");
    tblOtherApps->setBackgroundColor(gfx::Color::clear());
    tblOtherApps->registerCell("appCell", [] {
        auto cell = base::makeRef<ui::TableViewCell>();
        auto icon = ui::ImageView::create(gfx::Rect { 20, 8, 48, 48 });
        icon->setTag(100);
        auto label = ui::Label::create(gfx::Rect { 80, 8, 200, 48 });
        label->setTag(101);
        label->setFont(text::Font::systemFont(16));
        label->setTextColor(textColor());
        cell->contentView().addSubview(icon);
        cell->contentView().addSubview(label);
        cell->setBackgroundColor(gfx::Color::clear());
        return cell;
    });
    root->addSubview(tblOtherApps);

    std::string credits;
    if (base::Bundle::main().pathForResource("openmoji", "txt", "licenses"))
        credits = "Emoji art by OpenMoji, CC BY-SA 4.0. Icons by Tabler Icons, MIT.";
    // The on-device cut-out's model, when set-up installed it (a link to where it was converted).
    std::error_code noModel;
    if (std::filesystem::exists(base::Bundle::main().resourcePath() / "models" / "subject-isnet.onnx", noModel))
        credits += std::string(credits.empty() ? "" : " ") + "Cut-out model: ISNet from the DIS project, MIT.";
    if (!credits.empty()) {
        lblCredits = ui::Label::create();
        lblCredits->setAccessibilityIdentifier("lblCredits");
        lblCredits->setText(credits);
        lblCredits->setNumberOfLines(0);
        lblCredits->setFont(text::Font::systemFont(11));
        lblCredits->setTextColor(textColor());
        root->addSubview(lblCredits);
    }
}

void MNSideMenuVC::viewDidLayoutSubviews()
{
    double width = std::min(300.0, view().bounds().width());
    double y = 40;
    for (auto& row : m_rows) {
        if (row->isHidden())
            continue;
        double height = row == viewAppearance ? 4 * kRowHeight : kRowHeight;
        double x = dynamic_cast<ui::Label*>(row.get()) ? 20 : 0;
        row->setFrame({ x, y, width - x, height });
        y += height + (row == m_rows.front() ? 16 : 0);
    }
    double bottom = view().bounds().height();
    if (lblCredits) {
        lblCredits->setFrame({ 20, bottom - kCreditsHeight, width - 40, kCreditsHeight - 8 });
        bottom -= kCreditsHeight;
    }
    tblOtherApps->setFrame({ 0, y, width, std::max(0.0, bottom - y) });
}

void MNSideMenuVC::viewDidLoad()
{
    setupMenu();
    auto weakSelf = base::weakSelf(this);
    m_styleObserver = base::NotificationCenter::defaultCenter().addObserver(
        didUpdateInterfaceStyleNotification, [weakSelf](const base::Notification&) {
            if (auto menu = weakSelf.lock())
                menu->updateAppearanceRadios();
        });
}

void MNSideMenuVC::viewWillAppear(bool)
{
    logScreenView("MNSideMenuVC");
    // The list is asked for when the menu is first opened, not when the container loads it unseen.
    if (!m_otherAppsRequested) {
        m_otherAppsRequested = true;
        loadOtherApps();
    }
}

void MNSideMenuVC::setupMenu()
{
    auto raw = rawValue(AppData::shared().appTarget);
    viewAppearance->setHidden(raw == "emoji");
    if (raw != "emoji")
        updateAppearanceRadios();
    btnGuide->setHidden(raw != "icon");
    // The Creative Commons pictures of the bundle ask to be credited where the app shows who made it.
    pictureCredits = bundledPictureCreditsText();
    btnCredits->setHidden(pictureCredits.empty());
    tblOtherApps->setDataSource(this);
    tblOtherApps->setDelegate(this);
    tblOtherApps->setTableFooterView(ui::View::create(gfx::Rect {}));
}

void MNSideMenuVC::loadOtherApps()
{
    auto& appData = AppData::shared();
    if (!appData.otherAppList().empty()) {
        showOtherApps(appData.otherAppList());
        return;
    }
    // The list comes from the content service inside the app until a web service is set up: no network needed.
    if (!services::WebServiceEnvironment::current().reachesService(services::config::kApiBaseUrl)) {
        presentAlertController(this,
            { "Error", std::string("Oops you appear to be offline, this feature requires an internet connection"),
                { { "OK", AlertRequest::Action::Style::Default, {} } } });
        showOtherApps(appData.otherAppList());
        return;
    }
    auto weakSelf = base::weakSelf(this);
    services::LMAPIHelper::request(services::LMAPIHelper::apiURL("/apiv2/applications"), "GET", std::nullopt, true,
        services::LMParameterEncoding::URL, services::LMResultType::JSONArray,
        [weakSelf](bool success, const base::Json& value) {
            AppData::shared().storeOtherAppList(success, value, [weakSelf](const std::vector<base::Json>& list) {
                if (auto menu = weakSelf.lock())
                    menu->showOtherApps(list);
            });
        });
}

void MNSideMenuVC::showOtherApps(const std::vector<base::Json>& list)
{
    otherAppList = list;
    // A heading over an empty list would promise apps that are not there.
    lblMoreApps->setHidden(otherAppList.empty());
    view().setNeedsLayout();
    tblOtherApps->reloadData();
}

void MNSideMenuVC::updateAppearanceRadios()
{
    auto style = AppData::shared().interfaceStyle();
    for (auto* radio : { igvRadioboxAuto.get(), igvRadioboxLight.get(), igvRadioboxDark.get() })
        if (radio)
            radio->setImage(radioImage(false));
    ui::ImageView* selected = style == LM_INTERFACE_STYLE::_AUTO ? igvRadioboxAuto.get()
        : style == LM_INTERFACE_STYLE::_LIGHT                    ? igvRadioboxLight.get()
                                                                 : igvRadioboxDark.get();
    if (selected)
        selected->setImage(radioImage(true));
}

void MNSideMenuVC::onAppearance(int style)
{
    if (AppData::shared().setInterfaceStyle(LM_INTERFACE_STYLE(style)))
        updateAppearanceRadios();
}

void MNSideMenuVC::onShareApp()
{
    MNAppData::shareApp(*this, btnShareApp);
}

void MNSideMenuVC::showPictureCredits()
{
    present(makePictureCreditsScreen(pictureCreditsPage(pictureCredits)), true);
}

void MNSideMenuVC::clickOnSendFeedBack()
{
    openInSafari(*this, mFeedbackFormURL);
}

void MNSideMenuVC::rateApp()
{
    LMRater::rateAppWithHost(this);
    for (auto* ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (auto* container = dynamic_cast<kit::SidePanelController*>(ancestor)) {
            container->showCenterPanelAnimated(true);
            break;
        }
    }
}

Ref<ui::TableViewCell> MNSideMenuVC::cellForRow(ui::TableView& table, ui::IndexPath path)
{
    auto cell = table.dequeueReusableCell("appCell", path);
    if (path.row() >= otherAppList.size())
        return cell;
    auto& record = otherAppList[path.row()];
    ui::ImageView* icon = nullptr;
    ui::Label* title = nullptr;
    for (auto& subview : cell->contentView().subviews()) {
        if (subview->tag() == 100)
            icon = dynamic_cast<ui::ImageView*>(subview.get());
        else if (subview->tag() == 101)
            title = dynamic_cast<ui::Label*>(subview.get());
    }
    if (icon) {
        icon->layer().setCornerRadius(12);
        icon->setClipsToBounds(true);
        icon->setImage(nullptr);
        bool fromBundle = false;
        if (auto* id = base::member(record, "id"); id && id->is_string()) {
            std::string name = base::asciiLowercased("app_icon_" + id->get<std::string>());
            if (auto image = controls::bundledImage(name, 48)) {
                icon->setImage(image);
                fromBundle = true;
            }
        }
        if (!fromBundle) {
            if (auto* url = base::member(record, "icon"); url && url->is_string()) {
                WeakRef<ui::View> weakIcon = icon->weak_from_this();
                kit::ImageDownloader::shared().loadImage(url->get<std::string>(),
                    [weakIcon](Ref<gfx::Image> image, std::optional<base::Error>, const std::string&) {
                        if (auto view = std::dynamic_pointer_cast<ui::ImageView>(weakIcon.lock()))
                            view->setImage(image);
                    });
            }
        }
    }
    if (title) {
        auto* name = base::member(record, "name");
        title->setText(name && name->is_string() ? name->get<std::string>() : std::string());
    }
    return cell;
}

void MNSideMenuVC::tableViewDidSelectRow(ui::TableView&, ui::IndexPath path)
{
    if (path.row() >= otherAppList.size())
        return;
    auto& record = otherAppList[path.row()];
    auto* id = base::member(record, "appStoreId");
    auto identifier = id && id->is_string() ? std::optional(id->get<std::string>()) : std::nullopt;
    if (AppData::shared().appStoreURL(identifier) || !identifier || identifier->empty())
        return;
    auto* name = base::member(record, "name");
    presentAlertController(this,
        MNAppData::storePageMissingAlert("Opening "
            + (name && name->is_string() ? name->get<std::string>() : std::string("this app")) + " in the store"));
}

} // namespace shell::screens

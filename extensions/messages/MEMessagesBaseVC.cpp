#include "extensions/messages/MEMessagesBaseVC.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "extensions/messages/MEAppData.h"
#include "extensions/messages/MEStickerViewCell.h"
#include "platform/base/Url.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/cloud/WebPage.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/Pasteboard.h"
#include "platform/ui/window/Screen.h"

namespace {

constexpr const char* kAddNewCell = "AddNewCell";
constexpr const char* kStickerCell = "StickerCell";
constexpr double kSideInset = 20;
constexpr double kInteritemSpacing = 30;
constexpr double kLineSpacing = 20;

// The first cell: a plus that leads to the app's store page.
class AddNewCell : public ui::CollectionViewCell {
public:
    explicit AddNewCell(gfx::Rect frame = {})
        : ui::CollectionViewCell(frame)
        , m_plus(ui::Label::create())
    {
        m_plus->setText("+");
        m_plus->setFont(text::Font::systemFont(40, text::FontWeight::Light));
        m_plus->setTextAlignment(text::TextAlignment::Center);
        m_plus->setTextColor(ui::DynamicColor::secondaryLabel());
        contentView().addSubview(m_plus);
        ui::DynamicBackground::set(contentView(), ui::DynamicColor::secondarySystemBackground());
        contentView().layer().setCornerRadius(12);
        contentView().layer().setMasksToBounds(true);
    }

    void layoutSubviews() override
    {
        ui::CollectionViewCell::layoutSubviews();
        m_plus->setFrame(contentView().bounds());
    }

private:
    Ref<ui::Label> m_plus;
};

} // namespace

double MEMessagesBaseVC::cellSide(double width, bool isPhone)
{
    int columns = isPhone ? 3 : 6;
    return std::floor((width - 2 * kSideInset - (columns - 1) * kInteritemSpacing) / columns);
}

void MEMessagesBaseVC::loadView()
{
    auto layout = base::makeRef<ui::CollectionViewFlowLayout>();
    stickerCollectionView = ui::CollectionView::create(ui::Screen::main().bounds(), layout);
    stickerCollectionView->setAccessibilityIdentifier("stickerCollectionView");
    ui::DynamicBackground::set(*stickerCollectionView, ui::DynamicColor::systemBackground());
    setView(stickerCollectionView);
}

void MEMessagesBaseVC::viewDidLoad()
{
    auto& data = MEAppData::shared();
    data.setup(mAppGroupID);
    stickerList = data.stickerList();
    isPhone = ui::Screen::main().idiom() != ui::UserInterfaceIdiom::Pad;
    double side = cellSide(ui::Screen::main().bounds().size.width, isPhone);
    stickerCellSize = { side, side };
    stickerCollectionView->registerClass<AddNewCell>(kAddNewCell);
    stickerCollectionView->registerClass<MEStickerViewCell>(kStickerCell);
    stickerCollectionView->setDataSource(this);
    stickerCollectionView->setDelegate(this);
    if (auto* flow = dynamic_cast<ui::CollectionViewFlowLayout*>(&stickerCollectionView->collectionViewLayout())) {
        flow->setItemSize(stickerCellSize);
        flow->setMinimumInteritemSpacing(kInteritemSpacing);
        flow->setMinimumLineSpacing(kLineSpacing);
        flow->setSectionInset({ 10, kSideInset, 0, kSideInset });
        flow->setScrollDirection(ui::ScrollDirection::Vertical);
        // A short last row keeps the columns of the rows above.
        flow->setLineAlignment(ui::FlowLineAlignment::Leading);
    }
}

void MEMessagesBaseVC::viewDidLayoutSubviews()
{
    stickerCollectionView->setFrame(view().bounds());
}

size_t MEMessagesBaseVC::numberOfItems(ui::CollectionView&, size_t)
{
    return stickerList.size() + 1;
}

Ref<ui::CollectionViewCell> MEMessagesBaseVC::cellForItem(ui::CollectionView& collection, ui::IndexPath indexPath)
{
    if (indexPath.item == 0) {
        auto cell = collection.dequeueReusableCell(kAddNewCell, indexPath);
        cell->setAccessibilityIdentifier("addNewCell");
        return cell;
    }
    auto cell = collection.dequeueReusableCell(kStickerCell, indexPath);
    cell->setAccessibilityIdentifier("stickerCell" + std::to_string(indexPath.item));
    if (auto* sticker = dynamic_cast<MEStickerViewCell*>(cell.get())) {
        int side = int(std::ceil(std::max(stickerCellSize.width, stickerCellSize.height) * ui::Screen::main().scale()));
        sticker->loadSticker(stickerList[indexPath.item - 1], side);
    }
    return cell;
}

std::optional<gfx::Size> MEMessagesBaseVC::collectionViewSizeForItem(
    ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath)
{
    return stickerCellSize;
}

void MEMessagesBaseVC::collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath indexPath)
{
    if (indexPath.item == 0) {
        openAppStore();
        return;
    }
    if (indexPath.item - 1 >= stickerList.size())
        return;
    // Chat programs take a file by its address from the clipboard.
    ui::Pasteboard::general().setString(base::Url::fileUrl(stickerList[indexPath.item - 1]).absoluteString());
}

void MEMessagesBaseVC::openAppStore()
{
    auto& config = remoteConfig ? *remoteConfig : cloud::RemoteConfig::shared();
    auto host = config.stringValue("app_store_host");
    if (host.empty() || mAppStoreID.empty())
        return;
    std::string text = "https://" + host + "/us/app/id" + mAppStoreID + "?mt=8";
    if (!base::Url::parse(text))
        return;
    auto& page = webPage ? *webPage : cloud::WebPage::shared();
    if (auto opened = page.open(text); !opened.hasValue())
        std::cerr << "vantor-messages: " << opened.error().toString() << std::endl;
}

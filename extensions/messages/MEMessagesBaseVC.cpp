/*
 * Shows the saved stickers in a grid behind a leading plus cell, and copies the one picked or
 * starts the app. The first list is read while the view loads; each later activation of the
 * program reads it again on a worker queue and brings the result back to the main queue, where the
 * grid and stickerList change together. Clicks and the Return key end in the same selection
 * handler. Item 0 is the plus throughout, so item n stands for stickerList[n - 1]. The cell size
 * worked out at load drives the layout, the pixel size asked of each sticker and the arrow key
 * steps.
 */
#include "extensions/messages/MEMessagesBaseVC.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <unistd.h>

#include "extensions/messages/MEAppData.h"
#include "extensions/messages/MEStickerViewCell.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Url.h"
#include "platform/cloud/RemoteConfig.h"
#include "platform/cloud/WebPage.h"
#include "platform/desktop/Clipboard.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/text/Font.h"
#include "platform/ui/Layer.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/Application.h"
#include "platform/ui/window/DynamicBackground.h"
#include "platform/ui/window/Pasteboard.h"
#include "platform/ui/window/Screen.h"
#include "platform/ui/window/TextInput.h"

namespace {

// Reuse names: viewDidLoad registers a class under each, and cellForItem must ask for the same
// one.
constexpr const char* kAddNewCell = "AddNewCell";
constexpr const char* kStickerCell = "StickerCell";
// The side inset and the item spacing are used three times: for the cell size, for the flow layout
// and for counting columns in handleKeyCommand. They must stay common to all three, or Up and Down
// would land in another column.
constexpr double kSideInset = 20;
constexpr double kInteritemSpacing = 30;
constexpr double kLineSpacing = 20;
constexpr double kSectionTop = 10;

// The first cell: a plus that starts the app.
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
        // Without the mask a child view could draw past the rounded corners.
        contentView().layer().setMasksToBounds(true);
    }

    void layoutSubviews() override
    {
        ui::CollectionViewCell::layoutSubviews();
        // Runs after the base class's layout, so that the plus takes the content view's bounds as
        // they stand after it.
        m_plus->setFrame(contentView().bounds());
    }

    void setSelected(bool selected) override
    {
        ui::CollectionViewCell::setSelected(selected);
        // The same ring as on the sticker cells, so the keyboard selection looks alike wherever it
        // goes.
        MEStickerViewCell::showRing(*this, selected);
    }

private:
    Ref<ui::Label> m_plus;
};

} // namespace

// Takes the side insets and the gaps between columns off the width, then shares the rest out. At a
// width of 390 on a phone: 390 - 40 - 60 = 290, over 3 is 96.67, so 96. Rounding down keeps the
// row from growing wider than the screen, which would push its last cell to the next row.
double MEMessagesBaseVC::cellSide(double width, bool isPhone)
{
    int columns = isPhone ? 3 : 6;
    return std::floor((width - 2 * kSideInset - (columns - 1) * kInteritemSpacing) / columns);
}

// Builds the views without data or final frames; viewDidLoad attaches the data and
// viewDidLayoutSubviews places them. Both labels come after the grid in the root view, so they
// draw over it, and both start hidden.
void MEMessagesBaseVC::loadView()
{
    auto layout = base::makeRef<ui::CollectionViewFlowLayout>();
    auto root = ui::View::create(ui::Screen::main().bounds());
    stickerCollectionView = ui::CollectionView::create(ui::Screen::main().bounds(), layout);
    stickerCollectionView->setAccessibilityIdentifier("stickerCollectionView");
    ui::DynamicBackground::set(*stickerCollectionView, ui::DynamicColor::systemBackground());
    root->addSubview(stickerCollectionView);
    copiedLabel = ui::Label::create();
    copiedLabel->setAccessibilityIdentifier("stickerCopied");
    copiedLabel->setText("Sticker copied \xE2\x80\x94 paste it into your chat");
    copiedLabel->setFont(text::Font::systemFont(15, text::FontWeight::Semibold));
    copiedLabel->setTextColor(gfx::Color::white());
    copiedLabel->setTextAlignment(text::TextAlignment::Center);
    // Blue reads on the light and the dark ground alike.
    copiedLabel->setBackgroundColor(gfx::Color { 0.0, 0.48, 1.0, 0.95 });
    copiedLabel->layer().setCornerRadius(10);
    copiedLabel->setClipsToBounds(true);
    copiedLabel->setHidden(true);
    root->addSubview(copiedLabel);
    emptyLabel = ui::Label::create();
    emptyLabel->setAccessibilityIdentifier("noStickers");
    emptyLabel->setText("No stickers yet\nEach project you save in Vantor shows here as a sticker. Click + to start "
                        "Vantor.");
    emptyLabel->setFont(text::Font::systemFont(15));
    emptyLabel->setTextColor(ui::DynamicColor::secondaryLabel());
    emptyLabel->setTextAlignment(text::TextAlignment::Center);
    // Zero means no limit on lines, so the text can wrap to whatever width the layout gives it.
    emptyLabel->setNumberOfLines(0);
    emptyLabel->setHidden(true);
    root->addSubview(emptyLabel);
    setView(root);
}

// The observer is set only once viewDidLoad has run, so a controller whose view was never loaded
// has nothing to remove.
MEMessagesBaseVC::~MEMessagesBaseVC()
{
    if (m_activeObserver)
        base::NotificationCenter::defaultCenter().removeObserver(*m_activeObserver);
}

// mAppGroupID must have its value by now, since setup reads it here. The list and the cell size
// are filled in before the data source and delegate are attached, because those answer from them.
void MEMessagesBaseVC::viewDidLoad()
{
    auto& data = MEAppData::shared();
    data.setup(mAppGroupID);
    // The first list is read here, before the window shows; it is kept so that later reads open only what changed.
    if (data.baseURL())
        stickerList = m_listing->refresh(*data.baseURL()).stickers;
    // Whatever is not a pad counts as a phone and gets three columns.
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
        flow->setSectionInset({ kSectionTop, kSideInset, 0, kSideInset });
        flow->setScrollDirection(ui::ScrollDirection::Vertical);
        // A short last row keeps the columns of the rows above.
        flow->setLineAlignment(ui::FlowLineAlignment::Leading);
    }
    emptyLabel->setHidden(!stickerList.empty());
    // The app saves and removes projects while this window stays open behind it.
    auto weakSelf = base::weakSelf(this);
    // The block holds the controller weakly, so the notification center does not keep it alive.
    m_activeObserver = base::NotificationCenter::defaultCenter().addObserver(
        ui::Application::kDidBecomeActiveNotification, [weakSelf](const base::Notification&) {
            if (auto self = weakSelf.lock())
                self->reloadStickers();
        });
}

// Starts a read of the projects folder unless one is running. Calls that come during a read are
// folded into a single further read: three activations in that time set m_readAgain three times
// but cause one more pass. This also keeps two workers from refreshing the shared m_listing at
// once.
void MEMessagesBaseVC::reloadStickers()
{
    // The result goes to the grid and the empty label, which exist only after loadView.
    if (!isViewLoaded())
        return;
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    auto projects = MEAppData::shared().baseURL();
    auto weakSelf = base::weakSelf(this);
    // Thousands of projects take a while to look at even when nothing changed: the window answers meanwhile.
    base::DispatchQueue::global().async([weakSelf, listing = m_listing, projects] {
        // The worker uses its own captures and no member of the controller, which may be gone
        // before the read ends.
        auto update = projects ? listing->refresh(*projects) : MEStickerListing::Update {};
        base::DispatchQueue::main().async([weakSelf, update = std::move(update)]() mutable {
            if (auto self = weakSelf.lock())
                self->stickersDidArrive(std::move(update));
        });
    });
}

// Takes in a finished read on the main queue. A changed list replaces stickerList and reloads the
// whole grid, so the renewed indexes matter only when the list stayed the same.
void MEMessagesBaseVC::stickersDidArrive(MEStickerListing::Update update)
{
    m_reading = false;
    if (update.listChanged) {
        stickerList = std::move(update.stickers);
        stickerCollectionView->reloadData();
        emptyLabel->setHidden(!stickerList.empty());
    } else {
        // The same projects, some saved again: only their cells, where shown, draw anew.
        for (size_t index : update.renewed) {
            // The plus shifts the cells by one: sticker 0 is in item 1. An item without a cell
            // gives null here and is passed over; it loads its picture when cellForItem next
            // supplies it.
            auto* cell = dynamic_cast<MEStickerViewCell*>(stickerCollectionView->cellForItem({ 0, index + 1 }));
            if (cell && index < stickerList.size())
                cell->loadSticker(stickerList[index], stickerPixelSide());
        }
    }
    // m_reading is already false and the flag is cleared before the call, so this starts a real
    // read, and a request made during that one can set the flag again.
    if (m_readAgain) {
        m_readAgain = false;
        reloadStickers();
    }
}

void MEMessagesBaseVC::viewDidLayoutSubviews()
{
    gfx::Rect bounds = view().bounds();
    stickerCollectionView->setFrame(bounds);
    gfx::Size size = copiedLabel->intrinsicContentSize();
    // The text gets 16 points of room on either side, but the sign stays at least 16 points from
    // each edge of a narrow window.
    double width = std::min(bounds.size.width - 32, size.width + 32);
    double height = size.height + 16;
    copiedLabel->setFrame({ bounds.midX() - width / 2, bounds.maxY() - 48 - height, width, height });
    // Under the first row, across the grid's width.
    double emptyWidth = std::max(0.0, bounds.size.width - 2 * kSideInset);
    double emptyHeight = emptyLabel->sizeThatFits({ emptyWidth, 0 }).height;
    emptyLabel->setFrame(
        { kSideInset, bounds.minY() + kSectionTop + stickerCellSize.height + 24, emptyWidth, emptyHeight });
}

// Cells are measured in points and pictures in pixels, so the side is multiplied by the screen's
// scale: 96 points at scale 2 ask for 192 pixels. Rounding up avoids a picture a fraction too
// small for its cell.
int MEMessagesBaseVC::stickerPixelSide() const
{
    return int(std::ceil(std::max(stickerCellSize.width, stickerCellSize.height) * ui::Screen::main().scale()));
}

size_t MEMessagesBaseVC::numberOfItems(ui::CollectionView&, size_t)
{
    // Never zero, as the plus is there even without stickers.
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
    // A reused cell may still belong to another sticker, so the load is asked for each time.
    if (auto* sticker = dynamic_cast<MEStickerViewCell*>(cell.get()))
        sticker->loadSticker(stickerList[indexPath.item - 1], stickerPixelSide());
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
        startApp();
        return;
    }
    // An index beyond the current list is ignored. The plus was handled above, so the subtraction
    // cannot wrap below zero.
    if (indexPath.item - 1 >= stickerList.size())
        return;
    copySticker(stickerList[indexPath.item - 1]);
}

// Moves the selection with Tab and the arrow keys and acts on it with Return. Keys it has no use
// for, and those held with Control or Alt, go on to the base class.
bool MEMessagesBaseVC::handleKeyCommand(const ui::KeyEvent& event)
{
    auto& grid = *stickerCollectionView;
    size_t count = numberOfItems(grid, 0);
    auto selected = grid.indexPathsForSelectedItems();
    std::optional<size_t> current;
    // A selected index past the end of the present list counts as no selection.
    if (!selected.empty() && selected.front().item < count)
        current = selected.front().item;
    if (event.modifiers.control || event.modifiers.alt || count == 0)
        return ui::ViewController::handleKeyCommand(event);
    if (event.key == ui::Key::Return) {
        if (!current)
            return ui::ViewController::handleKeyCommand(event);
        collectionViewDidSelectItem(grid, { 0, *current });
        return true;
    }
    // As many columns as the flow puts in a row at this width.
    double side = std::max(1.0, stickerCellSize.width);
    // A row of n cells needs n sides and n - 1 gaps, so one gap is added to the free width before
    // dividing by side plus gap. At width 390 with cells of 96: (390 - 40 + 30) / 126 = 3.02, so 3
    // columns. The lower bound of 1 keeps Up and Down moving in a very narrow window.
    auto columns = std::max<std::ptrdiff_t>(1,
        std::ptrdiff_t(
            std::floor((grid.bounds().size.width - 2 * kSideInset + kInteritemSpacing) / (side + kInteritemSpacing))));
    std::ptrdiff_t step = 0;
    switch (event.key) {
    case ui::Key::Tab:
        step = event.modifiers.shift ? -1 : 1;
        break;
    case ui::Key::Right:
        step = 1;
        break;
    case ui::Key::Left:
        step = -1;
        break;
    case ui::Key::Down:
        step = columns;
        break;
    case ui::Key::Up:
        step = -columns;
        break;
    default:
        return ui::ViewController::handleKeyCommand(event);
    }
    auto last = std::ptrdiff_t(count) - 1;
    // With nothing selected, a forward key begins at the first cell and a backward key at the
    // last. The arithmetic is signed because a step may go below zero: Up from item 1 in three
    // columns gives -2, which is then brought to 0.
    std::ptrdiff_t target = current ? std::ptrdiff_t(*current) + step : (step > 0 ? 0 : last);
    // A step past either end stays on the end cell, as the ring is not lost off the grid.
    target = std::clamp<std::ptrdiff_t>(target, 0, last);
    ui::IndexPath path { 0, size_t(target) };
    grid.selectItem(path, false, ui::CollectionViewScrollPosition::None);
    // The frame comes from the layout, so it is known for a cell not on screen too. The grid
    // scrolls only when the cell sticks out, by its top edge or its bottom edge, and otherwise
    // stays still.
    if (auto attributes = grid.layoutAttributesForItem(path)) {
        auto shown = grid.bounds();
        if (attributes->frame.minY() < shown.minY())
            grid.scrollToItem(path, ui::CollectionViewScrollPosition::Top, false);
        else if (attributes->frame.maxY() > shown.maxY())
            grid.scrollToItem(path, ui::CollectionViewScrollPosition::Bottom, false);
    }
    return true;
}

// Prefers the executable next to this one, found through the link to the running program. If the
// link cannot be read or no executable is there, the bare name is returned and finding it is left
// to the launcher.
std::string MEMessagesBaseVC::appProgram()
{
    // Installed together, the programs sit side by side; a build folder holds them side by side too.
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        auto beside = self.parent_path() / "vantor";
        if (::access(beside.c_str(), X_OK) == 0)
            return beside.string();
    }
    return "vantor";
}

base::Hook<MEMessagesBaseVC::Launcher>& MEMessagesBaseVC::launcher()
{
    static base::Hook<Launcher> hook;
    return hook;
}

base::Hook<MEMessagesBaseVC::CopyData>& MEMessagesBaseVC::copyData()
{
    static base::Hook<CopyData> hook;
    return hook;
}

// A launcher set in the hook takes the place of the real spawn. Failure is both logged and shown,
// since a click on the plus would otherwise seem to do nothing.
void MEMessagesBaseVC::startApp()
{
    auto started = launcher() ? launcher()({ appProgram() }) : cloud::WebPage::spawnDetached({ appProgram() });
    if (started.hasValue())
        return;
    std::cerr << "vantor-messages: " << started.error().toString() << std::endl;
    auto alert
        = ui::AlertController::create("Cannot start Vantor", started.error().message, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("OK"));
    present(alert, true);
}

// Reads the file afresh, as it may have changed or gone since the list was made, and hands the
// original bytes to the clipboard, not the scaled picture in the cell.
void MEMessagesBaseVC::copySticker(const std::filesystem::path& file)
{
    // Only what the list accepts as a sticker is copied: a PNG within the sticker limit.
    auto bytes = base::readFile(file, MEAppData::kMaximumStickerBytes);
    std::vector<uint8_t> data;
    if (bytes.hasValue())
        data.assign(bytes.value().begin(), bytes.value().end());
    // A failed read leaves data empty, so this one test covers an unreadable file, an empty one
    // and one of another format.
    if (data.empty() || gfx::sniffImageFormat(data) != gfx::ImageFormat::Png) {
        auto alert = ui::AlertController::create(
            "Cannot copy the sticker", "Its picture cannot be read.", ui::AlertControllerStyle::Alert);
        alert->addAction(ui::AlertAction::create("OK"));
        present(alert, true);
        return;
    }
    std::function<CopyData> copy = copyData()
        ? *copyData().current()
        : [](std::vector<uint8_t> data, std::string type, std::function<void(base::Expected<void>)> done) {
              desktop::Clipboard::copy(std::move(data), std::move(type), std::move(done));
          };
    auto weakSelf = base::weakSelf(this);
    // The outcome arrives through a callback, by which time the screen may be closed; then neither
    // the sign nor an alert is shown.
    copy(std::move(data), "image/png", [weakSelf, file](base::Expected<void> copied) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (!copied.hasValue()) {
            // A chat program can still take the file by its address.
            ui::Pasteboard::general().setString(base::Url::fileUrl(file).absoluteString());
            auto alert = ui::AlertController::create("The sticker picture was not copied",
                "The picture cannot be put on the clipboard: " + copied.error().message
                    + ". Its file address was copied instead.",
                ui::AlertControllerStyle::Alert);
            alert->addAction(ui::AlertAction::create("OK"));
            self->present(alert, true);
            return;
        }
        self->copiedLabel->setHidden(false);
        self->view().bringSubviewToFront(*self->copiedLabel);
        // Each copy takes a new number, and a timer hides the sign only if its number is still the
        // latest. After two quick copies the first timer holds 1 but finds 2, so the sign stays
        // for the second copy's full time.
        auto shown = ++self->m_copiedSigns;
        if (auto* loop = base::RunLoop::main()) {
            loop->postAfter(kCopiedSignSeconds, [weakSelf, shown] {
                auto self = weakSelf.lock();
                if (self && self->m_copiedSigns == shown)
                    self->copiedLabel->setHidden(true);
            });
        }
    });
}

// Builds the store page's address from the configured host and mAppStoreID. If either is empty, or
// the result does not parse as a URL, nothing is opened.
void MEMessagesBaseVC::openAppStore()
{
    // A remoteConfig or webPage set on the controller is used ahead of the shared one.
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

/*
 * Shows a grid of the user's pictures and movies and hands the chosen ones to a completion.
 * scanFolder() lists the app's folder at once and the pictures folder on a worker, whose list
 * scanDidFinish() brings in on the main queue. m_items, m_thumbnails and m_thumbnailsPending run
 * in parallel and m_selection holds indices into them in the order of the taps, so setItems()
 * replaces all four together. Cells ask shownThumbnail(), which draws on a worker and reports
 * through thumbnailDidLoad(). The add button, a typed path, the desktop chooser and cancelling all
 * end in finish().
 */
#include "platform/photos/PhotoPicker.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "platform/av/Asset.h"
#include "platform/av/ImageGenerator.h"
#include "platform/base/DispatchQueue.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Paths.h"
#include "platform/desktop/UserFolders.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/ImageCodecs.h"
#include "platform/gfx/IntSize.h"
#include "platform/photos/PhotoPickerCell.h"
#include "platform/text/ParagraphStyle.h"
#include "platform/ui/AutoresizingMask.h"
#include "platform/ui/Control.h"
#include "platform/ui/View.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/screens/AlertAction.h"
#include "platform/ui/screens/AlertController.h"
#include "platform/ui/window/DynamicBackground.h"

namespace photos {

namespace {

    // A movie gives its frame at time zero, turned by the track's own transform; other kinds are
    // loaded as images and scaled to fit. Null stands for a failure at any step.
    Ref<gfx::Image> drawThumbnail(const PhotoPickerResult& item)
    {
        if (item.kind() != PickedMediaKind::Movie) {
            auto image = item.loadImage();
            return image.hasValue() ? gfx::scaledToFit(image.value(), PhotoPicker::kThumbnailSize) : nullptr;
        }
        auto asset = av::Asset::open(item.file());
        if (!asset.hasValue())
            return nullptr;
        auto generator = av::ImageGenerator::create(asset.value());
        generator->setAppliesPreferredTrackTransform(true);
        generator->setMaximumSize({ PhotoPicker::kThumbnailSize, PhotoPicker::kThumbnailSize });
        auto image = generator->copyImage(av::Time::zero());
        return image.valueOr(nullptr);
    }

    // A kept thumbnail is used when there is one for the file as it is now; a new one is kept for next time.
    // Keeping is best effort: a cache that cannot be written only costs the next run the drawing.
    Ref<gfx::Image> makeThumbnail(const PhotoPickerResult& item)
    {
        // Without a path, because the file's size or date cannot be read, the thumbnail is drawn
        // but not kept.
        auto kept = PhotoPicker::keptThumbnailPath(item.file());
        if (kept) {
            std::error_code error;
            if (std::filesystem::is_regular_file(*kept, error)) {
                // A kept file that no longer decodes falls through to a new drawing, which then
                // replaces it.
                if (auto image = gfx::decodeImageFile(*kept); image.hasValue())
                    return image.value();
            }
        }
        Ref<gfx::Image> image = drawThumbnail(item);
        if (image && kept) {
            if (auto png = gfx::encodePng(*image); png.hasValue()) {
                std::error_code error;
                std::filesystem::create_directories(kept->parent_path(), error);
                // Written under another name and then renamed, so an interrupted write leaves no
                // partial picture under the final one.
                auto temporary = kept->string() + ".part";
                if (base::writeFile(
                        temporary, { reinterpret_cast<const char*>(png.value().data()), png.value().size() })
                        .hasValue())
                    std::filesystem::rename(temporary, *kept, error);
                else
                    std::filesystem::remove(temporary, error);
            }
        }
        return image;
    }

    // A test by name alone, used while walking the pictures tree before kindOfFile() is asked.
    // Case is folded, so "A.JPG" passes. The app's own folder is listed without this test, so a
    // media file with some other extension can still show up from there.
    bool hasMediaExtension(const std::filesystem::path& file)
    {
        std::string extension = file.extension().string();
        for (char& c : extension)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        static const char* const known[] = { ".png", ".jpg", ".jpeg", ".gif", ".webp", ".mp4", ".m4v", ".mov" };
        return std::find(std::begin(known), std::end(known), extension) != std::end(known);
    }

} // namespace

PhotoPicker::PhotoPicker(
    PhotoPickerConfiguration configuration, Completion completion, std::optional<std::filesystem::path> folder)
    : m_configuration(configuration)
    , m_completion(std::move(completion))
    , m_folder(std::move(folder))
{
    // The first scan runs before loadView(), so the code that follows a scan has to cope with a
    // collection view and buttons that do not exist yet.
    scanFolder();
}

PhotoPicker::~PhotoPicker()
{
    // The collection view was given plain pointers to this screen and may be held elsewhere too,
    // so both links are cut before the screen goes.
    if (m_collectionView) {
        m_collectionView->setDataSource(nullptr);
        m_collectionView->setDelegate(nullptr);
    }
}

std::string PhotoPicker::title(PhotoPickerFilter filter)
{
    switch (filter) {
    case PhotoPickerFilter::Any:
        return "Photos & Videos";
    case PhotoPickerFilter::Images:
        return "Photos";
    case PhotoPickerFilter::Videos:
        return "Videos";
    }
    return "Photos";
}

bool PhotoPicker::allows(PickedMediaKind kind) const
{
    return allowsKind(m_configuration.filter, kind);
}

bool PhotoPicker::allowsKind(PhotoPickerFilter filter, PickedMediaKind kind)
{
    switch (filter) {
    case PhotoPickerFilter::Any:
        return true;
    case PhotoPickerFilter::Images:
        return kind != PickedMediaKind::Movie;
    case PhotoPickerFilter::Videos:
        return kind == PickedMediaKind::Movie;
    }
    return false;
}

namespace {

    // The media files of the folders the filter allows, newest first (ties by name), each listed once.
    std::vector<PhotoPickerResult> listMedia(const std::function<bool(PickedMediaKind)>& allows,
        const std::filesystem::path& own, const std::optional<std::filesystem::path>& pictures)
    {
        struct Entry {
            std::filesystem::file_time_type modified;
            PhotoPickerResult item;
        };
        std::vector<Entry> entries;
        std::set<std::filesystem::path> seen;
        auto add = [&](const std::filesystem::path& file) {
            auto kind = PhotoPickerResult::kindOfFile(file);
            if (!kind || !allows(*kind))
                return;
            std::error_code error;
            // The app's folder usually lies inside the pictures folder: each file is listed once.
            auto canonical = std::filesystem::weakly_canonical(file, error);
            if (error)
                canonical = file;
            if (!seen.insert(canonical).second)
                return;
            // A time that cannot be read comes back as the smallest one, which sorts the file
            // last.
            auto modified = std::filesystem::last_write_time(file, error);
            // The path is kept as it was found, not in its canonical form. The app's folder is
            // listed first, so a file that lies in both trees has the same path in the quick list
            // and in the full one, and setItems() can match the two by path.
            entries.push_back({ modified, PhotoPickerResult(*kind, file) });
        };

        std::error_code error;
        // Advanced by hand because a range-for loop throws when a step fails; here a failure ends
        // the listing with what was found so far.
        for (std::filesystem::directory_iterator it(own, error), end; !error && it != end; it.increment(error))
            add(it->path());
        if (pictures) {
            // Hidden folders and links to folders are skipped, so caches and loops are not walked.
            std::error_code walkError;
            std::filesystem::recursive_directory_iterator it(
                *pictures, std::filesystem::directory_options::skip_permission_denied, walkError);
            // The limit counts the app's own files too, and it applies in walking order, before
            // the sort.
            for (std::filesystem::recursive_directory_iterator end;
                 !walkError && it != end && entries.size() < PhotoPicker::kMaximumListedFiles;
                 it.increment(walkError)) {
                const auto& entry = *it;
                std::string name = entry.path().filename().string();
                std::error_code typeError;
                if (entry.is_directory(typeError)) {
                    // depth() is 0 for entries directly in the pictures folder. Were the maximum
                    // 2, a folder there would be entered (0 + 1 < 2) and a folder inside that one
                    // would not (1 + 1 >= 2).
                    if (name.starts_with(".") || entry.is_symlink(typeError)
                        || it.depth() + 1 >= PhotoPicker::kMaximumFolderDepth)
                        it.disable_recursion_pending();
                    continue;
                }
                if (!name.starts_with(".") && hasMediaExtension(entry.path()) && entry.is_regular_file(typeError))
                    add(entry.path());
            }
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            if (a.modified != b.modified)
                return a.modified > b.modified;
            return a.item.file().filename() < b.item.file().filename();
        });
        std::vector<PhotoPickerResult> items;
        items.reserve(entries.size());
        for (auto& entry : entries)
            items.push_back(std::move(entry.item));
        return items;
    }

} // namespace

void PhotoPicker::scanFolder()
{
    // Copied out so that the filter test, which the worker runs too, needs nothing from this
    // screen.
    auto filter = m_configuration.filter;
    auto allowed = [filter](PickedMediaKind kind) { return allowsKind(filter, kind); };
    std::filesystem::path own = m_folder ? *m_folder : base::Paths::photos();
    // The app's own folder is listed at once; the pictures folder can hold thousands of files in a deep tree,
    // so it is walked on a worker and the grid fills in when that is done.
    setItems(listMedia(allowed, own, std::nullopt), false);
    // Each scan outdates the ones before it: an answer carrying an older number is dropped, so a
    // walk begun before reload() cannot overwrite the newer list.
    ++m_scanGeneration;
    // A picker given a folder of its own lists only that one; the pictures folder joins just the
    // default.
    auto pictures = m_folder ? std::nullopt : desktop::picturesFolder();
    std::error_code error;
    m_scanning = pictures && std::filesystem::is_directory(*pictures, error);
    if (!m_scanning)
        return;
    // The constructor scans too, before the screen is shared: the answer finds the screen through a token
    // that lives as long as it does.
    std::weak_ptr<const bool> alive = m_alive;
    // The worker uses captured copies only. Members are touched on the main queue alone, after the
    // token has shown that the screen is still there.
    base::DispatchQueue::global().async([this, alive, allowed, own, pictures, scan = m_scanGeneration] {
        // Lists the app's folder again along with the pictures, so the result can replace the
        // quick list outright.
        auto items = listMedia(allowed, own, pictures);
        base::DispatchQueue::main().async([this, alive, scan, items = std::move(items)]() mutable {
            if (alive.lock() && m_scanGeneration == scan)
                scanDidFinish(std::move(items));
        });
    });
}

// With keepWhatWasMade, thumbnails, pending marks and the selection follow their files to the new
// positions, and a chosen file that is gone drops out of the selection. Without it all of them
// start empty.
void PhotoPicker::setItems(std::vector<PhotoPickerResult> items, bool keepWhatWasMade)
{
    std::map<std::filesystem::path, size_t> previous;
    if (keepWhatWasMade) {
        for (size_t index = 0; index < m_items.size(); ++index)
            previous.emplace(m_items[index].file(), index);
    }
    // No value means not drawn yet; a null image inside means drawing failed, and it is not tried
    // again for this list.
    std::vector<std::optional<Ref<gfx::Image>>> thumbnails(items.size(), std::nullopt);
    std::vector<bool> pending(items.size(), false);
    std::vector<size_t> selection;
    // Say the old items are A, B with the selection {1, 0}, B tapped first, and the new ones are
    // N, A, B. The loop finds A at 1 and B at 2 and gathers {1, 2}; the sort below restores the
    // tap order as {2, 1}.
    for (size_t index = 0; index < items.size() && !previous.empty(); ++index) {
        auto found = previous.find(items[index].file());
        if (found == previous.end())
            continue;
        thumbnails[index] = m_thumbnails[found->second];
        pending[index] = m_thumbnailsPending[found->second];
        if (std::find(m_selection.begin(), m_selection.end(), found->second) != m_selection.end())
            selection.push_back(index);
    }
    // The picked order stays the order of the taps.
    std::sort(selection.begin(), selection.end(), [&](size_t a, size_t b) {
        // Reads the old m_selection and the new items, so the sort has to come before both are
        // moved.
        auto position = [&](size_t index) {
            auto old = previous.at(items[index].file());
            return std::find(m_selection.begin(), m_selection.end(), old) - m_selection.begin();
        };
        return position(a) < position(b);
    });
    m_items = std::move(items);
    m_thumbnails = std::move(thumbnails);
    m_thumbnailsPending = std::move(pending);
    m_selection = std::move(selection);
}

void PhotoPicker::scanDidFinish(std::vector<PhotoPickerResult> items)
{
    m_scanning = false;
    auto sameFile = [](const PhotoPickerResult& a, const PhotoPickerResult& b) { return a.file() == b.file(); };
    // Nothing joined: the grid stays as it is.
    if (std::equal(items.begin(), items.end(), m_items.begin(), m_items.end(), sameFile))
        return;
    setItems(std::move(items), true);
    if (!m_collectionView)
        return;
    m_collectionView->reloadData();
    // m_selection already holds the new positions; the collection view has to be told them as
    // well.
    for (size_t index : m_selection)
        m_collectionView->selectItem(ui::IndexPath { 0, index }, false, ui::CollectionViewScrollPosition {});
    if (m_addButton)
        m_addButton->setEnabled(!m_selection.empty());
}

// Path, size, modification time and thumbnail size are joined with "|" and hashed into a name of
// 16 hex digits. The canonical path lets two spellings of one file share a thumbnail; when it
// cannot be had, the path as given is used. A file whose size or time cannot be read gets no name.
std::optional<std::filesystem::path> PhotoPicker::keptThumbnailPath(const std::filesystem::path& file)
{
    std::error_code error;
    auto size = std::filesystem::file_size(file, error);
    if (error)
        return std::nullopt;
    auto modified = std::filesystem::last_write_time(file, error);
    if (error)
        return std::nullopt;
    auto canonical = std::filesystem::weakly_canonical(file, error);
    std::string key = (error ? file : canonical).string() + "|" + std::to_string(size) + "|"
        + std::to_string(modified.time_since_epoch().count()) + "|" + std::to_string(kThumbnailSize);
    // FNV-1a: a file that changes gets a new name, and the old thumbnail is never shown for it.
    uint64_t hash = 1469598103934665603ull;
    // Changing the order of these two steps, or the key above, gives every file a new name, and
    // the thumbnails kept so far are no longer found.
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.png", static_cast<unsigned long long>(hash));
    return base::Paths::caches() / "thumbnails" / name;
}

// scanFolder() empties the selection with everything else, which is why the add button is turned
// off without looking at it. Drawn thumbnails are dropped from memory too, but can come back from
// the kept files.
void PhotoPicker::reload()
{
    scanFolder();
    if (m_collectionView)
        m_collectionView->reloadData();
    if (m_addButton)
        m_addButton->setEnabled(false);
}

// Draws on the calling thread and may take a while; the cells use shownThumbnail() instead. The
// result is stored even when it is null, so a file that cannot be drawn is tried once per list.
Ref<gfx::Image> PhotoPicker::thumbnail(size_t index)
{
    if (index >= m_items.size())
        return nullptr;
    if (!m_thumbnails[index])
        m_thumbnails[index] = makeThumbnail(m_items[index]);
    return *m_thumbnails[index];
}

Ref<gfx::Image> PhotoPicker::shownThumbnail(size_t index)
{
    if (index >= m_items.size())
        return nullptr;
    if (m_thumbnails[index])
        return *m_thumbnails[index];
    // A drawing is under way already. Cells are configured again with each change of the
    // selection, and without this mark each time would start another one.
    if (m_thumbnailsPending[index])
        return nullptr;
    // Decoding a picture or a movie's first frame takes long enough to stall scrolling: it is done on a
    // worker, and the cell shows it when it comes.
    m_thumbnailsPending[index] = true;
    auto weakSelf = base::weakSelf(this);
    // The item is copied because m_items may be replaced while the worker runs. The file travels
    // back with the image so that the result can be placed by path when its index no longer fits.
    base::DispatchQueue::global().async([weakSelf, index, item = m_items[index]] {
        Ref<gfx::Image> image = makeThumbnail(item);
        base::DispatchQueue::main().async([weakSelf, index, file = item.file(), image] {
            if (auto self = weakSelf.lock())
                self->thumbnailDidLoad(index, file, image);
        });
    });
    return nullptr;
}

void PhotoPicker::thumbnailDidLoad(size_t index, const std::filesystem::path& file, Ref<gfx::Image> image)
{
    // The list may have changed meanwhile (the pictures folder joined it): the file finds its place.
    if (index >= m_items.size() || m_items[index].file() != file) {
        auto found = std::find_if(
            m_items.begin(), m_items.end(), [&](const PhotoPickerResult& item) { return item.file() == file; });
        // The file has left the list, and its pending mark went with the old arrays, so there is
        // nothing to undo.
        if (found == m_items.end())
            return;
        index = static_cast<size_t>(found - m_items.begin());
    }
    m_thumbnailsPending[index] = false;
    // thumbnail() may have filled the place in the meantime; the first result stays.
    if (!m_thumbnails[index])
        m_thumbnails[index] = image;
    if (!m_collectionView)
        return;
    // An item out of view may have no cell; its picture then waits in m_thumbnails until
    // cellForItem() asks for it.
    if (auto* cell = dynamic_cast<PhotoPickerCell*>(m_collectionView->cellForItem({ 0, index })))
        cell->imageView().setImage(*m_thumbnails[index]);
}

void PhotoPicker::loadView()
{
    auto root = ui::View::create();
    // The title and the path field draw in the appearance's label colours, so the ground follows it too.
    ui::DynamicBackground::set(*root, ui::DynamicColor::systemBackground());

    m_cancelButton = ui::Button::create();
    m_cancelButton->setTitle("Cancel");
    m_cancelButton->addTarget(
        this, [this](ui::Control&) { cancel(); }, ui::ControlEvent::TouchUpInside);
    setEscapeButton(m_cancelButton);

    m_titleLabel = ui::Label::create();
    m_titleLabel->setText(title(m_configuration.filter));
    m_titleLabel->setTextAlignment(text::TextAlignment::Center);

    m_addButton = ui::Button::create();
    m_addButton->setTitle("Add");
    m_addButton->setEnabled(false);
    m_addButton->addTarget(
        this, [this](ui::Control&) { add(); }, ui::ControlEvent::TouchUpInside);
    // Return adds the chosen photos, unless a path is typed (the Open button is in front and takes it then).
    m_addButton->setKeyEquivalents({ ui::Key::Return });

    m_pathField = ui::TextField::create();
    m_pathField->setPlaceholder("Open a file by its path");

    m_openButton = ui::Button::create();
    m_openButton->setTitle("Open");
    // An empty field names no file: nothing to open.
    m_openButton->addTarget(
        this,
        [this](ui::Control&) {
            if (!m_pathField->text().empty())
                openFile(m_pathField->text());
        },
        ui::ControlEvent::TouchUpInside);
    // Return opens the path typed, as this button does.
    m_pathField->addTarget(
        this,
        [this](ui::Control&) {
            // The open button holds the Return key only while the field has text; once the field
            // is empty again, Return is left to the add button.
            std::vector<ui::Key> keys;
            if (!m_pathField->text().empty())
                keys.push_back(ui::Key::Return);
            m_openButton->setKeyEquivalents(std::move(keys));
        },
        ui::ControlEvent::EditingChanged);

    m_browseButton = ui::Button::create();
    m_browseButton->setTitle("Browse");
    m_browseButton->setAccessibilityIdentifier("browseButton");
    m_browseButton->addTarget(
        this, [this](ui::Control&) { browse(); }, ui::ControlEvent::TouchUpInside);

    auto layout = ui::CollectionViewFlowLayout::create();
    layout->setLineAlignment(ui::FlowLineAlignment::Leading);
    m_collectionView = ui::CollectionView::create({}, layout);
    m_collectionView->registerClass<PhotoPickerCell>(PhotoPickerCell::kReuseIdentifier);
    // Set even when the limit is 1: the limit is kept by collectionViewShouldSelectItem() and
    // collectionViewDidSelectItem(), not by the view.
    m_collectionView->setAllowsMultipleSelection(true);
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);

    for (const Ref<ui::View>& view : std::initializer_list<Ref<ui::View>> {
             m_cancelButton, m_titleLabel, m_addButton, m_pathField, m_openButton, m_browseButton, m_collectionView })
        root->addSubview(view);
    setView(root);
}

void PhotoPicker::viewDidLayoutSubviews()
{
    gfx::Rect bounds = view().bounds();
    double width = bounds.size.width;
    double buttonWidth = 80;
    m_cancelButton->setFrame({ 0, 0, buttonWidth, kBarHeight });
    // At a width of 400 the title gets 400 - 160 = 240, and the path field below gets 400 - 128 -
    // 8 = 264, ending where the open button starts. The lower bound of 0 keeps a very narrow
    // window from giving negative widths.
    m_titleLabel->setFrame({ buttonWidth, 0, std::max(0.0, width - 2 * buttonWidth), kBarHeight });
    m_addButton->setFrame({ width - buttonWidth, 0, buttonWidth, kBarHeight });
    double smallButtonWidth = 64;
    m_pathField->setFrame({ 8, kBarHeight, std::max(0.0, width - 2 * smallButtonWidth - 8), kBarHeight });
    m_openButton->setFrame({ width - 2 * smallButtonWidth, kBarHeight, smallButtonWidth, kBarHeight });
    m_browseButton->setFrame({ width - smallButtonWidth, kBarHeight, smallButtonWidth, kBarHeight });
    double top = 2 * kBarHeight;
    m_collectionView->setFrame({ 0, top, width, std::max(0.0, bounds.size.height - top) });
}

size_t PhotoPicker::numberOfItems(ui::CollectionView&, size_t)
{
    return m_items.size();
}

Ref<ui::CollectionViewCell> PhotoPicker::cellForItem(ui::CollectionView& collectionView, ui::IndexPath indexPath)
{
    auto cell = collectionView.dequeueReusableCell(PhotoPickerCell::kReuseIdentifier, indexPath);
    if (auto* pickerCell = dynamic_cast<PhotoPickerCell*>(cell.get())) {
        // The item's place in the order of the taps, counted from 1: the selection {5, 2} numbers
        // item 5 as 1 and item 2 as 2. An item that is not chosen has no number.
        std::optional<size_t> number;
        auto position = std::find(m_selection.begin(), m_selection.end(), indexPath.item);
        if (position != m_selection.end())
            number = static_cast<size_t>(position - m_selection.begin()) + 1;
        pickerCell->configure(shownThumbnail(indexPath.item), m_items[indexPath.item].kind(), number);
    }
    return cell;
}

bool PhotoPicker::collectionViewShouldSelectItem(ui::CollectionView&, ui::IndexPath)
{
    size_t limit = m_configuration.selectionLimit;
    // 0 means no limit. With a limit of 1 another tap is let through, since
    // collectionViewDidSelectItem() swaps the old choice for the new one; with a limit of 3 a
    // fourth tap is refused.
    return limit == 0 || limit == 1 || m_selection.size() < limit;
}

void PhotoPicker::collectionViewDidSelectItem(ui::CollectionView& collectionView, ui::IndexPath indexPath)
{
    if (indexPath.item >= m_items.size())
        return;
    if (m_configuration.selectionLimit == 1) {
        for (size_t previous : m_selection) {
            if (previous != indexPath.item)
                collectionView.deselectItem({ 0, previous }, false);
        }
        m_selection.clear();
    }
    // An index listed twice would be returned twice by add().
    if (std::find(m_selection.begin(), m_selection.end(), indexPath.item) == m_selection.end())
        m_selection.push_back(indexPath.item);
    selectionDidChange();
}

void PhotoPicker::collectionViewDidDeselectItem(ui::CollectionView&, ui::IndexPath indexPath)
{
    // Later picks move up: taking 5 out of {5, 2, 7} makes 2 the first and 7 the second.
    std::erase(m_selection, indexPath.item);
    selectionDidChange();
}

std::optional<gfx::Size> PhotoPicker::collectionViewSizeForItem(
    ui::CollectionView& collectionView, ui::CollectionViewLayout&, ui::IndexPath)
{
    double width = collectionView.bounds().size.width;
    // The fewest columns that keep a cell within kMaxItemSide, but at least kColumns. A row of n
    // cells has n - 1 gaps, hence the spacing added to both parts of the division. Were the
    // spacing 2, the largest side 120 and kColumns 3, a width of 400 would give ceil(402 / 122) =
    // 4 columns, each (400 - 6) / 4 = 98.5 wide, rounded down to 98.
    int columns = std::max(kColumns, int(std::ceil((width + kItemSpacing) / (kMaxItemSide + kItemSpacing))));
    double side = (width - (columns - 1) * kItemSpacing) / columns;
    // Rounding down keeps a row from growing wider than the view, and the bound of 1 keeps the
    // size positive while the view has no width yet.
    side = std::max(1.0, std::floor(side));
    return gfx::Size { side, side };
}

std::optional<double> PhotoPicker::collectionViewMinimumLineSpacingForSection(
    ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    return kItemSpacing;
}

std::optional<double> PhotoPicker::collectionViewMinimumInteritemSpacingForSection(
    ui::CollectionView&, ui::CollectionViewLayout&, size_t)
{
    return kItemSpacing;
}

void PhotoPicker::selectionDidChange()
{
    m_addButton->setEnabled(!m_selection.empty());
    // One deselection can change the numbers of several cells, so all the visible ones are
    // configured again. Others get their number from cellForItem() when they appear.
    for (auto indexPath : m_collectionView->indexPathsForVisibleItems()) {
        auto* cell = dynamic_cast<PhotoPickerCell*>(m_collectionView->cellForItem(indexPath));
        if (!cell || indexPath.item >= m_items.size())
            continue;
        std::optional<size_t> number;
        auto position = std::find(m_selection.begin(), m_selection.end(), indexPath.item);
        if (position != m_selection.end())
            number = static_cast<size_t>(position - m_selection.begin()) + 1;
        cell->configure(shownThumbnail(indexPath.item), m_items[indexPath.item].kind(), number);
    }
}

void PhotoPicker::add()
{
    std::vector<PhotoPickerResult> results;
    for (size_t index : m_selection)
        results.push_back(m_items[index]);
    finish(std::move(results));
}

void PhotoPicker::cancel()
{
    // An empty list tells the completion that nothing was picked.
    finish({});
}

void PhotoPicker::openFile(const std::filesystem::path& file)
{
    // A file the filter does not allow brings up an alert and leaves the screen as it is. One that
    // fits ends the picking by itself, and whatever is chosen in the grid is not returned with it.
    auto kind = file.empty() ? std::nullopt : PhotoPickerResult::kindOfFile(file);
    if (!kind || !allows(*kind)) {
        showCannotOpen(file);
        return;
    }
    finish({ PhotoPickerResult(*kind, file) });
}

desktop::FileChooserRequest PhotoPicker::fileChooserRequest(const PhotoPickerConfiguration& configuration)
{
    desktop::FileChooserRequest request;
    request.title = title(configuration.filter);
    // No limit (0) allows several files as well. A limit such as 3 is not part of the request;
    // fileChooserDidAnswer() cuts the answer down to it.
    request.multiple = configuration.selectionLimit != 1;
    std::vector<std::string> imageTypes { "image/png", "image/jpeg", "image/gif", "image/webp" };
    std::vector<std::string> imagePatterns { "*.png", "*.jpg", "*.jpeg", "*.gif", "*.webp", "*.PNG", "*.JPG", "*.JPEG",
        "*.GIF", "*.WEBP" };
    std::vector<std::string> movieTypes { "video/mp4", "video/quicktime", "video/x-m4v" };
    std::vector<std::string> moviePatterns { "*.mp4", "*.mov", "*.m4v", "*.MP4", "*.MOV", "*.M4V" };
    switch (configuration.filter) {
    case PhotoPickerFilter::Images:
        request.filterName = "Pictures";
        request.mimeTypes = imageTypes;
        request.patterns = imagePatterns;
        break;
    case PhotoPickerFilter::Videos:
        request.filterName = "Videos";
        request.mimeTypes = movieTypes;
        request.patterns = moviePatterns;
        break;
    case PhotoPickerFilter::Any:
        request.filterName = "Pictures and videos";
        request.mimeTypes = imageTypes;
        request.mimeTypes.insert(request.mimeTypes.end(), movieTypes.begin(), movieTypes.end());
        request.patterns = imagePatterns;
        request.patterns.insert(request.patterns.end(), moviePatterns.begin(), moviePatterns.end());
        break;
    }
    std::error_code error;
    if (auto pictures = desktop::picturesFolder(); pictures && std::filesystem::is_directory(*pictures, error))
        request.folder = *pictures;
    return request;
}

void PhotoPicker::browse()
{
    // One chooser at a time; the grid stays usable while it is open.
    if (m_browsing)
        return;
    // Stays set until fileChooserDidAnswer() or closeFileChooser() clears it and turns the button
    // back on.
    m_browsing = true;
    if (m_browseButton)
        m_browseButton->setEnabled(false);
    auto weakSelf = base::weakSelf(this);
    auto answered = [weakSelf](desktop::FileChooserAnswer answer) {
        if (auto self = weakSelf.lock())
            self->fileChooserDidAnswer(std::move(answer));
    };
    auto request = fileChooserRequest(m_configuration);
    // A function in m_fileChooser takes the place of the desktop's chooser; either way the result
    // is held in m_openChooser, which closeFileChooser() looks at.
    if (m_fileChooser)
        m_openChooser = m_fileChooser(std::move(request), std::move(answered));
    else
        m_openChooser = desktop::FileChooser::open(std::move(request), std::move(answered));
}

void PhotoPicker::fileChooserDidAnswer(desktop::FileChooserAnswer answer)
{
    // Put back before the answer is looked at, so browse() can be used again whichever way out is
    // taken below.
    m_openChooser = nullptr;
    m_browsing = false;
    if (m_browseButton)
        m_browseButton->setEnabled(true);
    using Outcome = desktop::FileChooserAnswer::Outcome;
    if (answer.outcome == Outcome::Cancelled)
        return;
    if (answer.outcome == Outcome::Unavailable) {
        showNoFileChooser(answer);
        return;
    }
    // A single file goes through openFile(), which names it in the alert when it does not fit.
    // Among several, those that do not fit are passed over silently and the limit ends the loop:
    // with a limit of 2, a text file followed by pictures A, B and C gives A and B.
    if (answer.files.size() == 1) {
        openFile(answer.files.front());
        return;
    }
    std::vector<PhotoPickerResult> results;
    for (const auto& file : answer.files) {
        auto kind = PhotoPickerResult::kindOfFile(file);
        if (!kind || !allows(*kind))
            continue;
        if (m_configuration.selectionLimit != 0 && results.size() == m_configuration.selectionLimit)
            break;
        results.emplace_back(*kind, file);
    }
    if (results.empty()) {
        showCannotOpen(answer.files.front());
        return;
    }
    finish(std::move(results));
}

void PhotoPicker::closeFileChooser()
{
    // With no chooser open there is nothing to do, so finish() can call this however the picking
    // ended.
    if (!m_openChooser)
        return;
    m_openChooser = nullptr;
    m_browsing = false;
    if (m_browseButton)
        m_browseButton->setEnabled(true);
}

void PhotoPicker::showNoFileChooser(const desktop::FileChooserAnswer& answer)
{
    // Said in words of the desktop, not of its message bus: what to install, and the way that works meanwhile.
    std::string message = answer.noneInstalled
        ? "This computer has no file chooser. Installing one of the packages xdg-desktop-portal-gtk, zenity or "
          "kdialog adds one."
        : "The file chooser could not be opened (" + answer.message + ").";
    message += " Meanwhile, type the file's path, or pick from the pictures here.";
    auto alert = ui::AlertController::create("No file chooser", message, ui::AlertControllerStyle::Alert);
    auto weakSelf = base::weakSelf(this);
    auto typePath = ui::AlertAction::create("Type a Path", ui::AlertActionStyle::Default, [weakSelf](ui::AlertAction&) {
        if (auto self = weakSelf.lock())
            self->m_pathField->becomeFirstResponder();
    });
    alert->addAction(ui::AlertAction::create("OK", ui::AlertActionStyle::Cancel));
    alert->addAction(typePath);
    alert->setPreferredAction(typePath);
    present(alert, true);
}

void PhotoPicker::showCannotOpen(const std::filesystem::path& file)
{
    std::string message = m_configuration.filter == PhotoPickerFilter::Videos
        ? "\"" + file.string() + "\" is not a video."
        : "\"" + file.string() + "\" is not a picture or video that can be opened.";
    if (m_configuration.filter == PhotoPickerFilter::Images)
        message = "\"" + file.string() + "\" is not a picture that can be opened.";
    auto alert = ui::AlertController::create("Cannot open the file", message, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("OK"));
    present(alert, true);
}

void PhotoPicker::finish(std::vector<PhotoPickerResult> results)
{
    // A desktop chooser still open would stay in front on its own, its pick going nowhere.
    closeFileChooser();
    if (!m_completion)
        return;
    // Copied so the completion may release this screen.
    auto completion = m_completion;
    // Has to stay the last step: no member may be used once the completion has run.
    completion(std::move(results));
}

} // namespace photos

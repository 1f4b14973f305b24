#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/desktop/FileChooser.h"
#include "platform/gfx/Forward.h"
#include "platform/photos/PhotoPickerResult.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "platform/ui/screens/ViewController.h"

namespace ui {
class Button;
class CollectionView;
class Label;
class TextField;
} // namespace ui

namespace photos {

enum class PhotoPickerFilter {
    Any,
    // Still pictures and GIFs.
    Images,
    Videos,
};

struct PhotoPickerConfiguration {
    PhotoPickerFilter filter { PhotoPickerFilter::Any };
    // How many items may be picked; 0 means no limit.
    size_t selectionLimit { 1 };
};

// The photo picker screen: a grid of the pictures, GIFs and movies of the app's own folder and of the user's
// pictures folder with its sub-folders (newest file first, ties by name), each with a thumbnail; a path field
// to open any file instead, and "Browse", which opens the desktop's own file chooser (while the grid stays
// usable; without a desktop chooser an alert says so and the grid remains). Tapping items selects them up
// to the limit (with a limit of one a tap replaces the selection); "Add" returns the picked items in the
// order they were tapped, "Cancel" returns none, and opening a path returns that one file, or shows an
// alert when it is no picture or movie the filter allows. The completion runs once per answer; the caller
// dismisses the screen. Thumbnails (a movie's first frame) are made on a worker when first displayed, shown
// when they come and kept, in memory and in the caches folder for the next time; a file that cannot be decoded
// shows an empty cell. Main thread only.
class PhotoPicker final : public ui::ViewController,
                          private ui::CollectionViewDataSource,
                          private ui::CollectionViewDelegateFlowLayout {
public:
    using Completion = std::function<void(std::vector<PhotoPickerResult>)>;

    static constexpr double kBarHeight = 44;
    static constexpr double kItemSpacing = 2;
    // At least this many to a row; more on a wide window, so a cell stays about the size of a phone's.
    static constexpr int kColumns = 3;
    static constexpr double kMaxItemSide = 160;
    static constexpr int kThumbnailSize = 256;

    // The user's pictures folder is searched this deep, for at most this many files.
    static constexpr int kMaximumFolderDepth = 6;
    static constexpr size_t kMaximumListedFiles = 5000;

    // Shows the chooser; the completion runs on the main queue. The handle, when there is one, closes the chooser when
    // the picker is done with it. Replaceable for tests.
    using FileChooserFunction = std::function<std::unique_ptr<desktop::FileChooserHandle>(
        desktop::FileChooserRequest, std::function<void(desktop::FileChooserAnswer)>)>;

    // With a folder only that folder is listed; without one, the app's folder base::Paths::photos() and the
    // user's pictures folder (desktop::picturesFolder()) with its sub-folders.
    PhotoPicker(PhotoPickerConfiguration, Completion, std::optional<std::filesystem::path> folder = std::nullopt);
    ~PhotoPicker() override;

    // The bar's title: what the grid holds under the filter.
    static std::string title(PhotoPickerFilter);

    const PhotoPickerConfiguration& configuration() const { return m_configuration; }
    // The grid's items, in grid order.
    const std::vector<PhotoPickerResult>& items() const { return m_items; }
    // Indices into items(), in the order they were picked.
    const std::vector<size_t>& selection() const { return m_selection; }
    // The item's thumbnail, made now if needed; null when the file cannot be decoded.
    Ref<gfx::Image> thumbnail(size_t index);
    // The item's thumbnail if it was made; else null, and it is being made off the main thread.
    Ref<gfx::Image> shownThumbnail(size_t index);
    // Lists the folder again; the selection is cleared. The app's own folder shows at once; the user's pictures
    // folder is walked off the main thread and its files join the grid when the walk is done (picks and
    // thumbnails made meanwhile are kept).
    void reload();
    // Whether the pictures folder is still being walked.
    bool isScanningForTesting() const { return m_scanning; }

    // Answers as the buttons do.
    void add();
    void cancel();
    void openFile(const std::filesystem::path&);
    void browse();
    void setFileChooserForTesting(FileChooserFunction chooser) { m_fileChooser = std::move(chooser); }
    // What the desktop chooser is asked for under the filter.
    static desktop::FileChooserRequest fileChooserRequest(const PhotoPickerConfiguration&);
    // Where the thumbnail of `file` is kept between runs; none when the file cannot be read.
    static std::optional<std::filesystem::path> keptThumbnailPath(const std::filesystem::path& file);

    // The picker's controls, its view loaded first.
    ui::CollectionView& collectionView() { return loaded(m_collectionView); }
    ui::Button& addButton() { return loaded(m_addButton); }
    ui::Button& cancelButton() { return loaded(m_cancelButton); }
    ui::Label& titleLabel() { return loaded(m_titleLabel); }
    ui::TextField& pathFieldForTesting() { return loaded(m_pathField); }
    ui::Button& openButtonForTesting() { return loaded(m_openButton); }
    ui::Button& browseButton() { return loaded(m_browseButton); }

    void loadView() override;
    void viewDidLayoutSubviews() override;

private:
    template<typename T> T& loaded(const Ref<T>& control)
    {
        loadViewIfNeeded();
        return *control;
    }
    size_t numberOfItems(ui::CollectionView&, size_t section) override;
    Ref<ui::CollectionViewCell> cellForItem(ui::CollectionView&, ui::IndexPath) override;
    bool collectionViewShouldSelectItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidSelectItem(ui::CollectionView&, ui::IndexPath) override;
    void collectionViewDidDeselectItem(ui::CollectionView&, ui::IndexPath) override;
    std::optional<gfx::Size> collectionViewSizeForItem(
        ui::CollectionView&, ui::CollectionViewLayout&, ui::IndexPath) override;
    std::optional<double> collectionViewMinimumLineSpacingForSection(
        ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;
    std::optional<double> collectionViewMinimumInteritemSpacingForSection(
        ui::CollectionView&, ui::CollectionViewLayout&, size_t) override;

    bool allows(PickedMediaKind) const;
    static bool allowsKind(PhotoPickerFilter, PickedMediaKind);
    void scanFolder();
    // Replaces the grid's items; with keepWhatWasMade, thumbnails and picks of files still listed stay.
    void setItems(std::vector<PhotoPickerResult>, bool keepWhatWasMade);
    void scanDidFinish(std::vector<PhotoPickerResult>);
    void selectionDidChange();
    void thumbnailDidLoad(size_t index, const std::filesystem::path&, Ref<gfx::Image>);
    void finish(std::vector<PhotoPickerResult>);
    void showCannotOpen(const std::filesystem::path&);
    void fileChooserDidAnswer(desktop::FileChooserAnswer);
    void closeFileChooser();
    void showNoFileChooser(const desktop::FileChooserAnswer&);

    PhotoPickerConfiguration m_configuration;
    Completion m_completion;
    std::optional<std::filesystem::path> m_folder;
    std::vector<PhotoPickerResult> m_items;
    // Null inside means tried and failed.
    std::vector<std::optional<Ref<gfx::Image>>> m_thumbnails;
    std::vector<bool> m_thumbnailsPending;
    // Counts folder scans, so the answer of an older walk is dropped.
    size_t m_scanGeneration { 0 };
    bool m_scanning { false };
    // Answers from workers reach the screen only while this lives (main thread).
    std::shared_ptr<const bool> m_alive { std::make_shared<const bool>(true) };
    std::vector<size_t> m_selection;
    Ref<ui::Button> m_cancelButton;
    Ref<ui::Label> m_titleLabel;
    Ref<ui::Button> m_addButton;
    Ref<ui::TextField> m_pathField;
    Ref<ui::Button> m_openButton;
    Ref<ui::Button> m_browseButton;
    FileChooserFunction m_fileChooser;
    // The desktop chooser Browse opened, while it is open: closed when the picker finishes or goes.
    std::unique_ptr<desktop::FileChooserHandle> m_openChooser;
    bool m_browsing { false };
    Ref<ui::CollectionView> m_collectionView;
};

} // namespace photos

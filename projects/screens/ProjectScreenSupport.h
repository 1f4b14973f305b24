#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "controls/ScreenBuilders.h"
#include "platform/base/Ref.h"
#include "platform/gfx/Forward.h"
#include "platform/gfx/Rect.h"
#include "projects/store/Forward.h"

namespace base {
struct Notification;
}

namespace ui {
class Button;
class Layer;
class CollectionView;
class CollectionViewLayout;
class Label;
class NavigationController;
class View;
class ViewController;
}

// Shared pieces of the project screens. Main thread.
namespace projectscreens {

// The screens' view builders, shared with other lists of the same look.
using controls::makeButton;
using controls::makeLabel;
using controls::setSymbol;

// The bars across the top of the project screens: this high, their 36-high buttons 10 from the top and 8
// from the sides.
constexpr double kBarHeight = 56;
// A bar across `width`, following the screen's width, added to `parent`.
Ref<ui::View> addBar(ui::View& parent, double width, const std::string& identifier);
// The back chevron at a bar's left.
Ref<ui::Button> addBackButton(ui::View& bar, std::function<void()> action);
// A bar's centred title, `inset` free on both sides, following the bar's width.
Ref<ui::Label> addBarTitle(
    ui::View& bar, const std::string& text, const std::string& identifier, double width, double inset);
// A button `buttonWidth` wide at a bar's right edge, staying there; `action` (when given) runs on a tap.
Ref<ui::Button> addTrailingButton(ui::View& bar, const std::string& title, const std::string& identifier, double width,
    double buttonWidth, std::function<void()> action = {});
// Shows a button's title in the red of steps that cannot be undone.
void setDestructiveTitle(ui::Button&);
// A hairline rim round a project's picture (or a control on it): a white design on a white page, or a black one
// on a dark page, still shows where it ends.
void showEdge(ui::Layer&);

// The bar a project list shows instead of its own in its select mode: Cancel at the left, the count of
// selected projects in the middle, a destructive button at the right.
struct SelectBar {
    Ref<ui::View> view;
    Ref<ui::Button> cancel;
    Ref<ui::Label> count;
    Ref<ui::Button> remove;
};
struct SelectBarNames {
    std::string bar;
    std::string cancel;
    std::string remove;
    std::string removeTitle;
    double removeWidth;
};
SelectBar addSelectBar(ui::View& parent, double width, const SelectBarNames&, std::function<void()> onCancel,
    std::function<void()> onRemove);

// A project list's top bars as its screen keeps them: its own bar, and the select bar shown in its place in
// select mode.
struct SelectBars {
    WeakRef<ui::View> main;
    WeakRef<ui::View> select;
    WeakRef<ui::Label> count;
    WeakRef<ui::Button> remove;

    SelectBars() = default;
    SelectBars(const Ref<ui::View>& mainBar, const SelectBar&);
    // The select bar in place of the screen's own while `selecting`.
    void show(bool selecting) const;
    // How many projects are selected; the remove button works only when there is one.
    void showSelectedCount(size_t) const;
};

// 2 columns on a phone, 4 on a pad.
size_t columnCount();

// Gives a project screen's root view the app's main background of the appearance in force.
void setScreenBackground(ui::View&);

// Enables or disables a header button, dimming it while it is disabled.
void setButtonActive(ui::Button&, bool active);

// The header of a list with a select mode, as its screen keeps it: back, Delete (in its place while selecting)
// and Select (Done while selecting).
struct SelectModeHeader {
    WeakRef<ui::Button> back;
    WeakRef<ui::Button> select;
    WeakRef<ui::Button> remove;

    // Back hidden and Delete shown while `selecting`; Delete works only when something is selected.
    void show(bool selecting, bool anySelected) const;
    void showAnySelected(bool) const;
};
// Adds the header with its centred title to `root`: back pops `screen`; `tintedBack` draws the chevron in the
// app's colour, for the main background.
SelectModeHeader addSelectModeHeader(ui::View& root, ui::ViewController& screen, const std::string& title,
    bool tintedBack, std::function<void()> onDelete, std::function<void(ui::Button&)> onToggle);
// A list filling `root` below the header's bar, following its size.
Ref<ui::CollectionView> addListBelowBar(ui::View& root, Ref<ui::CollectionViewLayout>, const std::string& identifier);

// Opens a stored project in the editing screen on the navigation controller; nothing without one.
void openLocalProject(const std::string& projectId, ui::NavigationController*);

// The upload entry of the project sheets: shown only with a non-empty legacy token and a web project file.
bool canUploadProject(const std::string& projectId);
std::string uploadEntryTitle();
// Shows the HUD, uploads, and on the answer prints the result and dismisses the HUD.
void uploadProject(const std::string& projectId);

// Deletes a project from a list: the row (false and nothing else when that fails), the folder, the recent
// rows (posting the recent-projects notification when they went). A folder that stays after its row went
// is logged and the project database's reconciliation of folders without rows is asked to run again.
bool deleteLocalProject(const std::string& projectId);
// Tells the person, once however many were refused together, that the projects file refused a change of theirs and
// why; `refused` says what did not happen ("Folder not renamed").
void tellChangeRefused(const std::string& refused);

// The selected entries of a list, in list order.
template<class Record> std::vector<Ref<Record>> selectedRecords(const std::vector<Ref<Record>>& list)
{
    std::vector<Ref<Record>> selected;
    for (auto& record : list) {
        if (record->isSelected)
            selected.push_back(record);
    }
    return selected;
}

// Asks before a step that cannot be undone: `message` with Cancel and a destructive `action` running
// `onConfirm`, presented from `presenter`.
void confirmDestructive(ui::ViewController& presenter, const std::string& message, const std::string& action,
    std::function<void()> onConfirm);

// Copies the favourite flag of the project a favourite notification carries onto that project in `list`.
void applyFavoriteChange(std::vector<Ref<LMLocalProject>>& list, const base::Notification&);

// Thumbnails of the project grids, decoded once per file version: keyed by path, modification time and size,
// bounded by count. A file that is missing gives none (and nothing is kept).
class ThumbnailCache {
public:
    static ThumbnailCache& shared();
    explicit ThumbnailCache(size_t capacity = 64);
    Ref<gfx::Image> image(const std::filesystem::path&);
    void clear();
    size_t count() const { return m_entries.size(); }
    size_t capacity() const { return m_capacity; }

private:
    using Key = std::tuple<std::string, std::int64_t, std::uintmax_t>;
    struct Entry {
        Ref<gfx::Image> image;
        std::list<Key>::iterator position;
    };
    size_t m_capacity;
    std::list<Key> m_order;
    std::map<Key, Entry> m_entries;
};

// The thumbnail of a stored project through the shared cache.
Ref<gfx::Image> projectThumbnail(const std::string& projectId);

} // namespace projectscreens

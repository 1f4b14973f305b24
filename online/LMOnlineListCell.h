#pragma once

#include <functional>
#include <optional>
#include <string>

#include "controls/LMListRows.h"
#include "platform/base/Ref.h"
#include "platform/base/Url.h"
#include "platform/ui/lists/CollectionViewDelegate.h"
#include "shell/AlertRequest.h"

namespace ui {
class Button;
class NavigationController;
class ViewController;
}

// What the online home rows share: a title, "See all" and a horizontal strip of items 10 points apart, 16
// points in from the sides; the screen that shows the row is found through the responder chain. Downloads
// of a tapped item show the HUD, let one pick travel at a time and end without effect once the row is gone.
// Main thread only.
class LMOnlineListCell : public controls::LMBaseListCell,
                         public ui::CollectionViewDataSource,
                         public ui::CollectionViewDelegateFlowLayout {
public:
    explicit LMOnlineListCell(const std::string& title);
    ~LMOnlineListCell() override;

    virtual void onSeeAll() { }
    void layoutSubviews() override;

protected:
    // The steps of the row's nib load, once its strip exists: the base's, then the row serves the strip.
    void finishLoading();
    // A row of type Row as its nib made it: built, then loaded once.
    template<typename Row> static Ref<Row> loaded()
    {
        auto row = base::makeRef<Row>();
        static_cast<LMOnlineListCell&>(*row).finishLoading();
        return row;
    }
    ui::ViewController* hostScreen() const;
    ui::NavigationController* hostNavigationController() const;
    // Pushes a screen on the host's navigation controller; nothing without one.
    void pushOnHost(const Ref<ui::ViewController>&);
    void presentOnHost(shell::AlertRequest);

    // GIF bytes of the address (none: nothing happens), then `done` with them; the failure alert otherwise.
    void fetchGIF(
        const std::optional<base::Url>&, std::function<void(const std::string&, const std::optional<base::Url>&)> done);
    // The MP4 of the address into the temporary video file, then `done` with the file; the failure alert
    // otherwise.
    void fetchGIFVideo(const std::optional<base::Url>&, std::function<void(const base::Url&)> done);
    // A row that has nothing to show because the device is offline says so with the offline alert, once a
    // screen shows the row (it loads before that); rows of one screen that all find themselves offline make
    // one alert between them.
    void sayOfflineOnceShown();

private:
    Ref<ui::Button> btnSeeAll;

    bool m_offlineAlertPending { false };
};

#pragma once

#include <optional>

#include "editor/screens/LMBorderGridPanel.h"
#include "platform/base/Json.h"
#include "platform/base/Url.h"

namespace ui {
class Label;
}

// The stickers of one leaf category of the sticker catalogue, ten to a page. A tap hands the sticker to the
// open canvas ("LM_selectedGraphicItemNotification" with {"url", "isBasicShape": false}) and closes the
// sticker browser. Main thread.
class LMStickerPickPanel : public LMBorderGridPanel {
public:
    static constexpr const char* kClassName = "LMStickerPickPanel";

    base::Json dicStickerInfo = base::Json::object();
    std::optional<base::Url> baseURL;

    void loadView() override;
    void viewDidLoad() override;

    size_t entryCount() const override;
    void configureCell(ui::CollectionViewCell&, size_t index) override;
    void didSelectEntry(size_t index) override;
    void clickOnBackButton();
    // The browser goes away: a presented one is dismissed, one in the editor's tool area pops to its root.
    static void closeBrowser(ui::ViewController& screen);

private:
    Ref<ui::Label> m_title;
};

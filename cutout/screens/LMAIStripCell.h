#pragma once

#include <optional>
#include <string>

#include "platform/base/Ref.h"
#include "platform/ui/lists/CollectionViewCell.h"

namespace kit {
class ImageLoadToken;
}
namespace ui {
class ImageView;
class Label;
}

// The "itemCell" of the AI screens' strips and grid. As a suggestion it is a rounded label (tag 100); as a
// style it is a preview (tag 100) with its caption (tag 102) under it, a hidden mark (tag 101) and the
// selection frame (tag 110). A reused cell calls off the preview it no longer shows. Main thread.
class LMAIStripCell final : public ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "itemCell";
    static constexpr double kCaptionHeight = 45;

    LMAIStripCell();
    ~LMAIStripCell() override;

    void showSuggestion(const std::string&);
    void showStyle(const std::string& thumbnail, const std::string& caption, bool selected);
    ui::Label& label() const { return *m_label; }

    void layoutSubviews() override;
    void prepareForReuse() override;

private:
    void cancelLoad();

    bool m_isStyle { false };
    Ref<ui::ImageView> m_imageView;
    Ref<ui::Label> m_label;
    Ref<ui::View> m_mark;
    Ref<ui::View> m_frame;
    Ref<kit::ImageLoadToken> m_load;
};

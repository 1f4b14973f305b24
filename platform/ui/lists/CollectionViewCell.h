#pragma once

#include <string>

#include "platform/ui/View.h"

namespace ui {

class CollectionView;

// One item of a collection view (the platform's collection view cell): content goes into contentView, over
// an optional background view and, while selected or highlighted, an optional selected background view.
// Cells are made by the collection view from registered factories and reused: prepareForReuse runs before
// a cell is handed out again. Main thread only.
class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(gfx::Rect frame = {});

    View& contentView() const { return *m_contentView; }
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(base::PassKey<CollectionView>, std::string identifier)
    {
        m_reuseIdentifier = std::move(identifier);
    }

    View* backgroundView() const { return m_backgroundView.get(); }
    void setBackgroundView(Ref<View>);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool);

    // Resets what configuring the cell for an item changed.
    virtual void prepareForReuse() { }
    // The size a self-sizing cell wants, given the layout's estimate: by default the bounding box of its
    // content views at their natural sizes, with the top-left margin repeated on the far sides.
    virtual gfx::Size preferredLayoutSize(gfx::Size estimated) const;

    void layoutSubviews() override;

private:
    Ref<View> m_contentView;
    Ref<View> m_backgroundView;
    std::string m_reuseIdentifier;
    bool m_selected { false };
    bool m_highlighted { false };
};

} // namespace ui

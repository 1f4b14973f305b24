#pragma once

#include <string>

#include "platform/ui/View.h"
#include "platform/ui/window/DynamicColor.h"

namespace ui {

class Label;
class TableView;

enum class TableViewCellSelectionStyle {
    None,
    Default,
};

// One row of a table view (the platform's table view cell): content goes into contentView; textLabel is
// made on first use. Selected or highlighted rows get a grey background unless the selection style is none.
// Cells are made by the table from registered factories and reused; prepareForReuse runs before a cell is
// handed out again. Main thread only.
class TableViewCell : public View {
public:
    static constexpr double kSeparatorInset = 16;

    explicit TableViewCell(gfx::Rect frame = {});

    View& contentView() const { return *m_contentView; }
    Label& textLabel();
    const std::string& reuseIdentifier() const { return m_reuseIdentifier; }
    void setReuseIdentifier(base::PassKey<TableView>, std::string identifier)
    {
        m_reuseIdentifier = std::move(identifier);
    }

    void setSelectionStyle(TableViewCellSelectionStyle);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool);

    // Shown by the table under every row but the last of a section.
    void setShowsSeparator(base::PassKey<TableView>, bool shows, DynamicColor);

    virtual void prepareForReuse() { }

    void layoutSubviews() override;
    void draw(gfx::GraphicsContext&, gfx::Rect dirtyRect) override;

private:
    Ref<View> m_contentView;
    Ref<Label> m_textLabel;
    Ref<View> m_separator;
    std::string m_reuseIdentifier;
    TableViewCellSelectionStyle m_selectionStyle { TableViewCellSelectionStyle::Default };
    bool m_selected { false };
    bool m_highlighted { false };
};

} // namespace ui

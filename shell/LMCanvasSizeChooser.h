#pragma once

// What the editing screen tells the design chooser it opens to resize the open design: a pick then goes to
// the design preview instead of a new editing screen.
class LMCanvasSizeChooser {
public:
    virtual ~LMCanvasSizeChooser() = default;
    virtual void setFromEditMode(bool) = 0;
};

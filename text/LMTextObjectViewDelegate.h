#pragma once

class LMTextObjectView;

class LMTextObjectViewDelegate {
public:
    virtual ~LMTextObjectViewDelegate() = default;
    // The user asked to edit this text (a tap on the selected object or a double tap).
    virtual void textObjectViewDidSelectEdit(LMTextObjectView&) { }
};

class LMTextObjectViewFontDelegate {
public:
    virtual ~LMTextObjectViewFontDelegate() = default;
    // A pinch or a handle drag changed the font size (points; 0 without a font).
    virtual void textObjectViewDidChangeFontSize(LMTextObjectView&, double) { }
};

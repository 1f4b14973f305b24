#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gfx {

// The rules of an SVG document's <style> elements, enough for what drawing programs export: selectors
// made of a type, an id and classes ("path", "#cell", ".st0", "rect.st0", "*"), in lists. Rules with other
// selectors (descendants, pseudo-classes, attributes) and at-rules are skipped.
class SvgStyleSheet {
public:
    using Declarations = std::vector<std::pair<std::string, std::string>>;

    void addRules(std::string_view css);
    bool isEmpty() const { return m_rules.empty(); }

    // The declarations that match the element, lowest priority first (by specificity, then source order).
    Declarations declarationsFor(std::string_view element, std::string_view id, std::string_view classAttribute) const;

    // "fill: red; stroke: blue" as name/value pairs; names lower-cased, values trimmed, !important dropped.
    static Declarations parseDeclarations(std::string_view);

private:
    struct Rule {
        std::string element;
        std::string id;
        std::vector<std::string> classes;
        int specificity { 0 };
        size_t order { 0 };
        Declarations declarations;
    };

    std::vector<Rule> m_rules;
};

} // namespace gfx

#include "platform/gfx/detail/SvgExpansion.h"

#include <string>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

namespace gfx::detail {

namespace {

    using Key = const void*;

    // The elements an element's drawing takes in besides itself: its child elements and what it refers to.
    std::vector<pugi::xml_node> dependencies(
        const pugi::xml_node& node, const std::unordered_map<std::string_view, pugi::xml_node>& ids)
    {
        std::vector<pugi::xml_node> result;
        for (pugi::xml_node child : node.children()) {
            if (child.type() == pugi::node_element)
                result.push_back(child);
        }
        auto refer = [&](std::string_view id) {
            if (auto found = ids.find(id); found != ids.end())
                result.push_back(found->second);
        };
        for (pugi::xml_attribute attribute : node.attributes()) {
            std::string_view name = attribute.name();
            std::string_view value = attribute.value();
            // The link may sit under any prefix bound to the XLink namespace.
            bool isLink = name == "href" || (name.size() > 5 && name.ends_with(":href"));
            if (isLink && value.starts_with('#')) {
                refer(value.substr(1));
                continue;
            }
            for (size_t at = value.find("url(#"); at != std::string_view::npos; at = value.find("url(#", at + 1)) {
                std::string_view rest = value.substr(at + 5);
                refer(rest.substr(0, rest.find_first_of(") \t\r\n'\"")));
            }
        }
        return result;
    }

    base::Error tooLarge(uint64_t maximumElements)
    {
        return base::makeError(
            base::ErrorCode::TooLarge, "SVG expands to more than " + std::to_string(maximumElements) + " elements");
    }

} // namespace

base::Expected<void> checkSvgExpansion(std::string_view xml, uint64_t maximumElements)
{
    pugi::xml_document document;
    pugi::xml_parse_result parsed
        = document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
    if (!parsed)
        return base::makeError(
            base::ErrorCode::Parse, std::string("SVG is not well-formed XML: ") + parsed.description());

    // The first element of an id is the one references reach.
    std::unordered_map<std::string_view, pugi::xml_node> ids;
    uint64_t elements = 0;
    for (pugi::xml_node node = document.first_child(); node;) {
        if (node.type() == pugi::node_element) {
            if (++elements > maximumElements)
                return tooLarge(maximumElements);
            if (pugi::xml_attribute id = node.attribute("id"))
                ids.try_emplace(id.value(), node);
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
    }

    // Depth first without recursion (a chain of references may be as long as the file allows), each element
    // counted once with all it draws; the counts stop growing past the maximum.
    struct Frame {
        pugi::xml_node node;
        std::vector<pugi::xml_node> pending;
        uint64_t count { 1 };
    };
    std::unordered_map<Key, uint64_t> counted;
    std::unordered_map<Key, bool> open;
    std::vector<Frame> stack;
    auto enter = [&](const pugi::xml_node& node) {
        open[node.internal_object()] = true;
        stack.push_back({ node, dependencies(node, ids), 1 });
    };
    enter(document.document_element());
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (!frame.pending.empty()) {
            pugi::xml_node next = frame.pending.back();
            frame.pending.pop_back();
            if (auto done = counted.find(next.internal_object()); done != counted.end()) {
                frame.count += done->second;
                if (frame.count > maximumElements)
                    return tooLarge(maximumElements);
                continue;
            }
            // A reference to an enclosing element draws nothing (the renderer skips it).
            if (!open[next.internal_object()])
                enter(next);
            continue;
        }
        uint64_t count = frame.count;
        Key key = frame.node.internal_object();
        open[key] = false;
        counted[key] = count;
        stack.pop_back();
        if (!stack.empty()) {
            stack.back().count += count;
            if (stack.back().count > maximumElements)
                return tooLarge(maximumElements);
        }
    }
    return {};
}

} // namespace gfx::detail

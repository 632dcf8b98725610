/*
 * Gathers the text below a node in one preorder walk over child, sibling and parent links, while a
 * node that carries its text itself answers with its own value.
 */
#include "platform/XML/TextContent.h"

#include <xercesc/dom/DOMNode.hpp>

namespace ConfinedXML {

std::u16string textContent(const xercesc::DOMNode& node)
{
    using xercesc::DOMNode;
    const auto holdsText = [](const DOMNode& item) {
        const DOMNode::NodeType type = item.getNodeType();
        return type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE;
    };
    if (holdsText(node) || node.getNodeType() == DOMNode::ATTRIBUTE_NODE ||
        node.getNodeType() == DOMNode::COMMENT_NODE || node.getNodeType() == DOMNode::PROCESSING_INSTRUCTION_NODE) {
        const XMLCh* value = node.getNodeValue();
        return value ? value : u"";
    }

    std::u16string text;
    const DOMNode* item = node.getFirstChild();
    while (item) {
        if (holdsText(*item)) {
            if (const XMLCh* value = item->getNodeValue())
                text += value;
        }
        // Only elements and entity references are entered.
        const bool entersChildren =
            item->getNodeType() == DOMNode::ELEMENT_NODE || item->getNodeType() == DOMNode::ENTITY_REFERENCE_NODE;
        if (entersChildren && item->getFirstChild()) {
            item = item->getFirstChild();
            continue;
        }
        // Climbs to the nearest ancestor with a next sibling: if b holds x and y follows b, the
        // walk climbs from x to b and goes on to y. Meeting the start node ends it, before that
        // node's own siblings.
        while (item != &node && !item->getNextSibling())
            item = item->getParentNode();
        item = item == &node ? nullptr : item->getNextSibling();
    }
    return text;
}

} // namespace ConfinedXML

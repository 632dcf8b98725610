#pragma once

#include <xercesc/util/XercesDefs.hpp>

#include <string>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace ConfinedXML {

/// The text of a node and all that it holds, as the DOM's text content: the character data in document order,
/// without comments and processing instructions. It walks the tree without recursion, in time linear in its size.
std::u16string textContent(const xercesc::DOMNode& node);

} // namespace ConfinedXML

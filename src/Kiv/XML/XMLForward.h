#pragma once

// Lets headers name the DOM types without the cost of the DOM's own headers.

#include <xercesc/util/XercesDefs.hpp>

#include <memory>

namespace XERCES_CPP_NAMESPACE {
class DOMDocument;
class DOMElement;
class DOMNode;
class ErrorHandler; // NOLINT(bugprone-forward-declaration-namespace): Xerces has its own.
class InputSource;
} // namespace XERCES_CPP_NAMESPACE

namespace Kiv::XML {

/// Null means that there is no document. A document keeps the XML libraries running for as long as it lives.
using DOMDocument_ptr = std::shared_ptr<xercesc::DOMDocument>;

} // namespace Kiv::XML

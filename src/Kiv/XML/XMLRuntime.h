#pragma once

#include "platform/XML/ParserHold.h"

namespace Kiv::XML {

class SchemaValidator;
class XSLTProcessor;

/// Keeps the XML and XSLT libraries running. The first object that needs them starts them; the last one drops the
/// compiled schemas and stylesheets and stops them. Objects may come and go on any thread.
///
/// The library holds one from start-up to shut-down that starts nothing, so that a job that does no XML work does not
/// start the parser, and one that does starts it once. Every document and every operation of `XMLManager` holds one
/// that starts them, so that nothing is released into libraries that have already stopped.
class XMLRuntime {
public:
    using Start = ConfinedXML::ParserHold::Start;

    /// Throws `IOError` if the parser cannot start for want of its module.
    explicit XMLRuntime(Start start = Start::now);
    XMLRuntime(const XMLRuntime& other);
    XMLRuntime& operator=(const XMLRuntime&) { return *this; }
    ~XMLRuntime();

    /// The holders of what has been compiled since the libraries started.
    SchemaValidator& validator() const;
    XSLTProcessor& xsltProcessor() const;

private:
    ConfinedXML::ParserHold m_parser;
};

} // namespace Kiv::XML

#pragma once

namespace Kiv::XML {

class SchemaValidator;
class XSLTProcessor;

/// Keeps the XML and XSLT libraries running. The first object starts them; the last one drops the compiled
/// schemas and stylesheets and stops them. Objects may come and go on any thread.
///
/// The library holds one from start-up to shut-down. So does every document and every operation of
/// `XMLManager`, so that nothing is released into libraries that have already stopped.
class XMLRuntime {
public:
    XMLRuntime();
    XMLRuntime(const XMLRuntime&) : XMLRuntime() {}
    XMLRuntime& operator=(const XMLRuntime&) = default;
    ~XMLRuntime();

    /// The holders of what has been compiled since the libraries started.
    SchemaValidator& validator() const;
    XSLTProcessor& xsltProcessor() const;
};

} // namespace Kiv::XML

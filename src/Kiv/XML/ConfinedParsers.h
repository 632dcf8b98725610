#pragma once

#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/util/SecurityManager.hpp>

// Documents come from hosts, files and web services, so every parse uses one of these two parsers. They open no
// file or URL that a document names, and they stop entities that expand without bound. Both know namespaces and
// do not validate unless told to.

namespace Kiv::XML {

/// Builds a DOM document.
class ConfinedDOMParser final : public xercesc::XercesDOMParser {
public:
    ConfinedDOMParser()
    {
        setDoNamespaces(true);
        setDisableDefaultEntityResolution(true);
        setLoadExternalDTD(false);
        setSecurityManager(&m_limits);
    }

private:
    xercesc::SecurityManager m_limits;
};

/// Streams a document to its handlers.
class ConfinedSAXParser final : public xercesc::SAX2XMLReaderImpl {
public:
    /// The pool of compiled schemas, if there is one, must outlive the parser.
    explicit ConfinedSAXParser(xercesc::XMLGrammarPool* pool = nullptr)
        : SAX2XMLReaderImpl(xercesc::XMLPlatformUtils::fgMemoryManager, pool)
    {
        using xercesc::XMLUni;
        setFeature(XMLUni::fgSAX2CoreValidation, false);
        setFeature(XMLUni::fgXercesSchema, false);
        setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        setProperty(XMLUni::fgXercesSecurityManager, &m_limits);
    }

private:
    xercesc::SecurityManager m_limits;
};

} // namespace Kiv::XML

#pragma once

#include "platform/XML/Module/DocumentLimits.h"

#include <xercesc/internal/XMLScanner.hpp>
#include <xercesc/parsers/SAX2XMLReaderImpl.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax2/DeclHandler.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/util/SecurityManager.hpp>

// Documents come from hosts, files and web services, so every parse uses one of these two parsers. They open no
// file or URL that a document names, and they refuse a document that passes `DocumentLimits`: one that nests too
// deep, declares a long entity or a parameter entity, or expands entities too often. Both know namespaces and do not
// validate unless told to.

namespace ConfinedXML {

/// The parser's bound on expansions, which it checks itself.
class ExpansionLimit final : public xercesc::SecurityManager {
public:
    ExpansionLimit() { setEntityExpansionLimit(DocumentLimits::expansions); }
};

/// Builds a DOM document.
class ConfinedDOMParser final : public xercesc::XercesDOMParser {
public:
    ConfinedDOMParser() : m_guard(*this)
    {
        setDoNamespaces(true);
        setDisableDefaultEntityResolution(true);
        setLoadExternalDTD(false);
        setSecurityManager(&m_expansions);
        m_guard.setLocator(getScanner()->getLocator());
    }

    void startElement(const xercesc::XMLElementDecl& element, const unsigned int uriId, const XMLCh* const prefix,
                      const xercesc::RefVectorOf<xercesc::XMLAttr>& attributes, const XMLSize_t attributeCount,
                      const bool isEmpty, const bool isRoot) override
    {
        // The tree builder ends an empty element through `endElement` too.
        m_guard.enterElement(element, /*isEmpty*/ false, attributes, attributeCount);
        XercesDOMParser::startElement(element, uriId, prefix, attributes, attributeCount, isEmpty, isRoot);
    }

    void endElement(const xercesc::XMLElementDecl& element, const unsigned int uriId, const bool isRoot,
                    const XMLCh* const prefix) override
    {
        m_guard.leaveElement();
        XercesDOMParser::endElement(element, uriId, isRoot, prefix);
    }

    void entityDecl(const xercesc::DTDEntityDecl& entity, const bool isParameter, const bool isIgnored) override
    {
        m_guard.declareEntity(entity, isParameter);
        XercesDOMParser::entityDecl(entity, isParameter, isIgnored);
    }

    void attDef(const xercesc::DTDElementDecl& element, const xercesc::DTDAttDef& attribute,
                const bool ignoring) override
    {
        m_guard.declareAttribute(element);
        XercesDOMParser::attDef(element, attribute, ignoring);
    }

    void resetDocument() override
    {
        m_guard.resetDocument();
        XercesDOMParser::resetDocument();
    }

private:
    ExpansionLimit m_expansions;
    DocumentGuard m_guard;
};

/// Streams a document to its handlers.
class ConfinedSAXParser final : public xercesc::SAX2XMLReaderImpl {
public:
    /// The pool of compiled schemas, if there is one, must outlive the parser.
    explicit ConfinedSAXParser(xercesc::XMLGrammarPool* pool = nullptr)
        : SAX2XMLReaderImpl(xercesc::XMLPlatformUtils::fgMemoryManager, pool), m_guard(*this)
    {
        using xercesc::XMLUni;
        setFeature(XMLUni::fgSAX2CoreValidation, false);
        setFeature(XMLUni::fgXercesSchema, false);
        setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        setProperty(XMLUni::fgXercesSecurityManager, &m_expansions);
        // As an installed handler the guard sees every element, also of a parse that has no content handler.
        installAdvDocHandler(&m_guard);
        // The reader hears of entity declarations only while it has a handler for them.
        SAX2XMLReaderImpl::setDeclarationHandler(&m_declarations);
    }

    void setDeclarationHandler(xercesc::DeclHandler* const handler) override
    {
        SAX2XMLReaderImpl::setDeclarationHandler(handler ? handler : &m_declarations);
    }

    void startDocument() override
    {
        // The reader hands the scanner's locator to a content handler alone, as the document starts, and the guard
        // needs it to say where a refusal lies.
        xercesc::ContentHandler* const handler = getContentHandler();
        LocatorWitness witness(handler);
        SAX2XMLReaderImpl::setContentHandler(&witness);
        SAX2XMLReaderImpl::startDocument();
        SAX2XMLReaderImpl::setContentHandler(handler);
        m_guard.setLocator(witness.locator());
    }

    void entityDecl(const xercesc::DTDEntityDecl& entity, const bool isParameter, const bool isIgnored) override
    {
        m_guard.declareEntity(entity, isParameter);
        SAX2XMLReaderImpl::entityDecl(entity, isParameter, isIgnored);
    }

    void attDef(const xercesc::DTDElementDecl& element, const xercesc::DTDAttDef& attribute,
                const bool ignoring) override
    {
        m_guard.declareAttribute(element);
        SAX2XMLReaderImpl::attDef(element, attribute, ignoring);
    }

private:
    /// Keeps the locator that the document's start hands over, and passes the start on to the host's handler.
    class LocatorWitness final : public xercesc::DefaultHandler {
    public:
        explicit LocatorWitness(xercesc::ContentHandler* handler) : m_handler(handler) {}

        void setDocumentLocator(const xercesc::Locator* const locator) override
        {
            m_locator = locator;
            if (m_handler)
                m_handler->setDocumentLocator(locator);
        }
        void startDocument() override
        {
            if (m_handler)
                m_handler->startDocument();
        }

        const xercesc::Locator* locator() const { return m_locator; }

    private:
        xercesc::ContentHandler* m_handler;
        const xercesc::Locator* m_locator = nullptr;
    };

    /// Takes the declarations that no one else wants.
    class IgnoredDeclarations final : public xercesc::DeclHandler {
    public:
        void elementDecl(const XMLCh* const, const XMLCh* const) override {}
        void attributeDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const, const XMLCh* const,
                           const XMLCh* const) override
        {
        }
        void internalEntityDecl(const XMLCh* const, const XMLCh* const) override {}
        void externalEntityDecl(const XMLCh* const, const XMLCh* const, const XMLCh* const) override {}
    };

    ExpansionLimit m_expansions;
    DocumentGuard m_guard;
    IgnoredDeclarations m_declarations;
};

} // namespace ConfinedXML

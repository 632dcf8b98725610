#include "Kiv/XML/XSLTProcessor.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/XML/ParserErrorHandler.h"
#include "Kiv/XML/XMLUtils.h"
#include "platform/XML/ConfinedParsers.h"

#include <xalanc/XSLT/ProblemListener.hpp>
#include <xalanc/XalanTransformer/XalanDocumentBuilder.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xalanc/XercesParserLiaison/FormatterToXercesDOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/Locator.hpp>

#include <sstream>

namespace Kiv::XML {
namespace {

using ConfinedXML::ConfinedSAXParser;

using xalanc::XalanDOMString;
using xalanc::XalanNode;

constexpr const wchar_t* transformFailed = L"XSLT transform failed. Check log for details.";

/// Logs what the XSLT library reports and counts the errors.
class XSLTProblemListener final : public xalanc::ProblemListener {
public:
    void problem(eSource source, eClassification classification, const XalanDOMString& message,
                 const xercesc::Locator* locator, const XalanNode* node) override
    {
        TextBuilder text;
        text << L"XSLT problem occurred from " << nameOf(source) << L": " << XMLUtils::fromXMLString(message);
        if (locator)
            text << L" at line: " << locator->getLineNumber() << L", col: " << locator->getColumnNumber();
        if (node)
            text << L" at node: " << XMLUtils::nodePathString(*node);

        const Log::Level level = levelOf(classification);
        if (level == Log::Level::Error)
            ++m_errorsCount;
        VANTREL_LOG(level, text.str() << L".");
    }

    void problem(eSource source, eClassification classification, const XalanDOMString& message,
                 const XalanNode* node) override
    {
        problem(source, classification, message, nullptr, node);
    }

    void setPrintWriter(xalanc::PrintWriter*) override
    {
        KIV_THROW(NotImplemented, L"XSLTProblemListener::setPrintWriter is not expected to be called.");
    }

    void problem(eSource, eClassification, const XalanNode*, const xalanc::ElemTemplateElement*, const XalanDOMString&,
                 const xalanc::XalanDOMChar*, xalanc::XalanFileLoc, xalanc::XalanFileLoc) override
    {
        KIV_THROW(NotImplemented,
                  L"XSLTProblemListener::problem overload is not expected to be called as it is deprecated.");
    }

    std::size_t errorsCount() const { return m_errorsCount; }

private:
    static const wchar_t* nameOf(eSource source)
    {
        switch (source) {
        case eXMLPARSER: return L"XMLParser";
        case eXSLPROCESSOR: return L"XSLTProcessor";
        case eXPATH: return L"XPath";
        default: KIV_THROW(InvalidElement, L"Unexpected XSLT problem source.");
        }
    }

    static Log::Level levelOf(eClassification classification)
    {
        switch (classification) {
        case eMESSAGE: return Log::Level::Info;
        case eWARNING: return Log::Level::Warn;
        case eERROR: return Log::Level::Error;
        default: KIV_THROW(InvalidElement, L"Unexpected XSLT problem kind.");
        }
    }

    std::size_t m_errorsCount = 0;
};

/// A transformer whose problems go to the log, and which counts every attempt to load an outside document as one.
class ConfinedTransformer final : private xercesc::EntityResolver {
public:
    ConfinedTransformer()
    {
        m_transformer.setProblemListener(&m_problemListener);
        m_transformer.setEntityResolver(this);
        m_transformer.setWarningStream(nullptr);
        m_transformer.setErrorStream(nullptr);
    }

    xalanc::XalanTransformer* operator->() { return &m_transformer; }

    /// Throws unless the transformer's last operation, which gave this result, went without error.
    void check(int transformationResult)
    {
        // Not every failure passes through the listener.
        if (transformationResult != 0 && m_problemListener.errorsCount() == 0)
            reportError(XalanDOMString(m_transformer.getLastError()));
        KIV_ENFORCE(transformationResult == 0 && m_problemListener.errorsCount() == 0, IOError, transformFailed);
    }

private:
    xercesc::InputSource* resolveEntity(const XMLCh* /*publicId*/, const XMLCh* systemId) override
    {
        reportError(XalanDOMString("refused to load '").append(systemId).append("'"));
        // A null answer would make the library open the document itself.
        static constexpr XMLByte nothing[1] = {};
        return new xercesc::MemBufInputSource(nothing, 0, systemId);
    }

    void reportError(const XalanDOMString& message)
    {
        m_problemListener.problem(XSLTProblemListener::eXMLPARSER, XSLTProblemListener::eERROR, message, nullptr);
    }

    XSLTProblemListener m_problemListener;
    xalanc::XalanTransformer m_transformer;
};

void parseOrThrow(ConfinedSAXParser& parser, std::string_view xml)
{
    ParserErrorHandler handler;
    parser.setErrorHandler(&handler);
    parser.parse(xercesc::MemBufInputSource(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(),
                                            "XMLManager::xsltTransform::buffer"));
    KIV_ENFORCE(handler.errorsCount() == 0, IOError, transformFailed);
}

/// The transformer, which owns the result, is not left to parse the document: its parser cannot be confined.
const xalanc::XalanParsedSource& parseSource(ConfinedTransformer& transformer, std::string_view xml)
{
    xalanc::XalanDocumentBuilder& builder = *transformer->createDocumentBuilder();
    ConfinedSAXParser parser;
    parser.setFeature(xercesc::XMLUni::fgSAX2CoreNameSpacePrefixes, true);
    parser.setContentHandler(builder.getContentHandler());
    parser.setLexicalHandler(builder.getLexicalHandler());
    parseOrThrow(parser, xml);
    return builder;
}

} // namespace

/// A compiled stylesheet, which many transformers may use at once, with the transformer that owns it.
class XSLTProcessor::Stylesheet {
public:
    explicit Stylesheet(std::string_view xslt)
    {
        // The compiler would report a malformed stylesheet on the host's standard error.
        ConfinedSAXParser parser;
        parseOrThrow(parser, xslt);

        std::istringstream text{std::string(xslt)};
        m_compiler.check(m_compiler->compileStylesheet(xalanc::XSLTInputSource(text), m_compiled));
    }

    const xalanc::XalanCompiledStylesheet* compiled() const { return m_compiled; }

private:
    ConfinedTransformer m_compiler;
    const xalanc::XalanCompiledStylesheet* m_compiled = nullptr;
};

XSLTProcessor::XSLTProcessor() = default;
XSLTProcessor::~XSLTProcessor() = default;

void XSLTProcessor::transform(std::string_view xml, std::string_view xslt, xercesc::DOMDocument& result)
{
    const Stylesheet& sheet = stylesheet(xslt);
    ConfinedTransformer transformer;
    const xalanc::XalanParsedSource& source = parseSource(transformer, xml);
    xalanc::FormatterToXercesDOM formatter(&result, nullptr);
    transformer.check(transformer->transform(source, sheet.compiled(), xalanc::XSLTResultTarget(formatter)));
}

const XSLTProcessor::Stylesheet& XSLTProcessor::stylesheet(std::string_view xslt)
{
    const std::lock_guard lock(m_mutex);
    auto found = m_stylesheets.find(xslt);
    if (found == m_stylesheets.end())
        found = m_stylesheets.emplace(xslt, std::make_unique<Stylesheet>(xslt)).first;
    return *found->second;
}

} // namespace Kiv::XML

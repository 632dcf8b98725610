/*
 * Compiles stylesheets and applies them with Xalan, turning whatever escapes the library into a
 * reported problem. Text goes through a ConfinedSAXParser first: a stylesheet as a check ahead of
 * the compiler, a document to feed the builder whose tree is transformed. Each compiled stylesheet
 * and each transform has its own ConfinedTransformer, which carries Xalan's reports to the
 * caller's listener while a Listening object lives. The outcome must be judged before listening
 * stops, since stopping clears the error count. The engine starts and stops Xalan, so it must
 * outlive its stylesheets.
 */
#include "platform/XML/Module/ConfinedParsers.h"
#include "platform/XSLT/Engine.h"

#include <xalanc/XSLT/ProblemListener.hpp>
#include <xalanc/XalanTransformer/XalanDocumentBuilder.hpp>
#include <xalanc/XalanTransformer/XalanTransformer.hpp>
#include <xalanc/XercesParserLiaison/FormatterToXercesDOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>

#include <sstream>
#include <stdexcept>
#include <string>

namespace XSLT {
namespace {

using ConfinedXML::ConfinedSAXParser;
using xalanc::XalanDOMString;
using xalanc::XalanNode;

// The view borrows the string's characters, so it holds only while `text` lives unchanged.
std::u16string_view viewOf(const XalanDOMString& text)
{
    return {text.c_str(), text.length()};
}

// Climbs from the node and puts each ancestor's name in front, stopping short of the document
// node: for a title in a section in a book, the path grows from "title" to "section::title" to
// "book::section::title". A node without a parent gives its own name alone.
std::u16string nodePath(const XalanNode& node)
{
    std::u16string path(viewOf(node.getNodeName()));
    const XalanNode* document = node.getOwnerDocument();
    for (const XalanNode* parent = node.getParentNode(); parent && parent != document; parent = parent->getParentNode())
        path.insert(0, std::u16string(viewOf(parent->getNodeName())) + u"::");
    return path;
}

// Copies char by char without decoding, so three chars give three UTF-16 units.
std::u16string widened(std::string_view text)
{
    return {text.begin(), text.end()};
}

/// Passes what the library reports to the listener of the call in progress, if there is one, and counts the errors.
class ForwardingListener final : public xalanc::ProblemListener {
public:
    // Serves both the start and the end of a call, the latter with null. The count returns to zero
    // either way, so that errors of one call do not weigh on the next.
    void listen(XSLT::ProblemListener* listener)
    {
        m_listener = listener;
        m_errorsCount = 0;
    }

    void problem(eSource source, eClassification classification, const XalanDOMString& message,
                 const xercesc::Locator* locator, const XalanNode* node) override
    {
        const Problem::Level level = levelOf(classification);
        // Counted before the listener is looked at, so an error counts even while nobody listens.
        if (level == Problem::Level::Error)
            ++m_errorsCount;
        if (!m_listener)
            return;
        // `Problem` holds its texts as views, so the path needs a variable that lives until the
        // listener has returned.
        const std::u16string path = node ? nodePath(*node) : std::u16string();
        Problem problem{.level = level, .source = nameOf(source), .message = viewOf(message), .node = path};
        if (locator) {
            problem.located = true;
            problem.line = locator->getLineNumber();
            problem.column = locator->getColumnNumber();
        }
        m_listener->problem(problem);
    }

    // Without a locator the report reaches the listener with `located` false and line and column
    // 0.
    void problem(eSource source, eClassification classification, const XalanDOMString& message,
                 const XalanNode* node) override
    {
        problem(source, classification, message, nullptr, node);
    }

    void setPrintWriter(xalanc::PrintWriter*) override
    {
        throw std::logic_error("ProblemListener::setPrintWriter is not expected to be called.");
    }

    void problem(eSource, eClassification, const XalanNode*, const xalanc::ElemTemplateElement*, const XalanDOMString&,
                 const xalanc::XalanDOMChar*, xalanc::XalanFileLoc, xalanc::XalanFileLoc) override
    {
        throw std::logic_error("The deprecated ProblemListener::problem is not expected to be called.");
    }

    std::size_t errorsCount() const { return m_errorsCount; }

private:
    static const wchar_t* nameOf(eSource source)
    {
        switch (source) {
        case eXMLPARSER: return L"XMLParser";
        case eXSLPROCESSOR: return L"XSLTProcessor";
        case eXPATH: return L"XPath";
        default: return L"an unknown source";
        }
    }

    static Problem::Level levelOf(eClassification classification)
    {
        switch (classification) {
        case eMESSAGE: return Problem::Level::Message;
        case eWARNING: return Problem::Level::Warning;
        // Any other classification counts as an error, so that an unforeseen one fails the call
        // instead of passing unnoticed.
        default: return Problem::Level::Error;
        }
    }

    // Null between calls.
    XSLT::ProblemListener* m_listener = nullptr;
    std::size_t m_errorsCount = 0;
};

/// Passes a parser's reports on and counts the errors.
class CountingErrorHandler final : public xercesc::ErrorHandler {
public:
    explicit CountingErrorHandler(xercesc::ErrorHandler& next) : m_next(next) {}

    // Passed on uncounted: a text with warnings alone still counts as parsed.
    void warning(const xercesc::SAXParseException& report) override { m_next.warning(report); }
    void error(const xercesc::SAXParseException& report) override
    {
        ++m_errorsCount;
        m_next.error(report);
    }
    void fatalError(const xercesc::SAXParseException& report) override
    {
        ++m_errorsCount;
        m_next.fatalError(report);
    }
    // Clears this count alone; the handler behind is not told.
    void resetErrors() override { m_errorsCount = 0; }

    std::size_t errorsCount() const { return m_errorsCount; }

private:
    xercesc::ErrorHandler& m_next;
    std::size_t m_errorsCount = 0;
};

/// A transformer whose problems go to the listener of the call, and which counts every attempt to load an outside
/// document as an error.
class ConfinedTransformer final : private xercesc::EntityResolver {
public:
    ConfinedTransformer()
    {
        // The transformer keeps pointers to the listener and to this object, so both must stay in
        // place as long as it works.
        m_transformer.setProblemListener(&m_problems);
        m_transformer.setEntityResolver(this);
        // With null streams the transformer writes no warnings or errors of its own; they go
        // through the listener.
        m_transformer.setWarningStream(nullptr);
        m_transformer.setErrorStream(nullptr);
    }

    xalanc::XalanTransformer* operator->() { return &m_transformer; }

    /// Reports to `listener` until `stopListening`.
    void listen(XSLT::ProblemListener& listener) { m_problems.listen(&listener); }
    // This also clears the error count, so `succeeded` has to be asked first.
    void stopListening() { m_problems.listen(nullptr); }

    /// Whether the transformer's last operation, which gave this result, went without error.
    bool succeeded(int transformationResult)
    {
        // Not every failure passes through the listener.
        if (transformationResult != 0 && m_problems.errorsCount() == 0)
            reportError(XalanDOMString(m_transformer.getLastError()));
        // A zero result is not enough: after a refused entity the transformer may still finish
        // with 0, but one error is counted and the call fails. A result of -1 with no error
        // counted has had its last error reported above, which raises the count to 1.
        return transformationResult == 0 && m_problems.errorsCount() == 0;
    }

    void reportError(const XalanDOMString& message)
    {
        // Takes the same way as the library's own reports, so the message is both counted and
        // forwarded.
        m_problems.problem(ForwardingListener::eXMLPARSER, ForwardingListener::eERROR, message, nullptr);
    }

private:
    xercesc::InputSource* resolveEntity(const XMLCh* /*publicId*/, const XMLCh* systemId) override
    {
        // Counting the refusal makes the call fail even though the parser reads on, with empty
        // content in place of the entity.
        reportError(XalanDOMString("refused to load '").append(systemId).append("'"));
        // A null answer would make the library open the document itself.
        static constexpr XMLByte nothing[1] = {};
        // The parser deletes the source it is given. The source reads its bytes in place, which is
        // why the array is static.
        return new xercesc::MemBufInputSource(nothing, 0, systemId);
    }

    // Declared before the transformer, and so destroyed after it: the transformer holds a pointer
    // to this listener.
    ForwardingListener m_problems;
    xalanc::XalanTransformer m_transformer;
};

/// Stops the transformer's reports to a listener when the call ends, however it ends.
class Listening {
public:
    Listening(ConfinedTransformer& transformer, XSLT::ProblemListener& listener) : m_transformer(transformer)
    {
        m_transformer.listen(listener);
    }
    // Runs on return and on exception alike, so no pointer to the caller's listener stays in a
    // transformer that outlives the call, as that of a compiled stylesheet does.
    ~Listening() { m_transformer.stopListening(); }
    // A copy's destructor would end the reports while the first object still lives.
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    ConfinedTransformer& m_transformer;
};

// True if the parser reported neither an error nor a fatal error. What becomes of the content
// depends on the handlers set beforehand: with none, as for a stylesheet, this is merely a check.
bool parsed(ConfinedSAXParser& parser, std::string_view xml, xercesc::ErrorHandler& parseErrors)
{
    CountingErrorHandler handler(parseErrors);
    // The handler is local, so the parser must not parse again after the return unless it gets a
    // new one.
    parser.setErrorHandler(&handler);
    parser.parse(xercesc::MemBufInputSource(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(),
                                            "XMLManager::xsltTransform::buffer"));
    return handler.errorsCount() == 0;
}

/// The transformer, which owns the result, is not left to parse the document: its parser cannot be confined.
const xalanc::XalanParsedSource* parseSource(ConfinedTransformer& transformer, std::string_view xml,
                                             xercesc::ErrorHandler& parseErrors)
{
    // The transformer owns the builder, so the pointer returned below is good only as long as the
    // transformer lives.
    xalanc::XalanDocumentBuilder& builder = *transformer->createDocumentBuilder();
    ConfinedSAXParser parser;
    // Makes the parser pass namespace declarations on as attributes too, which SAX2 leaves out by
    // default; without them the tree would lack its xmlns attributes.
    parser.setFeature(xercesc::XMLUni::fgSAX2CoreNameSpacePrefixes, true);
    parser.setContentHandler(builder.getContentHandler());
    parser.setLexicalHandler(builder.getLexicalHandler());
    return parsed(parser, xml, parseErrors) ? &builder : nullptr;
}

/// Reports what escapes the library as an error of the call.
void reportEscaped(XSLT::ProblemListener& problems, std::string_view what)
{
    const std::u16string message = widened(what);
    problems.problem({.level = Problem::Level::Error, .source = L"XSLTProcessor", .message = message});
}

/// A compiled stylesheet with the transformer that owns it.
class CompiledStylesheet final : public Stylesheet {
public:
    /// Empty after an error.
    CompiledStylesheet(std::string_view xslt, xercesc::ErrorHandler& parseErrors, XSLT::ProblemListener& problems)
    {
        // The compiler would report a malformed stylesheet on the host's standard error.
        ConfinedSAXParser parser;
        // Leaves `m_compiled` null; the parser's reports have already gone to `parseErrors`.
        if (!parsed(parser, xslt, parseErrors))
            return;

        // Covers the compilation alone: the caller's listener need not outlive this constructor,
        // though `m_compiler` does.
        const Listening listening(m_compiler, problems);
        std::istringstream text{std::string(xslt)};
        const xalanc::XalanCompiledStylesheet* compiled = nullptr;
        // A stylesheet that came with a counted error is dropped even if the compiler returned 0.
        if (m_compiler.succeeded(m_compiler->compileStylesheet(xalanc::XSLTInputSource(text), compiled)))
            m_compiled = compiled;
    }

    const xalanc::XalanCompiledStylesheet* compiled() const { return m_compiled; }

private:
    ConfinedTransformer m_compiler;
    // Belongs to `m_compiler`, which therefore lives as long as this object; it is not deleted
    // here.
    const xalanc::XalanCompiledStylesheet* m_compiled = nullptr;
};

// Keeps no state besides Xalan's own start and stop. Both operations are function try blocks, so
// their locals are gone when a handler runs: listening has stopped by then, and the handler
// reports to `problems` directly.
class XalanEngine final : public Engine {
public:
    XalanEngine() { xalanc::XalanTransformer::initialize(); }
    ~XalanEngine() override { xalanc::XalanTransformer::terminate(); }

    std::unique_ptr<Stylesheet> compile(std::string_view xslt, xercesc::ErrorHandler& parseErrors,
                                        ProblemListener& problems) const override
    try {
        auto stylesheet = std::make_unique<CompiledStylesheet>(xslt, parseErrors, problems);
        // Null here needs no further report: the parse handler or the listener has heard the
        // cause.
        return stylesheet->compiled() ? std::move(stylesheet) : nullptr;
    } catch (const std::exception& exception) {
        reportEscaped(problems, exception.what());
        return nullptr;
    } catch (...) {
        reportEscaped(problems, "The stylesheet could not be compiled.");
        return nullptr;
    }

    bool transform(std::string_view xml, const Stylesheet& stylesheet, xercesc::DOMDocument& result,
                   xercesc::ErrorHandler& parseErrors, ProblemListener& problems) const override
    try {
        // A new transformer for each call keeps threads that apply the same stylesheet apart; they
        // share only the compiled form, which is read as const.
        ConfinedTransformer transformer;
        const Listening listening(transformer, problems);
        const xalanc::XalanParsedSource* source = parseSource(transformer, xml, parseErrors);
        if (!source)
            return false;
        // Builds the output nodes straight into the caller's document, so a failed transform may
        // leave part of the output there.
        xalanc::FormatterToXercesDOM formatter(&result, nullptr);
        // The cast relies on `compile` being the source of every stylesheet passed in.
        const auto& compiled = static_cast<const CompiledStylesheet&>(stylesheet);
        return transformer.succeeded(
            transformer->transform(*source, compiled.compiled(), xalanc::XSLTResultTarget(formatter)));
    } catch (const std::exception& exception) {
        reportEscaped(problems, exception.what());
        return false;
    } catch (...) {
        reportEscaped(problems, "The stylesheet could not be applied.");
        return false;
    }
};

} // namespace
} // namespace XSLT

// A const at namespace scope would be local to this object file; the linkage specification makes
// it external, so that the loader can find it by name.
extern "C" __attribute__((visibility("default"))) const char vantrelXSLTModuleVersion[] = VANTREL_MODULE_VERSION;

extern "C" __attribute__((visibility("default"))) XSLT::Engine* vantrelStartXSLTEngine() noexcept
try {
    // The caller takes ownership. If starting Xalan throws, no engine exists, its destructor does
    // not run, and the answer is null.
    return new XSLT::XalanEngine;
} catch (...) {
    return nullptr;
}

/*
 * Transforms XML text with the text of a stylesheet and writes the output into the caller's DOM
 * document. The engine and the compiled stylesheets are created on demand and kept under a mutex,
 * while the transform itself runs outside it, so that several can overlap. Each run has its own
 * error handler and its own listener, which share nothing between threads.
 */
#include "Kiv/XML/XSLTProcessor.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/XML/ParserErrorHandler.h"
#include "Kiv/XML/XMLString.h"
#include "platform/XSLT/Engine.h"

#include <stdexcept>
#include <string>

namespace Kiv::XML {
namespace {

constexpr const wchar_t* transformFailed = L"XSLT transform failed. Check log for details.";

std::wstring textOf(std::u16string_view text)
{
    return XMLUtils::fromXMLString(std::u16string(text));
}

Log::Level levelOf(XSLT::Problem::Level level)
{
    switch (level) {
    case XSLT::Problem::Level::Message: return Log::Level::Info;
    case XSLT::Problem::Level::Warning: return Log::Level::Warn;
    default: return Log::Level::Error;
    }
}

/// Logs what the engine reports.
class LoggedProblems final : public XSLT::ProblemListener {
public:
    void problem(const XSLT::Problem& problem) override
    {
        TextBuilder text;
        text << L"XSLT problem occurred from " << problem.source << L": " << textOf(problem.message);
        if (problem.located)
            text << L" at line: " << problem.line << L", col: " << problem.column;
        if (!problem.node.empty())
            text << L" at node: " << textOf(problem.node);
        VANTREL_LOG(levelOf(problem.level), text.str() << L".");
    }
};

} // namespace

XSLTProcessor::XSLTProcessor() = default;
XSLTProcessor::~XSLTProcessor() = default;

void XSLTProcessor::transform(std::string_view xml, std::string_view xslt, xercesc::DOMDocument& result)
{
    const XSLT::Engine* engine = nullptr;
    const XSLT::Stylesheet* sheet = nullptr;
    {
        // Both pointers stay valid after the lock is released, because the engine is set only
        // once, entries are not removed, and a `std::map` does not move its elements.
        const std::lock_guard lock(m_mutex);
        engine = &this->engine();
        sheet = &stylesheet(xslt);
    }
    ParserErrorHandler parseErrors;
    LoggedProblems problems;
    const bool transformed = engine->transform(xml, *sheet, result, parseErrors, problems);
    // A host that gave the document, a media-asset description say, sees no log.
    if (!transformed && parseErrors.errorsCount() != 0)
        KIV_THROW(IOError, transformFailed << L" The input cannot be read: " << parseErrors.firstError());
    KIV_ENFORCE(transformed, IOError, transformFailed);
}

const XSLT::Engine& XSLTProcessor::engine()
{
    if (!m_engine) {
        try {
            // A failed start leaves `m_engine` empty, so the next transform tries again.
            m_engine = XSLT::startEngine();
        } catch (const std::runtime_error& failure) {
            KIV_THROW(IOError, L"XSLT transform failed: " << failure.what());
        }
    }
    return *m_engine;
}

const XSLT::Stylesheet& XSLTProcessor::stylesheet(std::string_view xslt)
{
    // The whole text is the key, so a stylesheet that differs in one character is compiled anew.
    // The map's transparent comparison searches without copying the text.
    auto found = m_stylesheets.find(xslt);
    if (found == m_stylesheets.end()) {
        ParserErrorHandler parseErrors;
        LoggedProblems problems;
        std::unique_ptr<XSLT::Stylesheet> compiled = engine().compile(xslt, parseErrors, problems);
        // Checked before the insertion, so a stylesheet that fails to compile is not kept, and a
        // later call compiles it and reports its problems again.
        KIV_ENFORCE(compiled != nullptr, IOError, transformFailed);
        found = m_stylesheets.emplace(xslt, std::move(compiled)).first;
    }
    return *found->second;
}

} // namespace Kiv::XML

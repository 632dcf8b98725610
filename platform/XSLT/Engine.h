#pragma once

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/sax/ErrorHandler.hpp>

#include <cstdint>
#include <memory>
#include <string_view>

// The stylesheet engine lives in a module of its own, which the library opens on the first transform: Xalan and
// the libraries behind it cost every process a few milliseconds of loading, and few jobs apply a stylesheet. Both
// sides share this header and Xerces, which the library has started before it asks for the engine; nothing else of
// the library reaches the module, and no exception leaves it.

namespace XSLT {

/// One problem that the engine met, in its own words.
struct Problem {
    enum class Level { Message, Warning, Error };

    Level level;
    const wchar_t* source; ///< "XMLParser", "XSLTProcessor" or "XPath".
    std::u16string_view message;
    bool located = false; ///< Whether `line` and `column` say where, in the stylesheet or the document.
    std::uint64_t line = 0;
    std::uint64_t column = 0;
    std::u16string_view node; ///< The names from the root down to the node concerned, joined by "::"; or empty.
};

/// Hears the problems of one call, on the calling thread.
class ProblemListener {
public:
    virtual void problem(const Problem& problem) = 0;

protected:
    ~ProblemListener() = default;
};

/// A compiled stylesheet, which any number of threads may apply at once. The engine must outlive it.
class Stylesheet {
public:
    virtual ~Stylesheet() = default;
};

/// Xalan, started. Deleting the engine stops it. Its operations may be called from any thread; the parsers that
/// they use open no document that another names.
class Engine {
public:
    virtual ~Engine() = default;

    /// Null after an error. Parse errors of the stylesheet go to `parseErrors`, all else to `problems`.
    virtual std::unique_ptr<Stylesheet> compile(std::string_view xslt, xercesc::ErrorHandler& parseErrors,
                                                ProblemListener& problems) const = 0;

    /// Builds the output in the empty document `result`; false after an error.
    virtual bool transform(std::string_view xml, const Stylesheet& stylesheet, xercesc::DOMDocument& result,
                           xercesc::ErrorHandler& parseErrors, ProblemListener& problems) const = 0;
};

/// The one function that the module exports: starts Xalan and returns the engine, or null if it cannot start.
using StartEngine = Engine* (*)();
inline constexpr char startEngineName[] = "vantrelStartXSLTEngine";
/// The library's version, for which the module was built (`Machine::openLibraryModule`).
inline constexpr char engineVersionName[] = "vantrelXSLTModuleVersion";

/// Opens the module on the first call, from beside the object that holds this code, and keeps it open for good;
/// starts a new engine on each call. Throws `std::runtime_error` with the loader's reason when the module cannot be
/// opened or the engine cannot start; a later call tries again.
std::unique_ptr<Engine> startEngine();

} // namespace XSLT

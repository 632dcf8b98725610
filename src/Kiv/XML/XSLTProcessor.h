#pragma once

#include "Kiv/XML/XMLForward.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace XSLT {
class Engine;
class Stylesheet;
} // namespace XSLT

namespace Kiv::XML {

/// Applies stylesheets, on any thread, and keeps each one that it has compiled for that. The engine starts with the
/// first transform.
class XSLTProcessor {
public:
    XSLTProcessor();
    ~XSLTProcessor();

    /// Builds the output in the empty document `result`. Logs every problem, and throws `IOError` after an error.
    void transform(std::string_view xml, std::string_view xslt, xercesc::DOMDocument& result);

private:
    /// Under `m_mutex`.
    const XSLT::Engine& engine();
    const XSLT::Stylesheet& stylesheet(std::string_view xslt);

    std::mutex m_mutex;
    std::unique_ptr<XSLT::Engine> m_engine;
    std::map<std::string, std::unique_ptr<XSLT::Stylesheet>, std::less<>> m_stylesheets; ///< By their text.
};

} // namespace Kiv::XML

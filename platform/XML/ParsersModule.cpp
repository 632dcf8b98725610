#include "platform/XML/Parsers.h"

#include "platform/Machine/LibraryModule.h"

#include <xercesc/sax/InputSource.hpp>

#include <mutex>

namespace ConfinedXML {

__attribute__((no_sanitize("vptr"))) void DeleteSource::operator()(xercesc::InputSource* source) const
{
    delete source;
}

/// The module lies beside the library, in the build folder as where it is installed; the build links it into the
/// folder of every program that links the library's code itself.
const Parsers& parsers()
{
    // Nothing here has a destructor, because a host may drop its last hold on the parser while the process exits.
    static std::mutex& mutex = *new std::mutex;
    static const Parsers* opened = nullptr;
    const std::lock_guard lock(mutex);
    if (opened)
        return *opened;

    opened = reinterpret_cast<OpenParsers>(
        Machine::openLibraryModule("The XML parser", VANTREL_XML_MODULE, parsersVersionName, openParsersName))();
    return *opened;
}

} // namespace ConfinedXML

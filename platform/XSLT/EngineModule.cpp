#include "platform/XSLT/Engine.h"

#include "platform/Machine/LibraryModule.h"

#include <mutex>
#include <stdexcept>
#include <string>

namespace XSLT {
namespace {

/// The module lies beside the library, in the build folder as where it is installed; the build links it into the
/// folder of every program that links the library's code itself.
StartEngine openModule()
{
    static std::mutex mutex;
    static StartEngine start = nullptr;
    const std::lock_guard lock(mutex);
    if (start)
        return start;

    start = reinterpret_cast<StartEngine>(
        Machine::openLibraryModule("The stylesheet engine", VANTREL_XSLT_MODULE, engineVersionName, startEngineName));
    return start;
}

} // namespace

std::unique_ptr<Engine> startEngine()
{
    std::unique_ptr<Engine> engine(openModule()());
    if (!engine)
        throw std::runtime_error("The stylesheet engine cannot start.");
    return engine;
}

} // namespace XSLT

#include "platform/AAF/Storage/CompoundFileLibrary.h"

#include "platform/AAF/Runtime.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/Machine/SharedLibrary.h"

#include <string>

namespace Moravel14::Zuvo::Generic::Storage {
namespace {

Exceptions::IOError failure(const std::string& reason)
{
    return Exceptions::IOError("The compound-file library " VANTREL_GSF_SONAME " cannot be used: " + reason + '.');
}

/// The compound-file library would otherwise tell the host's standard error about every damaged file.
void logLibraryMessage(const char*, GLogLevelFlags, const char* message, void*) noexcept
try {
    if (const LogModule::Operations* log = LogModule::opened())
        log->logger(loggerName).write(LogModule::warnLevel, message, __FILE__, __LINE__, __func__);
} catch (...) {
    // Nothing may unwind through the library, and the failure is reported by an exception anyway.
}

/// Set before the handler below is, which GLib's lock then publishes to every thread that logs.
GLogFunc defaultHandler = nullptr;

/// Messages without a domain are the library's only while this layer calls it.
void logMessageWithoutDomain(const char* domain, GLogLevelFlags level, const char* message, void* data) noexcept
{
    if (InsideCompoundFileLibrary::active())
        logLibraryMessage(domain, level, message, data);
    else
        defaultHandler(domain, level, message, data);
}

/// Opened for good: the objects that the library registers with GObject live until the process ends.
CompoundFileFunctions load()
{
    void* handle = Machine::openLibrary(VANTREL_GSF_SONAME, failure);
    const auto lacking = [](const char* name) { return failure(std::string("it lacks ") + name); };

    CompoundFileFunctions functions;
    // Looked up in the library and in those that it needs, where the GLib functions lie.
#define VANTREL_GSF_RESOLVE(name) Machine::resolveFunction(handle, #name, functions.name, lacking);
    VANTREL_GSF_FUNCTIONS(VANTREL_GSF_RESOLVE)
#undef VANTREL_GSF_RESOLVE

    functions.gsf_init();
    constexpr auto warnings = GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
    for (const char* domain : {"libgsf", "libgsf:msole"})
        functions.g_log_set_handler(domain, warnings, logLibraryMessage, nullptr);
    // Some of its sources name no domain, as "Unable to get child[...]" of a damaged file.
    defaultHandler = functions.g_log_default_handler;
    functions.g_log_set_handler(nullptr, warnings, logMessageWithoutDomain, nullptr);
    if (functions.gsf_infile_msole_get_type() == G_TYPE_INVALID ||
        functions.gsf_outfile_msole_get_type() == G_TYPE_INVALID)
        throw failure("its compound-file classes cannot be registered");
    return functions;
}

} // namespace

const CompoundFileFunctions& gsf()
{
    static const CompoundFileFunctions functions = load();
    return functions;
}

} // namespace Moravel14::Zuvo::Generic::Storage

#include "Kiv/XML/XMLRuntime.h"

#include "Kiv/XML/SchemaValidator.h"
#include "Kiv/XML/XSLTProcessor.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <mutex>
#include <utility>

namespace Kiv::XML {
namespace {

struct XercesLibrary {
    XercesLibrary() { xercesc::XMLPlatformUtils::Initialize(); }
    ~XercesLibrary() { xercesc::XMLPlatformUtils::Terminate(); }
};

/// Each member needs those above it. The XSLT processor starts its engine on the first transform.
struct Services {
    XercesLibrary xerces;
    SchemaValidator validator;
    XSLTProcessor xsltProcessor;
};

// Nothing here has a destructor, because a host may let go of the last holder while the process exits.
std::mutex g_mutex;
std::size_t g_holders = 0;
Services* g_services = nullptr;

} // namespace

XMLRuntime::XMLRuntime()
{
    const std::lock_guard lock(g_mutex);
    if (g_holders == 0)
        g_services = new Services;
    ++g_holders;
}

XMLRuntime::~XMLRuntime()
{
    const std::lock_guard lock(g_mutex);
    if (--g_holders == 0)
        delete std::exchange(g_services, nullptr);
}

SchemaValidator& XMLRuntime::validator() const
{
    return g_services->validator;
}

XSLTProcessor& XMLRuntime::xsltProcessor() const
{
    return g_services->xsltProcessor;
}

} // namespace Kiv::XML

#include "Kiv/XML/XMLRuntime.h"

#include "Kiv/Assert.h"
#include "Kiv/XML/SchemaValidator.h"
#include "Kiv/XML/XSLTProcessor.h"

#include <mutex>
#include <stdexcept>
#include <utility>

namespace Kiv::XML {
namespace {

/// Each holder's hold on the parser outlives these. The XSLT processor starts its engine on the first transform.
struct Services {
    SchemaValidator validator;
    XSLTProcessor xsltProcessor;
};

// Nothing here has a destructor, because a host may let go of the last holder while the process exits.
std::mutex g_mutex;
std::size_t g_holders = 0;
Services* g_services = nullptr;

void addHolder()
{
    const std::lock_guard lock(g_mutex);
    if (g_holders == 0)
        g_services = new Services;
    ++g_holders;
}

} // namespace

XMLRuntime::XMLRuntime(Start start)
try : m_parser(start) {
    addHolder();
} catch (const std::runtime_error& failure) {
    KIV_THROW(IOError, L"The XML parser cannot start: " << failure.what());
}

XMLRuntime::XMLRuntime(const XMLRuntime& other) : m_parser(other.m_parser)
{
    addHolder();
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

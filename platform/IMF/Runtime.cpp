#include "platform/IMF/Runtime.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <utility>

namespace IMF::SDK {
namespace {

bool g_initialized = false;

} // namespace

void initialize()
{
    if (!g_initialized)
        xercesc::XMLPlatformUtils::Initialize();
    g_initialized = true;
}

void uninitialize()
{
    if (std::exchange(g_initialized, false))
        xercesc::XMLPlatformUtils::Terminate();
}

std::wstring loggerName()
{
    return L"IMFSDK";
}

} // namespace IMF::SDK

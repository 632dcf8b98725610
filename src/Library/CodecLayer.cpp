/*
 * Brings the codecs and the format manager up and down around a session. The log sink is set first
 * and removed last, so that messages of the steps between can reach the library's log.
 */
#include "Library/CodecLayer.h"

#include "DataFormats/KXDataFormatManager.h"
#include "Kiv/Log.h"
#include "Utilities/UzoUtils.h"
#include "platform/Codecs/Engine/Transform.h"
#include "platform/Codecs/Log.h"
#include "platform/Codecs/Registration.h"

#include <Vantrel/Exceptions.h>

namespace Vantrel::Utilities {
namespace {

Kiv::Log::Level libraryLevelOf(codecs::LogLevel level)
{
    switch (level) {
    case codecs::LogLevel::Debug: return Kiv::Log::Level::Debug;
    case codecs::LogLevel::Info: return Kiv::Log::Level::Info;
    case codecs::LogLevel::Warning: return Kiv::Log::Level::Warn;
    // Errors land here, as would any level not listed above, so nothing is dropped.
    default: return Kiv::Log::Level::Error;
    }
}

void logCodecMessage(codecs::LogLevel level, std::string_view line)
{
    VANTREL_LOG(libraryLevelOf(level), line);
}

} // namespace

void startCodecLayer()
{
    codecs::setLogSink(logCodecMessage);
    // Without a factory no components are registered, and the start goes on.
    if (const auto factory = uzoComponentFactory())
        codecs::registerComponents(*factory);
    try {
        Processors::KXDataFormatManager::initialize();
    } catch (const Exceptions::BaseException& exception) {
        VANTREL_LOG_WARN(L"Failed to initialize Kestrix: " << exception.what());
    }
}

void stopCodecLayer()
{
    // Codecs of stopped jobs that end on threads of their own may still log as they end.
    codecs::waitForInstancesEnding();
    Processors::KXDataFormatManager::release();
    codecs::setLogSink(nullptr);
}

} // namespace Vantrel::Utilities

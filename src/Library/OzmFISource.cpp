/*
 * Offers the Ozm|FI source processor through the public interface and makes the session kind that
 * goes with it. Construction turns the public session and description into internal ones; after
 * that the caller repeats nextIteration, and calls go straight to the wrapped processor. Most of
 * them normalize exceptions on the way out.
 */
#include <Vantrel/OzmFISource.h>

#include "DataIO/Interop.h"
#include "Descriptions/MediaAssetDescription.h"
#include "Handlers/AssetInfoHandler.h"
#include "Kiv/Exceptions.h"
#include "Library/IOFactoryInternal.h"
#include "OzmFI/OzmFIMediaSession.h"
#include "Processors/OzmFI/OzmFISourceProcessor.h"

namespace Vantrel {

MediaSession_ptr createOzmFIMediaSession(const JobDefinition& job)
try {
    return Core::makeShared<OzmFI::OzmFIMediaSession>(job);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

struct OzmFISourceProcessor::Impl {
    // A session the factory did not make throws here, before the processor exists.
    Impl(const wchar_t* name, MediaSession& session, const IMediaAssetDescription& description)
        : processor(name, IOFactoryInternal::internalSession(session),
                    AssetInfoHandler::mediaAssetDescriptionToAssetInfo(description))
    {
    }

    Processors::OzmFI::OzmFISourceProcessor processor;
};

// The try stands before the initializer list, so it also catches what making the Impl throws. No
// object exists after such a failure, and its destructor does not run.
OzmFISourceProcessor::OzmFISourceProcessor(const wchar_t* name, MediaSession& session,
                                           const IMediaAssetDescription& description)
try : m_impl(std::make_unique<Impl>(name, session, description)) {
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

OzmFISourceProcessor::~OzmFISourceProcessor() = default;

bool OzmFISourceProcessor::nextIteration()
try {
    return m_impl->processor.nextIteration();
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

// Has no handler of its own, as processedEditUnitsCount has none: an exception from the processor
// would leave unchanged.
bool OzmFISourceProcessor::attemptToAbort()
{
    return m_impl->processor.attemptToAbort();
}

std::uint64_t OzmFISourceProcessor::processedEditUnitsCount() const
{
    return m_impl->processor.processedEditUnitsCount();
}

std::size_t OzmFISourceProcessor::trackCount() const
try {
    return m_impl->processor.trackCount();
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

IMediaAssetDescription_ptr OzmFISourceProcessor::outputDescription() const
try {
    // Each call builds a new description from the processor's current output, with no session
    // attached to it.
    return Core::makeShared<MediaAssetDescription>(m_impl->processor.outputAssetInfo());
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

void OzmFISourceProcessor::registerOutputTrackSink(std::size_t trackIndex, DataIO::IQVSink_ptr sink)
try {
    // The processor takes the library's own kind of sink, so the public one is adapted first.
    m_impl->processor.registerOutputTrackSink(trackIndex, DataIO::adapt_sink(sink));
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

} // namespace Vantrel

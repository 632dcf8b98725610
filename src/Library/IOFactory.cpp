#include <Vantrel/IOFactory.h>

#include "Kiv/Assert.h"
#include "Kiv/Exceptions.h"
#include "Library/IOFactoryInternal.h"
#include "Library/LibraryInstance.h"

namespace Vantrel {
namespace {

// Without the start-up, a job fails much later and for reasons that do not point here (no transform is registered).
void requireInitializedLibrary()
{
    KIV_ENFORCE(libraryIsInitialized(), OperationNotAllowed,
                L"The library is not initialized: call Vantrel::initialize before creating media sessions and chain "
                L"managers.");
}

/// A cut of no duration would make targets of no essence, which readers refuse, or fail as the chain is built.
void requireACutThatSelectsSomething(const JobDefinition& job)
{
    const InputMediaCut_ptr cut = job.cutInfo();
    if (!cut || cut->m_duration.numerator() != 0)
        return;
    KIV_THROW(InvalidValue, L"The cut from " << cut->m_inPoint.numerator() << L'/' << cut->m_inPoint.denominator()
                                             << L" s has a duration of 0, so it selects nothing: give it a positive "
                                                L"duration, or a negative one to run to the end of the input.");
}

} // namespace

IOFactory& IOFactory::getInstance()
{
    static IOFactory s_ioFactory;
    return s_ioFactory;
}

MediaSession_ptr IOFactory::createMediaSession(const JobDefinition& job)
try {
    requireInitializedLibrary();
    requireACutThatSelectsSomething(job);
    return IOFactoryInternal::getInstance().createMediaSession(job);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

ChainManager_ptr IOFactory::createChainManager(const MediaSession& session, const wchar_t* name)
try {
    requireInitializedLibrary();
    return IOFactoryInternal::getInstance().createChainManager(IOFactoryInternal::internalSession(session), name);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

PlayerChainManager_ptr IOFactory::createPlayerChainManager(MediaSession& session, const wchar_t* name)
try {
    requireInitializedLibrary();
    return IOFactoryInternal::getInstance().createPlayerChainManager(IOFactoryInternal::internalSession(session), name);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

} // namespace Vantrel

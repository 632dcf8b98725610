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

} // namespace

IOFactory& IOFactory::getInstance()
{
    static IOFactory s_ioFactory;
    return s_ioFactory;
}

MediaSession_ptr IOFactory::createMediaSession(const JobDefinition& job)
try {
    requireInitializedLibrary();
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

#include <Vantrel/IOFactory.h>

#include "Kiv/Exceptions.h"
#include "Library/IOFactoryInternal.h"

namespace Vantrel {

IOFactory& IOFactory::getInstance()
{
    static IOFactory s_ioFactory;
    return s_ioFactory;
}

MediaSession_ptr IOFactory::createMediaSession(const JobDefinition& job)
try {
    return IOFactoryInternal::getInstance().createMediaSession(job);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

ChainManager_ptr IOFactory::createChainManager(const MediaSession& session, const wchar_t* name)
try {
    return IOFactoryInternal::getInstance().createChainManager(IOFactoryInternal::internalSession(session), name);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

PlayerChainManager_ptr IOFactory::createPlayerChainManager(MediaSession& session, const wchar_t* name)
try {
    return IOFactoryInternal::getInstance().createPlayerChainManager(IOFactoryInternal::internalSession(session), name);
} catch (...) {
    Kiv::Exceptions::normalizeAndRethrowCurrentException();
}

} // namespace Vantrel

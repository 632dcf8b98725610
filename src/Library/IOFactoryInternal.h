#pragma once

#include "Jobs/MediaSessionInternal.h"

#include <Vantrel/IOFactory.h>

namespace Vantrel {

/// `IOFactory` in terms of the library's own sessions; it also opens the sources of edit lists.
class IOFactoryInternal {
public:
    static IOFactoryInternal& getInstance();

    MediaSessionInternal_ptr createMediaSession(const JobDefinition& job);
    ChainManager_ptr createChainManager(const MediaSessionInternal& session, const wchar_t* name);
    PlayerChainManager_ptr createPlayerChainManager(MediaSessionInternal& session, const wchar_t* name);

    /// Throw `OperationNotAllowed` for a session that the factory did not make.
    static const MediaSessionInternal& internalSession(const MediaSession& session);
    static MediaSessionInternal& internalSession(MediaSession& session);

private:
    IOFactoryInternal() = default;
};

} // namespace Vantrel

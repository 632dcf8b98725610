#pragma once

#include <Vantrel/ChainManager.h>
#include <Vantrel/Export.h>
#include <Vantrel/JobDefinition.h>
#include <Vantrel/MediaSession.h>
#include <Vantrel/PlayerChainManager.h>
#include <Vantrel/SharedPtr.h>

namespace Vantrel {

using ChainManager_ptr = Core::SharedPtr<ChainProcessing::ChainManager>;
using PlayerChainManager_ptr = Core::SharedPtr<ChainProcessing::PlayerChainManager>;

/// Turns a job into a session, and a session into a manager that runs the job. Any thread may use it.
class VANTREL_API IOFactory {
public:
    static IOFactory& getInstance();

    /// The session keeps a copy of the job. A local input is opened when it is first needed, one on an FTP server at
    /// once.
    MediaSession_ptr createMediaSession(const JobDefinition& job);

    /// `name` begins the names of the chain's objects in the log. The session must outlive the manager.
    /// Throws `NotImplemented` if the input cannot be read or the target cannot be written by a chain.
    ChainManager_ptr createChainManager(const MediaSession& session, const wchar_t* name);

    /// The same for scrubbing, to which the session is switched for good.
    PlayerChainManager_ptr createPlayerChainManager(MediaSession& session, const wchar_t* name);

private:
    IOFactory() = default;
};

} // namespace Vantrel

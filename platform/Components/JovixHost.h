#pragma once

#include "platform/Components/IVoskLogging.h"
#include "platform/Components/UzoPtr.h"

#include <Vantrel/Components/IUzoComponentFactory.h>
#include <Vantrel/Plugins/VoskClip.h>

#include <functional>

namespace Jovix::Uzo {

/// A reference to a component of which no interface is known yet.
class CPIUzoUnknown : public UzoPtr<IUzoUnknown> {
public:
    using UzoPtr::UzoPtr;

    struct Factory {
        /// Stores the running session's component factory; `UzoResult_NotFound` when none is registered.
        static UzoResult Acquire(IUzoComponentFactory** factory);
    };
};

} // namespace Jovix::Uzo

/// How a session without a host's component framework is set up.
struct UzoHostConfig {
    UzoPtr<IVoskLogging> logging;
    /// Called once the component factory is registered; what it throws passes to the caller of `StartSession`.
    std::function<void()> afterInit;
};

/// The media-exchange host. Its session owns the process's component factory.
/// Starting a session while one runs keeps that one's factory and classes.
class CJovixHost {
public:
    /// Starts a session over a host's component framework. False, with no factory registered, when the object does
    /// not answer `IUzoComponentFactory` or the caller was written for another major `version`.
    static bool StartSession(const Jovix::Uzo::CPIUzoUnknown& hostObject, bool verbose, const char* version);

    /// Starts a session with a component framework of its own. With `verbose`, the start is logged.
    static bool StartSession(const UzoHostConfig& config, bool verbose, const char* version);

    /// Does nothing without a session. Components that are still held stay usable.
    static void EndSession();

    /// Where plug-ins write their log; empty when the session has no such component.
    static UzoPtr<IVoskLogging> Logging();

    // The media-access plug-ins are the classes that the session's component factory lists under
    // `UzoCompType_VoskStreamHandler` and `UzoCompType_VoskVolumeHandler`, asked in the order of the list. These may be
    // called on any thread; without a session they find nothing.

    /// The clip of the first stream handler that takes the file; empty when none does.
    static UzoPtr<IVoskClip> FindStreamHandler(const wchar_t* path);
    /// The volume of the first volume handler that takes the folder; empty when none does.
    static UzoPtr<IVoskVolume> FindVolumeHandler(const wchar_t* path);
    /// The streams of one package, from the stream handler of that class, read through `file`; empty on failure.
    static UzoPtr<IVoskStreamInfo> CreateStreamInstance(const _uzoUID& classId, const AAFMobID& mobID,
                                                        IVoskReadFileAccess* file);
    /// Writes the file's bytes to `path`, replacing a file that is there. `productIdentification` is not used.
    /// True once the file is complete; a failed write removes what it left.
    static bool AAF_Save(const wchar_t* path, IAAFFile* file, const void* productIdentification, bool overwrite);
};

#pragma once

#include "platform/Components/IVoskLogging.h"
#include "platform/Components/UzoPtr.h"

#include <Vantrel/Components/IUzoComponentFactory.h>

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
};

#pragma once

#include "Core/VantrelObjectHelper.h"

#include <atomic>
#include <cstdint>

namespace Vantrel::Processors {

/// What the thread of an active processor calls, over and over, to make it work.
class ProcessorControl : public virtual VantrelObject {
public:
    /// One bounded step, which may block on a queue; false once the processor has finished.
    virtual bool nextIteration() = 0;

    /// Makes a blocked or later iteration return promptly. Called on another thread; true once the request is noted.
    virtual bool attemptToAbort() = 0;

    /// For a cancel: the processor ends as at the end of its media, once each of its output tracks has as many edit
    /// units as the one that has most, so that what it has begun to deliver is whole. Called on another thread. One
    /// that cannot tell its edit units apart stops as `attemptToAbort` makes it.
    virtual bool attemptToStopBetweenEditUnits() { return attemptToAbort(); }
    /// Whether `attemptToStopBetweenEditUnits` ends the media between edit units, after the first to play at the
    /// earliest, rather than as `attemptToAbort` does.
    virtual bool stopsBetweenEditUnits() const { return false; }

    /// For a job that has failed elsewhere in the chain: the processor stops as `attemptToAbort` makes it, and what it
    /// finishes from now on is no output of the job, as after a failure of its own. Called on another thread before
    /// the queues around the processor are aborted, so an end of its input that it meets afterwards is no end of the
    /// media.
    virtual bool attemptToAbortAfterFailure() { return attemptToAbort(); }

    /// Read after every iteration. That of the target is the job's progress.
    virtual std::uint64_t processedEditUnitsCount() = 0;
};

/// Offered by a processor that must work for a while, to learn its output for instance, before the next layer of the
/// chain can be built. The threads that drive it run until it is preloaded, and then pause.
class PreloadControl : public virtual VantrelObject {
public:
    /// Called on any thread.
    virtual bool isPreloaded() const = 0;

    /// Whether the preload writes units, so that the outputs must be connected first.
    virtual bool preloadNeedsOutputTargets() const = 0;
};

/// A preload control that its processor switches.
class BasicPreloadControl final : public PreloadControl, public VantrelObjectHelper {
public:
    BasicPreloadControl(std::wstring name, bool needsOutputTargets)
        : VantrelObjectHelper(std::move(name)), m_needsOutputTargets(needsOutputTargets)
    {
    }

    bool isPreloaded() const override { return m_preloaded; }
    bool preloadNeedsOutputTargets() const override { return m_needsOutputTargets; }
    void setPreloaded(bool preloaded) { m_preloaded = preloaded; }

private:
    std::atomic<bool> m_preloaded = false;
    const bool m_needsOutputTargets;
};

} // namespace Vantrel::Processors

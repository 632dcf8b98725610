#pragma once

#include "DataIO/ElementUnitSource.h"

#include <Vantrel/MemoryProfileMode.h>
#include <Vantrel/Types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Vantrel {
class IEventNotifier;
}

namespace Vantrel::EditList {
class EditListMediaSession;
class TimelineSection;
class TimelineSectionSource;
} // namespace Vantrel::EditList

namespace Vantrel::ChainProcessing {

/// One inner conversion for one source of one section of an edit list: the source, cut to the section (or fill
/// essence, for a section without material), converted into the edit list's mezzanine format, with the units of each
/// edit track that it feeds handed out through a source that ends where the section's clip on that track ends.
///
///     constructed -> sourceForTrack ... -> setEventNotifier -> setupChain -> run (blocks) -> destroyed
///
/// `setupChain` and `run` run on one thread; the track sources are read on another; `abort` may come from any thread
/// at any time and makes a running conversion end promptly.
class SampleSourceChainHandler final {
public:
    /// Both must outlive the handler. Throws `InvalidElement` for a null section source.
    SampleSourceChainHandler(const wchar_t* name, const EditList::EditListMediaSession& session,
                             std::shared_ptr<EditList::TimelineSectionSource> source);
    ~SampleSourceChainHandler();
    SampleSourceChainHandler(const SampleSourceChainHandler&) = delete;
    SampleSourceChainHandler& operator=(const SampleSourceChainHandler&) = delete;

    /// Must come before `setupChain`, whose inner chain cannot run without a notifier. Intervals in milliseconds.
    void setEventNotifier(std::shared_ptr<IEventNotifier> notifier, Core::Int64 hangDetectionInterval,
                          Core::Int64 progressNotifyInterval);

    /// Bounds the queues of the inner chain, and those that hand its pictures on, as the memory profile of the chain
    /// that plays the edit list does. Any thread, at any time; the default profile until then.
    void setMemoryProfileMode(MemoryProfileMode mode);

    /// Describes the inner job, opens its session and creates its chain manager. Once, before `run`.
    void setupChain();
    /// Runs the inner conversion to its end, and gives the source's session back to the edit list, also when it
    /// throws. An inner chain ended by `abort` counts as a success.
    std::int32_t run();

    void abort();
    /// As `abort`, but lets each track source deliver what is queued already.
    void cancel();

    /// The units of the mezzanine track, from construction on; null when this source does not feed it.
    DataIO::ElementUnitSource_ptr sourceForTrack(std::size_t mezzanineTrackIndex) const;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::ChainProcessing

#pragma once

#include "Jobs/MediaSessionInternal.h"
#include "Processors/Processor.h"
#include "tests/Support/ElementUnits.h"

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace TestSupport {

/// The session of an empty job, for processors that ask nothing of theirs.
const Vantrel::MediaSessionInternal& emptySession();

/// A copy of the track with a frame pre-charge of that many edit units.
Vantrel::EssenceTrackInfo_ptr withPreCharge(const Vantrel::EssenceTrackInfo& track, long long editUnits);

/// Stands in for the chain around one processor of any shape, on the calling thread.
///
///     MyProcessor processor(emptySession(), ...);
///     ProcessorHarness harness(processor);
///     EXPECT_EQ(harness.process(frames), expectedFrames);          // one track in, one out
///
///     harness.feed(left, 0).feed(right, 1).run();                  // any number of tracks
///     EXPECT_EQ(harness.output(0).bytes(), interleaved);
///
/// As in a chain, the outputs are connected only after a preload that does not need them. What the processor throws
/// comes out of the call that drove it.
class ProcessorHarness {
public:
    /// Connects the input. The processor must outlive the harness.
    explicit ProcessorHarness(Vantrel::Processors::Processor& processor);

    /// Leaves the other output tracks without a sink. Call it before anything runs.
    ProcessorHarness& connectOnly(std::set<std::size_t> outputTracks);

    /// Queues units for an input track; nothing runs yet.
    ProcessorHarness& feed(const Units& units, std::size_t track = 0);
    ProcessorHarness& feed(Vantrel::DataIO::ElementUnit&& unit, std::size_t track = 0);

    /// One iteration of an active processor, or one queued unit of each track into a passive one.
    /// False when the processor has finished, or a passive one has nothing queued.
    bool step();
    /// Steps until the processor is preloaded.
    void preload();
    /// Steps until the queued units have been taken, and leaves the input open.
    void drain();
    /// Ends the input, for the steps that follow.
    ProcessorHarness& endInput();
    /// Ends the input and steps until the processor has finished.
    void run();

    /// Feeds track 0, runs, expects output 0 to have been closed and gives its units.
    Units process(const Units& units);

    /// As after a seek: empties and reopens the queues on both sides, and refreshes one input track.
    void refresh(Vantrel::EssenceTrackInfo_const_ptr newTrackInfo, std::size_t track = 0);

    CollectingSink& output(std::size_t track = 0);
    Vantrel::EssenceTrackInfo_const_ptr outputTrackInfo(std::size_t track = 0) const;

private:
    void connectOutputsIfDue();
    bool pushQueuedUnits(Vantrel::Processors::PushInput& input);
    bool hasQueuedUnits() const;

    Vantrel::Processors::Processor& m_processor;
    std::vector<std::shared_ptr<ListSource>> m_inputs;
    std::map<std::size_t, std::shared_ptr<CollectingSink>> m_outputs;
    std::optional<std::set<std::size_t>> m_wantedOutputs;
    bool m_outputsConnected = false;
};

} // namespace TestSupport

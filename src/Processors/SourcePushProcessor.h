#pragma once

#include "Model/TrackInfo.h"
#include "PresetsAndOverrides/Forward.h"
#include "Processors/Processor.h"
#include "platform/MXF/Types/Rational.h"

#include <Vantrel/MemoryProfileMode.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Vantrel::Processors {

/// The kinds of track whose largest edit unit is wanted, each with whether every unit must be examined.
/// No rule at all means a deep search of every track.
using BoundsDetectionRules = std::map<TrackInfo::TrackType, bool>;

/// False for a kind that the rules leave out.
bool shallDeepSearch(const BoundsDetectionRules& rules, TrackInfo::TrackType trackType);

/// The head of a chain: reads media and pushes one output track for each essence track.
///
/// A source with a preload may refuse every question about its output until it is preloaded. Each of its tracks
/// carries a frame pre-charge, and any of them may stay without a sink.
class SourcePushProcessor : public ActiveProcessor {
public:
    using ActiveProcessor::ActiveProcessor;
    using ActiveProcessor::input;
    using ActiveProcessor::output;

    virtual PushOutput& pushOutput() = 0;
    const PushOutput& pushOutput() const { return unconst(this).pushOutput(); }

    ProcessorInput* input() final { return nullptr; }
    ProcessorOutput* output() final { return &pushOutput(); }

    // What is delivered. These are called while the chain is built.

    /// Its tracks are in the order of the output's.
    virtual AssetInfo_const_ptr outputAssetInfo() const = 0;
    /// Null when the job has none.
    virtual void setOverrides(PresetsAndOverrides::SourceOverrides_const_ptr overrides) = 0;

    /// Whether a track can be delivered in more than one form.
    virtual bool supportsMultiCapabilities() const { return false; }
    /// The forms of a track; by default only its present one.
    virtual std::vector<EssenceTrackInfo_const_ptr> outputCapabilities(std::size_t trackIndex) const;
    /// Chooses one of those forms. Throws `OperationNotAllowed` for any other.
    virtual void defineOutput(std::size_t trackIndex, EssenceTrackInfo_const_ptr preferredTrackInfo);

    virtual bool supportsForceDetectBoundedEditUnitSize() const = 0;
    /// Asks the source to find the tracks' bounded edit-unit sizes before it runs.
    virtual void forceDetectBoundedEditUnitSize(const BoundsDetectionRules& rules) = 0;

    /// The one file that holds what an output track delivers, which a failure of its units is to name; empty where
    /// the source cannot tell. By default the file of the track's description. Asked once the chain is set up.
    virtual std::wstring fileOfTrack(std::size_t trackIndex) const;

    /// How many of the last output tracks were added by a decorator. Can be asked before the preload.
    virtual std::size_t insertedTrackCount() const { return 0; }

    /// For a source that runs chains of its own: the interval of the chain that it is a member of.
    virtual void setHangDetectionInterval(std::chrono::milliseconds) {}
    /// For a source that runs chains of its own: the memory profile of the chain that it is a member of, from the
    /// chain's set-up on and whenever the host changes it. Called from the chain's and the host's threads.
    virtual void setMemoryProfileMode(ChainProcessing::MemoryProfileMode) {}

    // Growing media. These are called on the controller's threads while the source iterates, and where the host's wait
    // is short, before it has opened its media: a source that cannot tell yet waits for nothing, is complete and gives
    // no duration, as one of media that do not grow.

    /// Whether the source waits for its media to grow, which it last did less than `maximumWait` ago.
    virtual bool isWaiting(std::chrono::milliseconds maximumWait) = 0;
    /// Whether the media will not grow any more.
    virtual bool isSourceComplete() const = 0;
    /// Makes the source stop waiting and finish with what is there.
    virtual void signalSourceCompletion() = 0;
    virtual std::uint64_t availableSourceFileSize() const = 0;
    virtual std::chrono::milliseconds timeSinceLastSeenGrowing() const = 0;
    /// Once the source has ended: what of the essence that its media promise it could not deliver, for the host to
    /// be told. Empty when nothing was lost, and when the reading was stopped. Any thread may ask.
    virtual std::optional<std::wstring> essenceLoss() const { return std::nullopt; }
    /// Once the source has ended: whether it delivered all of the essence that its media promise, although it was made
    /// to stop waiting for their growth, or asked to stop between edit units. Never where they promise no length. Any
    /// thread may ask.
    virtual bool deliveredAllPromised() const { return false; }

    /// The seconds that can be read now; empty when the source cannot tell.
    virtual std::optional<MXF::SDK::Templates::Rational64> availableDuration() const { return std::nullopt; }

    // Scrubbing, on the thread of the seek. Both throw `NotImplemented` unless the source overrides them.

    /// True if the source moved; it then pushes nothing until `unsuppressIterating`.
    virtual bool seek(const MXF::SDK::Templates::Rational64& position);
    virtual void unsuppressIterating();
};

/// A source whose media is all there from the start: it never waits for growth.
class CompleteSourcePushProcessor : public SourcePushProcessor {
public:
    using SourcePushProcessor::SourcePushProcessor;

    bool isWaiting(std::chrono::milliseconds) override { return false; }
    bool isSourceComplete() const override { return true; }
    void signalSourceCompletion() override {}
    std::uint64_t availableSourceFileSize() const override { return 0; }
    std::chrono::milliseconds timeSinceLastSeenGrowing() const override { return {}; }
};

} // namespace Vantrel::Processors

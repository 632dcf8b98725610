#pragma once

#include "ChainProcessing/Forward.h"
#include "ChainProcessing/TrackMapping.h"
#include "Processors/ISoundTransformFactory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vantrel::ChainProcessing {

/// The options of one search for sound transforms.
struct SoundProcessingSetup {
    bool refreshRequired = false; ///< Only factories whose processors can follow a seek take part.
    std::wstring targetLabel;     ///< For the encoders.
    std::vector<std::shared_ptr<ISoundTransformFactory>> additionalFactories; ///< Take part with priority 0.
};

/// For each source track of a mapping, the transforms that bring it to the format of its target track: the most
/// preferred way, and among those the least complex. The constructor searches; the result never changes.
class SoundProcessingStrategy {
public:
    /// Throws `InvalidStructure` when the targets have too few channels for a source to begin in. A format that
    /// cannot be reached is no failure: ask `isValid`.
    SoundProcessingStrategy(const SoundTrackMapping& mapping, const SoundProcessingSetup& setup);
    ~SoundProcessingStrategy();

    /// Whether every track reaches its target.
    bool isValid() const;

    std::size_t sourceTracksCount() const;
    SoundTrackInfo_const_ptr sourceTrack(std::size_t track) const;
    std::uint32_t complexity(std::size_t track) const;
    std::size_t transformsCount(std::size_t track) const;
    SoundTrackInfo_ptr transformTargetFormat(std::size_t track, std::size_t step) const;
    std::shared_ptr<ISoundTransformFactory> transformFactory(std::size_t track, std::size_t step) const;

    /// 0 when `candidate` can stand for `wanted`, in which a property that is not set matches anything.
    static std::uint32_t formatsDistance(const SoundTrackInfo& candidate, const SoundTrackInfo& wanted);

    // The process-wide registry. It must not be changed while another thread constructs a strategy.
    static void registerTransformFactory(std::shared_ptr<ISoundTransformFactory> factory, int priority);
    static void unregisterTransformFactory(const std::shared_ptr<ISoundTransformFactory>& factory);

private:
    struct ProcessingChain;
    class Search;

    std::vector<ProcessingChain> m_chains; ///< One for each source track.
};

} // namespace Vantrel::ChainProcessing

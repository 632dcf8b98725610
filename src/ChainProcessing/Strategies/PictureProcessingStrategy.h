#pragma once

#include "ChainProcessing/Forward.h"
#include "Processors/IPictureTransformFactory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vantrel::ChainProcessing {

/// The options of one search for picture transforms.
struct PictureProcessingSetup {
    bool m_allowDegradation = false; ///< Formats on the way may be poorer than both the source and the target.
    bool m_forceTranscode = false;   ///< A compressed source is decoded and encoded even if it matches the target.
    bool m_refreshableOnly = false;  ///< Only factories whose processors can follow a seek take part.
    std::wstring m_targetLabel;      ///< For the encoders.
    std::vector<std::shared_ptr<IPictureTransformFactory>> m_additionalFactories; ///< Take part with priority 0.
};

/// One transform, and the format that it produces.
struct PictureProcessingStep {
    std::shared_ptr<IPictureTransformFactory> m_factory;
    std::uint32_t m_complexity;
    int m_priority;
    PictureTrackInfo_ptr m_format;
};

/// The transforms that turn one picture format into another: of all ways, that whose least preferred factory has the
/// highest priority, and among those the least complex. The constructor searches; the result never changes.
class PictureProcessingStrategy {
public:
    /// A target that cannot be reached is no failure: ask `isValid`.
    PictureProcessingStrategy(const PictureTrackInfo& source, const PictureTrackInfo& target,
                              const PictureProcessingSetup& setup);
    PictureProcessingStrategy(const PictureProcessingStrategy&) = delete;
    PictureProcessingStrategy& operator=(const PictureProcessingStrategy&) = delete;

    bool isValid() const { return m_valid; }
    /// The sum over the steps.
    std::uint32_t complexity() const;

    std::size_t transformsCount() const { return m_steps.size(); }
    PictureTrackInfo_ptr transformTargetFormat(std::size_t step) const { return m_steps.at(step).m_format; }
    std::shared_ptr<IPictureTransformFactory> transformFactory(std::size_t step) const
    {
        return m_steps.at(step).m_factory;
    }

    /// Whether a registered factory makes uncompressed pictures of `compressed`: if none does, no chain reads them.
    static bool isDecodable(const PictureTrackInfo& compressed);

    /// 0 when `candidate` can stand for `wanted`.
    static std::uint32_t formatsDistance(const PictureTrackInfo& candidate, const PictureTrackInfo& wanted);

    // The process-wide registry. It must not be changed while another thread constructs a strategy.
    static void registerTransformFactory(std::shared_ptr<IPictureTransformFactory> factory, int priority);
    static void unregisterTransformFactory(const std::shared_ptr<IPictureTransformFactory>& factory);
    static std::size_t transformFactories();
    static IPictureTransformFactory* transformFactoryAt(std::size_t index);

private:
    std::vector<PictureProcessingStep> m_steps;
    bool m_valid = true;
};

} // namespace Vantrel::ChainProcessing

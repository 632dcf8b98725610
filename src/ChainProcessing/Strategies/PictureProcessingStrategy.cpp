/*
 * Decides whether a picture needs processing at all, and if so keeps the steps that
 * `findPicturePath` returns. The constructor does this work, and the accessors only read the
 * stored steps. The static functions need no instance: they measure formats or work on the shared
 * registry.
 */
#include "ChainProcessing/Strategies/PictureProcessingStrategy.h"

#include "ChainProcessing/Strategies/PictureFormatDistance.h"
#include "ChainProcessing/Strategies/PicturePathSearch.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"

namespace Vantrel::ChainProcessing {

using Registry = TransformFactoryRegistry<IPictureTransformFactory>;

PictureProcessingStrategy::PictureProcessingStrategy(const PictureTrackInfo& source, const PictureTrackInfo& target,
                                                     const PictureProcessingSetup& setup)
{
    using Handler = PictureTrackInfoHandler;
    VANTREL_LOG_INFO(L"Starting picture strategy from '" << Handler::formatDescription(source) << L"' to '"
                                                         << Handler::formatDescription(target) << L"'.");

    // Forcing has no effect on an uncompressed source: if it matches the target, the strategy
    // stays valid with no steps.
    const bool transcodeForced = setup.m_forceTranscode && Handler::isCompressed(source);
    if (!transcodeForced && PictureFormatDistance::matches(source, target)) {
        VANTREL_LOG_INFO(L"Picture strategy resolved with no processing required.");
        return;
    }

    m_steps = findPicturePath(source.clone(), target.clone(), PictureCapabilities(source, target, setup));
    // An empty path here means that there is no way, unlike the early return above. It must be
    // ruled out before `back()` is called.
    m_valid = !m_steps.empty() && PictureFormatDistance::matches(*m_steps.back().m_format, target);
    VANTREL_LOG_INFO(L"Picture strategy resolved = " << m_valid << L".");
}

// 0 both when nothing needs doing and when no way was found; `isValid` tells them apart.
std::uint32_t PictureProcessingStrategy::complexity() const
{
    std::uint32_t sum = 0;
    for (const PictureProcessingStep& step : m_steps)
        sum += step.m_complexity;
    return sum;
}

bool PictureProcessingStrategy::isDecodable(const PictureTrackInfo& compressed)
{
    // Asks each factory without naming a wanted target, and stops at the first uncompressed format
    // offered.
    for (const auto& entry : Registry::instance().entries()) {
        for (const PictureTrackInfo_ptr& made : entry.m_factory->targetCapabilities(compressed, nullptr)) {
            if (made && !PictureTrackInfoHandler::isCompressed(*made))
                return true;
        }
    }
    return false;
}

std::uint32_t PictureProcessingStrategy::formatsDistance(const PictureTrackInfo& candidate,
                                                         const PictureTrackInfo& wanted)
{
    return PictureFormatDistance::between(candidate, wanted);
}

void PictureProcessingStrategy::registerTransformFactory(std::shared_ptr<IPictureTransformFactory> factory,
                                                         int priority)
{
    Registry::instance().add(std::move(factory), priority);
}

void PictureProcessingStrategy::unregisterTransformFactory(const std::shared_ptr<IPictureTransformFactory>& factory)
{
    Registry::instance().remove(factory);
}

std::size_t PictureProcessingStrategy::transformFactories()
{
    return Registry::instance().entries().size();
}

// The index follows the order of preference, so adding or removing a factory can shift it. The
// registry keeps ownership, and an index out of range throws `std::out_of_range`.
IPictureTransformFactory* PictureProcessingStrategy::transformFactoryAt(std::size_t index)
{
    return Registry::instance().entries().at(index).m_factory.get();
}

} // namespace Vantrel::ChainProcessing

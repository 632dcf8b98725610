#pragma once

#include "Model/Forward.h"
#include "platform/Codecs/Kestrix/Drivers.h"

#include <memory>

namespace Vantrel::Processors {

/// Makes the drivers of one transform.
class IKXTransformDriverFactory {
public:
    virtual ~IKXTransformDriverFactory() = default;

    /// Each call gives a new, independent driver. `threads` is a `codecs::node_driver_allocation`, or null for one
    /// thread. Throws `OperationNotAllowed` when Kestrix refuses.
    virtual NIBPtr<codecs::IKXTransformDriverSB> createTransformDriver(const codecs::IKXNode* threads) const = 0;
};

/// The transform that a data-format manager chose for a source and a target. Immutable, and independent of the manager.
template <class TrackInfoType>
class IKXDataFormatMapping : public IKXTransformDriverFactory {
public:
    /// The track that the transform really produces; the same object on every call.
    virtual std::shared_ptr<TrackInfoType> filledTargetTrackInfo() const = 0;
};

using KXPictureMapping_ptr = std::unique_ptr<IKXDataFormatMapping<PictureTrackInfo>>;
using KXSoundMapping_ptr = std::unique_ptr<IKXDataFormatMapping<SoundTrackInfo>>;

} // namespace Vantrel::Processors

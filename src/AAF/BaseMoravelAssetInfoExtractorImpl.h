#pragma once

#include "Model/Forward.h"
#include "platform/AAF/Descriptors/Descriptors.h"

#include <memory>

namespace Vantrel {
struct TrackMCAData;
}

namespace Vantrel::AAF {

/// What the AAF and the OP-Atom readers share: the description of a track from the descriptor of its media.
class BaseMoravelAssetInfoExtractorImpl {
public:
    /// Fills what the descriptor says about the essence into a track of the class that its track type names; the
    /// caller has set the edit rate and the identifiers. A sound track's multichannel-audio labels are appended to
    /// `mcaData`, and identify its channels. Throws `InvalidFormat` for a track that carries no essence, and
    /// `InvalidValue` for a picture coding that cannot be told; what was filled before a failure stays.
    static void fillTrackInfo(EssenceTrackInfo& track, TrackMCAData& mcaData,
                              const Moravel14::Zuvo::Generic::Descriptors::FileDescriptor& descriptor);

    /// The identity of the media container that the descriptor names, if it names one.
    static std::shared_ptr<MXF::SDK::Types::UUID>
    extractDescriptorContainerGUID(const Moravel14::Zuvo::Generic::Descriptors::FileDescriptor& descriptor);
};

} // namespace Vantrel::AAF

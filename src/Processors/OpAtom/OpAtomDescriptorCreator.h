#pragma once

#include "AAF/IAAFDescriptorCreator.h"

namespace Vantrel::Processors::OpAtom {

/// The descriptors of new OP-Atom files: the family's defaults only. What the essence shows, such as the raster, the
/// media writer learns as it writes, and the track writers copy the track's metadata in before each header.
class OpAtomDescriptorCreator final : public AAF::IAAFDescriptorCreator {
public:
    std::shared_ptr<MXF::SDK::Metadata::Structural::FileDescriptor>
    createTrackDescriptor(const EssenceTrackInfo& trackInfo) const override;
};

} // namespace Vantrel::Processors::OpAtom

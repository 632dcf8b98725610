#pragma once

#include "AAF/IAAFDescriptorCreator.h"

namespace Vantrel::AAF {

/// The descriptors that an AAF made for existing media states: the family's defaults with the raster that the track
/// gives, and the picture coding label where the family's provider cannot know it.
class AAFDescriptorCreator final : public IAAFDescriptorCreator {
public:
    std::shared_ptr<MXF::SDK::Metadata::Structural::FileDescriptor>
    createTrackDescriptor(const EssenceTrackInfo& trackInfo) const override;
};

} // namespace Vantrel::AAF

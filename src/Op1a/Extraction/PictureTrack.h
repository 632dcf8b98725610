#pragma once

#include "Op1a/Extraction/Context.h"
#include "platform/MXF/Metadata/EssenceContainerLabels.h"

// A picture track's encoding by its essence container, and its format by its descriptor.
namespace Vantrel::Op1a::Extraction {

/// A track of a file package.
struct StoredTrack {
    MXF::SDK::Types::UMID32 packageUID;
    std::uint32_t trackID;
};

PictureTrackInfo_ptr processMPEGD10Track(const Context& context, const Structural::FileDescriptor& descriptor);
PictureTrackInfo_ptr processDVPicture(const Context& context, const Structural::FileDescriptor& descriptor);

/// Reads the first picture of AVC, and waits for it in a growing file.
PictureTrackInfo_ptr
processGCPictureTrackKind(const Context& context,
                          MXF::SDK::GenericContainer::RP224UniversalLabels::EssenceContainerKind kind,
                          const Structural::FileDescriptor& descriptor, const StoredTrack& stored);

} // namespace Vantrel::Op1a::Extraction

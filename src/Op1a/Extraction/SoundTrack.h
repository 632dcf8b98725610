#pragma once

#include "Op1a/Extraction/Context.h"
#include "platform/MXF/Metadata/EssenceContainerLabels.h"

// A sound track's wrapping and encoding by its essence container, and its format by its descriptor. Multichannel-audio
// labels also go into the asset.
namespace Vantrel::Op1a::Extraction {

SoundTrackInfo_ptr processAES3D10Track(Context& context, const Structural::FileDescriptor& descriptor);

SoundTrackInfo_ptr processGCSoundTrackKind(Context& context,
                                           MXF::SDK::GenericContainer::RP224UniversalLabels::EssenceContainerKind kind,
                                           const Structural::FileDescriptor& descriptor);

} // namespace Vantrel::Op1a::Extraction

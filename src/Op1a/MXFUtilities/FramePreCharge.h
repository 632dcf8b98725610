#pragma once

#include "Core/Rates.h"
#include "Model/Forward.h"
#include "Op1a/Forward.h"
#include "platform/MXF/DataIO/Slice.h"

// Long-GOP pictures are decoded from an earlier frame than the one that is wanted. All times are in seconds.
namespace Vantrel::Op1a::MXFUtilities {

/// Gives each track the length of what is delivered before the in point, and leaves the container's essence reader
/// where that delivery starts. False, with the reader where it was, if the in point cannot be reached.
///
/// A cut starts at a random-access point, unless the pictures are MPEG-2. With `seekOnly` any key frame will do.
bool fillFramePreCharge(Op1aReadingObjectsContainer& container, const Rational64& inPoint, AssetInfo& assetInfo,
                        bool seekOnly);

/// After a seek in long-GOP AVC that starts at a key frame other than an IDR picture: the IDR picture before it, which
/// a decoder must see first. Otherwise, and for no track, a null slice. The essence reader stays where it is.
MXF::SDK::DataIO::Slice needsToPrependIDR(Op1aReadingObjectsContainer& container, const PictureTrackInfo* track,
                                          const Rational64& position);

/// Where the unit from which MPEG-2 pictures are decoded after a seek to `position` holds no sequence header: a copy of
/// the one in force there, the last that the stream holds before it. Otherwise, and where the stream holds none before
/// it, a null slice. The essence reader stays where it is.
MXF::SDK::DataIO::Slice sequenceHeaderInForce(Op1aReadingObjectsContainer& container, const PictureTrackInfo* track,
                                              const Rational64& position);

} // namespace Vantrel::Op1a::MXFUtilities

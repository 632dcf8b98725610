#pragma once

#include "Model/SoundTrackInfo.h"

// What delivery specifications demand of AES3 channel status. A block whose bit order cannot be told stays as it is.

namespace Vantrel::Processors::Op1a {

/// One mode and one block, least significant bit first, that states the track's format, a locked sampling frequency and
/// no emphasis. The track must have AES3 data. Throws `InvalidElement` for several and `InvalidValue` for emphasis.
AES3Data normalizeAES3ForHDF(const SoundTrackInfo& track);

/// A copy of the track whose minimum blocks say "no emphasis" where they said nothing; the track itself if it has no
/// AES3 data.
SoundTrackInfo_const_ptr normalizeAES3ForSony(SoundTrackInfo_const_ptr track);

} // namespace Vantrel::Processors::Op1a

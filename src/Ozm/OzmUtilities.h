#pragma once

#include "Core/Rates.h"
#include "Model/Forward.h"
#include "Model/Host/MobIDString.h"
#include "platform/MXF/Types/UMID32.h"
#include "platform/MXF/Types/UUID.h"

#include <Vantrel/AAFFile.h>
#include <Vantrel/Plugins/VoskStream.h>

#include <cstdint>
#include <string>

namespace Vantrel::Ozm {
class OzmReadingObjectsContainer;
}

namespace Vantrel::Ozm::OzmUtilities {

/// A package UMID in the byte order of AAF, which keeps the first three fields of the material number little-endian.
AAFMobID UMID32ToAAFMobId(const MXF::SDK::Types::UMID32& umid);
/// The inverse of `UMID32ToAAFMobId`.
MXF::SDK::Types::UMID32 AAFMobIdToUMID32(const AAFMobID& mobID);

/// The 68-character form that `MobIDStringToUMID32` reads.
std::wstring UMID32ToMobIDString(const MXF::SDK::Types::UMID32& umid);

/// Describe one format that a sample provider lists. False, after an INFO line, for a format that the library does not
/// process; `NotImplemented` for a value that the plug-in interface does not know. The track is changed either way.
bool translateBufferDescriptor(const Vosk::IMAGEBUFFERDESCRIPTOR& descriptor, PictureTrackInfo& track);
bool translateBufferDescriptor(const Vosk::AUDIOBUFFERDESCRIPTOR& descriptor, SoundTrackInfo& track);

/// The key sample at or before `position`; false when the plug-in does not know it. `InvalidState` when the plug-in
/// has no information on the sample, `InvalidValue` for a key sample after it.
bool prevKeySample(IVoskStreamInfo& streamInfo, std::uint32_t index, std::uint64_t position, std::uint64_t& key);

/// How long before a cut starting at `start` the track's stream must be entered, in seconds; 0/1 when it need not be
/// or the plug-in cannot tell (after a warning). `streamIndex` counts the earlier tracks of the same package.
Rational64 computeTrackFramePreCharge(OzmReadingObjectsContainer& container, const Rational64& start,
                                      const Rational64& duration, const EssenceTrackInfo& track,
                                      const MXF::SDK::Types::UUID& mediaContainerGUID, std::uint64_t streamIndex);

} // namespace Vantrel::Ozm::OzmUtilities

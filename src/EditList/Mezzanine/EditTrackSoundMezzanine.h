#pragma once

#include "EditList/Forward.h"
#include "Model/Forward.h"
#include "PresetsAndOverrides/Forward.h"

namespace Vantrel::EditList {

/// The one sound format into which every clip of a sound edit track is converted before the clips play one after
/// another. It is computed by the constructor and never changes. Throws `InvalidFormat` for a track without sound
/// clips, for a clip that is not sound and for clips of different channel counts.
class EditTrackSoundMezzanine {
public:
    /// What all clips share: the highest rates and sample size, PCM where encodings differ.
    explicit EditTrackSoundMezzanine(const EditTrack& track);
    /// The target of the label itself where the clips can be converted to it and it is PCM of the clips' channels;
    /// otherwise PCM of the merged format, which can be converted to the target. `trackParameters` may be null.
    EditTrackSoundMezzanine(const EditTrack& track, const wchar_t* targetLabel,
                            const PresetsAndOverrides::TrackParameters* trackParameters);

    SoundTrackInfo_ptr format() const { return m_format; }

private:
    SoundTrackInfo_ptr m_format;
};

} // namespace Vantrel::EditList

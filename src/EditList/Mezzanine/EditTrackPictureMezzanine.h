#pragma once

#include "EditList/Forward.h"
#include "EditList/IEditSource.h"
#include "Model/Forward.h"
#include "PresetsAndOverrides/Forward.h"
#include "platform/MXF/Types/Rational.h"

#include <memory>

namespace Vantrel::EditList {

class PictureMetadataOverrideRule;

/// The one picture format into which every clip of a picture edit track is converted before the clips play one
/// after another. It is computed by the constructor and never changes; every failure is an exception of it.
///
/// With a target label the mezzanine is the label's format, so that clips already in it pass through, unless less
/// than a tenth of the material could; then it is an uncompressed format that the target's encoder takes and that
/// every clip can be converted to. Reads the process-wide picture transform registry, which start-up fills.
class EditTrackPictureMezzanine {
public:
    /// A pass-through share of exactly this keeps the compressed target.
    static constexpr MXF::SDK::Templates::Rational<long long> PASSTHROUGH_ALLOWANCE_FACTOR{1, 10};

    /// What the clips' own formats share; no source override rule.
    explicit EditTrackPictureMezzanine(const EditTrack& track);
    /// The uncompressed form of one format; no source override rule.
    explicit EditTrackPictureMezzanine(const PictureTrackInfo& format);
    /// For the encoding label of a target. `trackParameters`, the target's presets, may be null.
    EditTrackPictureMezzanine(const EditTrack& track, const wchar_t* targetLabel,
                              const PresetsAndOverrides::TrackParameters* trackParameters);
    ~EditTrackPictureMezzanine();
    EditTrackPictureMezzanine(const EditTrackPictureMezzanine&) = delete;
    EditTrackPictureMezzanine& operator=(const EditTrackPictureMezzanine&) = delete;

    PictureTrackInfo_const_ptr format() const;
    /// What clips without colour information or aspect ratio are to be read with; null when none is needed.
    IEditSourceOverrideRule_ptr sourceOverrideRule() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Vantrel::EditList

#pragma once

#include "EditList/IEditSource.h"
#include "Model/Forward.h"

#include <cstddef>

namespace Vantrel::EditList {

/// Gives the clips of a picture edit track that lack colour information or an aspect ratio those of the track's
/// target format: in the mezzanine's own tests of the clips, and as source overrides when a source is opened.
/// Its reference is set once, right after the target is computed; from then on it is only read, by any thread.
class PictureMetadataOverrideRule final : public IEditSourceOverrideRule {
public:
    void setReferenceFormat(PictureTrackInfo_const_ptr reference) { m_reference = std::move(reference); }
    const PictureTrackInfo_const_ptr& referenceFormat() const { return m_reference; }

    /// The clip's format with the missing values filled in: the same object when nothing is missing, else a copy.
    PictureTrackInfo_const_ptr overrideClipTrackInfo(const PictureTrackInfo_const_ptr& clip,
                                                     std::size_t clipIndex) const;

    /// A picture modifier for each fill, scoped to its track when the source has more than one picture track.
    PresetsAndOverrides::SourceOverrides createSourceOverrides(const IEditSource& source) const override;

private:
    PictureTrackInfo_const_ptr m_reference;
};

} // namespace Vantrel::EditList

#pragma once

#include <Vantrel/Export.h>
#include <Vantrel/FileBasedAsset.h>
#include <Vantrel/Rational.h>
#include <Vantrel/Types.h>

#include <cstddef>

namespace Vantrel {

/// An existing single-item OP1a file whose essence a job overwrites in place, from a start position on, and whose
/// header metadata it rewrites at the end. Made by `JobDefinition::setupInFileEditTarget`; set the kind to
/// `SINGLE_ITEM_MXF_MEDIA_ASSET` and add the file's one path.
///
/// The file is opened, and checked, when the job's media session is created. Its metadata is written when the edit
/// reaches its end, before the job reports success; a job that stops early has it written when its media session is
/// destroyed. The chain's tracks must match the file's, and the new essence must have the coding and the
/// element sizes that the file allows. Not synchronised.
class VANTREL_API IInFileEditTargetAsset : public FileBasedAsset {
public:
    /// In seconds of the file's timeline; kept in lowest terms. It must fall on an edit unit.
    virtual void setEditStartPosition(const Core::Rational& seconds) = 0;

    /// A `SourceOverrides` document in UTF-8 whose values are written into the file's metadata; null clears it.
    virtual void setMetadataOverrides(const char* document) = 0;

    /// A `TargetPresets` document in UTF-8; only the template that adds the physical source is accepted. Null clears
    /// it.
    virtual void setTargetPresets(const char* document) = 0;

    /// The bytes that the file's index gives one stored element of a track at a position in seconds; 0 when the index
    /// cannot tell. Opens the file if need be. Throws `IndexOutOfBounds` and `InvalidValue`.
    virtual Core::UInt64 editUnitElementSize(std::size_t trackIndex, const Core::Rational& seconds) const = 0;
};

} // namespace Vantrel

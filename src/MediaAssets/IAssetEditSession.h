#pragma once

#include "Jobs/MediaSessionInternal.h"
#include "Model/Forward.h"
#include "PresetsAndOverrides/Parameters.h"
#include "platform/MXF/DataIO/DataSink.h"

#include <Vantrel/JobDefinition.h>

#include <cstddef>
#include <cstdint>

namespace Vantrel {

class IEventNotifier;

/// The open file of an in-file edit, seen as the input of a session of its own so that the OP1a reader can describe
/// it. The job's thread opens and closes it, the chain's builder and then the edit's processor use it in between;
/// never two at once.
class IAssetEditSession : public MediaSessionInternal {
public:
    IAssetEditSession() : MediaSessionInternal(JobDefinition()) {}

    /// When the edit has reached its end: writes the header metadata back, if anything asks for it, and puts every
    /// byte written into the file, so that the job reports success only for what is there. Throws what failed.
    virtual void completeEdit(const MediaSessionInternal& jobSession) = 0;
    /// Lets the file go. An edit that did not complete leaves the metadata as it was, unless essence that it wrote
    /// could not be taken out again: then it is completed, which gives the file new identifiers. Throws, and may be
    /// called again, if completing fails.
    virtual void close(MediaSessionInternal& jobSession) = 0;

    /// Empty: the metadata lives in the media file.
    virtual MXF::SDK::DataIO::RandomAccessDataSink_ptr metaFileSink() const = 0;
    /// The cache through which every byte of the file is read and written. Throws `IndexOutOfBounds` unless 0.
    virtual MXF::SDK::DataIO::RandomAccessDataSink_ptr mediaFileSink(unsigned mediaFileIndex) const = 0;

    /// After each element that was overwritten; flushes when the writing policy's period has passed.
    virtual void essenceElementModified(std::size_t trackIndex) = 0;

    /// Of the file's own description; 0 when the index cannot tell.
    virtual std::uint32_t editUnitElementSize(std::size_t trackIndex, const Rational64& seconds) = 0;

    virtual void setEventNotifier(IEventNotifier* notifier, std::int64_t periodInMilliseconds) = 0;

    /// The file's description with the metadata overrides applied, made once.
    virtual AssetInfo_ptr assetInfo() = 0;
    /// What the chain delivers, whose physical source is written into the metadata.
    virtual void setChainInputAssetInfo(AssetInfo_const_ptr assetInfo) = 0;

    /// Throws, as closing would, for what cannot be written into the file: presets and overrides that it cannot take,
    /// metadata of its own that cannot take the edit's identification, and identities that it cannot renew wherever
    /// the file holds them.
    virtual void validateMetadataUpdate() = 0;

    virtual bool
    isConstraintTemplateAllowed(const PresetsAndOverrides::ContainerConstraintTemplate& constraint) const = 0;
};

} // namespace Vantrel

#pragma once

// What the asset rules need of sessions, formats and overrides, which all lie above them.

#include "Model/Forward.h"
#include "platform/MXF/Types/Rational.h"
#include "platform/MXF/Types/UUID.h"

#include <Vantrel/AssetKind.h>
#include <Vantrel/QVBufferHolder.h>

#include <cstdint>
#include <optional>

namespace Vantrel {

class InputMediaCut;

/// The root of the interfaces below, of which a format's reading-objects container implements its own.
/// All times are in seconds.
class IFormatInput {
public:
    virtual ~IFormatInput() = default;

protected:
    using Seconds = MXF::SDK::Templates::Rational64;
};

/// An OP1a file.
class IOp1aInput : public IFormatInput {
public:
    /// Sets the frame pre-charge of every track for an in point; false if the essence cannot be entered there.
    virtual bool fillFramePreCharge(const Seconds& inPoint, AssetInfo& assetInfo) = 0;
    /// What the file holds where the last `fillFramePreCharge` could not enter it, as a sentence; empty if unknown.
    virtual std::wstring entryFailure() const { return {}; }
};

/// A master clip of OP-Atom files.
class IOpAtomInput : public IFormatInput {
public:
    /// What a seek of the track's essence to the in point reports.
    virtual Seconds trackFramePreCharge(const EssenceTrackInfo_ptr& track, const Seconds& timecodeStart,
                                        const Seconds& duration, const Seconds& inPoint) = 0;

    /// The descriptor of the track's package in the track's media file.
    virtual DataIO::QVBufferHolder trackDescriptorRegXML(const EssenceTrackInfo& track) = 0;
};

/// A clip reached through the media-access plug-ins.
class IOzmInput : public IFormatInput {
public:
    /// `indexInPackage` counts the earlier tracks of the same package.
    virtual Seconds trackFramePreCharge(const Seconds& inPoint, const Seconds& duration,
                                        const EssenceTrackInfo_ptr& track,
                                        const MXF::SDK::Types::UUID& mediaContainerGUID,
                                        std::uint32_t indexInPackage) = 0;
};

/// The input side of a job, as a media session knows it.
class IJobInput {
public:
    virtual ~IJobInput() = default;

    /// Empty when the input is not file-based.
    virtual std::optional<AssetKind> inputAssetKind() const = 0;
    /// Null when the whole input is wanted.
    virtual const InputMediaCut* inputCut() const = 0;
    /// Null when the session's container is no `IFormatInput`. Asked only for the three kinds above.
    virtual IFormatInput* formatInput() const = 0;
};

/// What a host says about its source in place of what the files say.
class ISourceOverrides {
public:
    virtual ~ISourceOverrides() = default;

    /// Applies the track modifiers, the start timecode and the duration.
    virtual void applyTo(AssetInfo& assetInfo) const = 0;
};

} // namespace Vantrel

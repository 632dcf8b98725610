#pragma once

#include "Model/Forward.h"
#include "Processors/Forward.h"

#include <list>

namespace Vantrel::ChainProcessing {

/// One kind of picture conversion: tells what it can do, and makes the processor that does it.
/// A registered factory is shared by all chains, so its const operations must be safe on several threads at once.
class IPictureTransformFactory {
public:
    virtual ~IPictureTransformFactory() = default;

    /// The caller owns the copy.
    virtual IPictureTransformFactory* clone() const = 0;

    /// The formats from which `output` can be made; empty when it cannot.
    virtual std::list<PictureTrackInfo_ptr> sourceCapabilities(const PictureTrackInfo& output) const = 0;
    /// The formats that can be made of `input`. `goal` is where the caller is heading, or null.
    virtual std::list<PictureTrackInfo_ptr> targetCapabilities(const PictureTrackInfo& input,
                                                               const PictureTrackInfo* goal) const = 0;

    /// From a compressed to an uncompressed format, the processor must be a `BaseDecoder`.
    virtual Processors::Processor_ptr createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                               const Processors::UpstreamControls& controls,
                                                               PictureTrackInfo_const_ptr input,
                                                               PictureTrackInfo_const_ptr output) const = 0;

    /// Whether its processors can follow a seek.
    virtual bool canRefresh() const = 0;
};

/// The factory of a decoder or an encoder.
class IPictureCodecTransformFactory : public IPictureTransformFactory {
public:
    /// How the codec itself describes a compressed format; null when it has no description.
    virtual PictureTrackInfo_ptr nativeCompressedFormat(const PictureTrackInfo& compressed) const = 0;
};

/// The factory of an encoder.
class IPictureEncodeTransformFactory : public IPictureCodecTransformFactory {
public:
    /// The encoding label that the job asks for, possibly empty. Called only on a strategy's own clone.
    virtual void setTargetLabel(const wchar_t* label) = 0;
};

} // namespace Vantrel::ChainProcessing

#pragma once

#include "Processors/BaseDecoder.h"
#include "Processors/IPictureTransformFactory.h"

namespace Vantrel::Processors {

/// Decodes compressed pictures through a Kestrix transform driver. The mapping, and so the output track, is chosen
/// when it is built; the driver is set up with the first unit. A refresh of the input, which may come from another
/// thread, throws away the frames in the driver and goes on with the same one.
class ZuvoKXDecoder final : public BaseDecoder, public VantrelObjectHelper {
public:
    /// Throws `OperationNotAllowed` when Kestrix has no decoder from `input` to exactly `output`.
    ZuvoKXDecoder(const MediaSessionInternal& session, const wchar_t* name, PictureTrackInfo_const_ptr input,
                  PictureTrackInfo_const_ptr output);
    ~ZuvoKXDecoder() override;

    EssenceTrackInfo_const_ptr trackInfo() const override;

    void setMaxThreadsCount(std::uint32_t count) override;
    std::uint32_t maxThreadsCount() const override;
    void setNumWorkers(std::uint32_t count) override;
    std::uint32_t numWorkers() const override;
    /// Also abandons the driver: its threads begin no more pictures, and the processor's thread stops waiting.
    bool attemptToAbort() override;

private:
    class Impl;

    void notifyRefresh(EssenceTrackInfo_const_ptr newInputTrackInfo) override;
    void decode(DataIO::ElementUnit&& unit) override;
    void flush() override;

    const std::unique_ptr<Impl> m_impl;
};

/// Offers the uncompressed formats that Kestrix decodes a compressed picture track to.
class ZuvoKXDecoderFactory final : public ChainProcessing::IPictureCodecTransformFactory {
public:
    IPictureTransformFactory* clone() const override { return new ZuvoKXDecoderFactory; }
    std::list<PictureTrackInfo_ptr> sourceCapabilities(const PictureTrackInfo& output) const override;
    std::list<PictureTrackInfo_ptr> targetCapabilities(const PictureTrackInfo& input,
                                                       const PictureTrackInfo* goal) const override;
    Processor_ptr createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                           const UpstreamControls& controls, PictureTrackInfo_const_ptr input,
                                           PictureTrackInfo_const_ptr output) const override;
    bool canRefresh() const override { return true; }
    PictureTrackInfo_ptr nativeCompressedFormat(const PictureTrackInfo& compressed) const override;
};

} // namespace Vantrel::Processors

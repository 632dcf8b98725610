#pragma once

#include "Processors/BaseDecoder.h"
#include "Processors/IPictureTransformFactory.h"
#include "Processors/Pellion/ZuvoQPProcessor.h"

#include <memory>

namespace Vantrel::Processors {

/// Decodes pictures through a Pellion channel, intra-coded or long-GOP. A long-GOP channel may keep pictures back and
/// give them later, the last ones when the stream is drained.
class ZuvoQPDecoder final : public BaseDecoder, public ZuvoQPProcessor, public VantrelObjectHelper {
public:
    /// Configures the channel for the planned pair at once, so every set-up failure surfaces here.
    ZuvoQPDecoder(const MediaSessionInternal& session, const wchar_t* name, PictureTrackInfo_const_ptr input,
                  PictureTrackInfo_const_ptr desiredOutput);
    ~ZuvoQPDecoder() override;

    EssenceTrackInfo_const_ptr trackInfo() const override;

    /// Takes effect at the next start of a stream.
    void setMaxThreadsCount(std::uint32_t count) override;
    std::uint32_t maxThreadsCount() const override;
    void setNumWorkers(std::uint32_t count) override { ZuvoQPProcessor::setNumWorkers(count); }
    std::uint32_t numWorkers() const override { return ZuvoQPProcessor::numWorkers(); }

protected:
    void decode(DataIO::ElementUnit&& unit) override;
    void flush() override;
    /// Drops the pictures still held, and starts the channel anew at the next unit.
    void notifyRefresh(EssenceTrackInfo_const_ptr newInputTrackInfo) override;

private:
    class Impl;
    const std::unique_ptr<Impl> m_impl;
};

/// Offers the Pellion decoder for what the toggles leave to Pellion.
class ZuvoQPDecoderFactory final : public ChainProcessing::IPictureCodecTransformFactory {
public:
    ZuvoQPDecoderFactory* clone() const override { return new ZuvoQPDecoderFactory; }

    std::list<PictureTrackInfo_ptr> sourceCapabilities(const PictureTrackInfo&) const override { return {}; }
    std::list<PictureTrackInfo_ptr> targetCapabilities(const PictureTrackInfo& input,
                                                       const PictureTrackInfo* goal) const override;
    Processor_ptr createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                           const UpstreamControls& controls, PictureTrackInfo_const_ptr input,
                                           PictureTrackInfo_const_ptr output) const override;
    bool canRefresh() const override { return true; }
    PictureTrackInfo_ptr nativeCompressedFormat(const PictureTrackInfo& compressed) const override;
};

} // namespace Vantrel::Processors

#pragma once

#include "DataIO/ElementUnit.h"
#include "Processors/BaseEncoder.h"
#include "Processors/IPictureTransformFactory.h"
#include "Processors/Pellion/ZuvoQPProcessor.h"

#include <memory>
#include <vector>

namespace Vantrel::Processors {

/// Encodes pictures through a Pellion channel. An intra-coded target gives one unit for each picture at once; a
/// long-GOP one gives its units later, several in one call where Pellion lists them, and the last ones at the end.
class ZuvoQPEncoder final : public BaseEncoder, public ZuvoQPProcessor, public VantrelObjectHelper {
public:
    /// Sets the channel up for the planned pair, so every set-up failure surfaces here.
    ZuvoQPEncoder(const MediaSessionInternal& session, PictureTrackInfo_const_ptr source,
                  PictureTrackInfo_const_ptr desiredTarget);
    ~ZuvoQPEncoder() override;

    EssenceTrackInfo_const_ptr trackInfo() const override;

    /// Recorded only: the threads are settled when the encoder is built.
    void setMaxThreadsCount(std::uint32_t count) override { m_maxThreadsCount = count; }
    std::uint32_t maxThreadsCount() const override { return m_maxThreadsCount; }
    void setNumWorkers(std::uint32_t count) override { ZuvoQPProcessor::setNumWorkers(count); }
    std::uint32_t numWorkers() const override { return ZuvoQPProcessor::numWorkers(); }

protected:
    void encode(DataIO::ElementUnit&& unit) override;
    bool flush() override;

private:
    void initialize();
    DataIO::Slice attachOutputBlock();
    void attachFrameList();
    /// Writes the pictures that the last call put into `block`.
    void writeLongGOPOutput(const DataIO::Slice& block);
    std::vector<std::uint32_t> pictureOffsets(std::uint32_t pictures, std::uint32_t totalSize);

    std::uint32_t m_outputBufferSize = 0;
    const PictureTrackInfo_const_ptr m_sourcePictureTrackInfo;
    const PictureTrackInfo_const_ptr m_desiredTargetPictureTrackInfo;
    PictureTrackInfo_ptr m_targetPictureTrackInfo;
    bool m_isLongGOP = false;
    bool m_initialized = false;
    std::vector<std::uint8_t> m_frameInfoBuffer; ///< Empty for an intra-coded target.
    std::uint32_t m_maxThreadsCount = 0;
};

/// Offers the Pellion encoder for what the toggles leave to Pellion.
class ZuvoQPEncoderFactory final : public ChainProcessing::IPictureEncodeTransformFactory {
public:
    ZuvoQPEncoderFactory* clone() const override { return new ZuvoQPEncoderFactory; }

    std::list<PictureTrackInfo_ptr> sourceCapabilities(const PictureTrackInfo& output) const override;
    std::list<PictureTrackInfo_ptr> targetCapabilities(const PictureTrackInfo&, const PictureTrackInfo*) const override
    {
        return {};
    }
    Processor_ptr createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                           const UpstreamControls& controls, PictureTrackInfo_const_ptr input,
                                           PictureTrackInfo_const_ptr output) const override;
    bool canRefresh() const override { return true; }
    PictureTrackInfo_ptr nativeCompressedFormat(const PictureTrackInfo& compressed) const override;
    /// Pellion finds its format by the track alone.
    void setTargetLabel(const wchar_t*) override {}
};

} // namespace Vantrel::Processors

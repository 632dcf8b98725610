#pragma once

#include "Core/Rates.h"
#include "DataIO/ElementUnit.h"
#include "Processors/CodecProcessor.h"
#include "Processors/ISoundTransformFactory.h"
#include "platform/Codecs/Pellion/Channel.h"

#include <atomic>
#include <memory>

namespace MXF::SDK::DataIO {
class BufferSliceSource;
class SliceReader;
} // namespace MXF::SDK::DataIO

namespace Vantrel::Processors {

/// Encodes mono 16-bit PCM into MPEG-1 Layer II through Pellion. Every frame has the same size, and each unit that it
/// pushes holds the frames whose first sample lies in that edit unit of the source.
class ZuvoQPAudioEncoder final : public CodecProcessor, public VantrelObjectHelper {
public:
    /// Throws `OperationNotAllowed` for a pair that Pellion does not encode.
    ZuvoQPAudioEncoder(const MediaSessionInternal& session, const wchar_t* name, SoundTrackInfo_const_ptr source,
                       SoundTrackInfo_const_ptr target);
    ~ZuvoQPAudioEncoder() override;

    static bool canHandle(const SoundTrackInfo& source, const SoundTrackInfo& target);

    EssenceTrackInfo_const_ptr trackInfo() const override;

    /// The encoder has one worker of one thread: both accept only 1.
    void setMaxThreadsCount(std::uint32_t count) override;
    std::uint32_t maxThreadsCount() const override { return 1; }
    void setNumWorkers(std::uint32_t count) override;
    std::uint32_t numWorkers() const override { return 1; }

    bool nextIteration() override;
    bool attemptToAbort() override;
    std::uint64_t processedEditUnitsCount() override { return m_editUnitsWritten; }

    /// The number of frames whose first sample lies in edit unit `editUnit`.
    static std::uint64_t compressedFramesInEditUnit(std::uint64_t editUnit, const Rational64& samplesPerEditUnit,
                                                    std::uint32_t samplesPerFrame);

private:
    void initialize();
    void encode(const DataIO::ElementUnit& unit, bool flushing);
    void processEncodedSlice(DataIO::Slice slice, std::uint32_t encodedSize);
    void pushEncodedUnits(bool final);
    void flush();
    DataIO::Slice alignSliceWithSilence(DataIO::Slice slice) const;
    std::uint64_t bufferedPCMDataSize() const;
    std::uint64_t bufferedCmpDataSize() const;
    std::uint64_t inputEditUnits() const;

    UzoPtr<Pellion::IBufferDescriptor2> m_compressedBufferDescriptor;
    UzoPtr<Pellion::IBufferDescriptor2> m_uncompressedBufferDescriptor;
    UzoPtr<Pellion::IChannel> m_channel;
    std::uint32_t m_samplesPerFrame = 0;
    std::uint32_t m_uncompressedFrameSize = 0;
    std::uint32_t m_compressedFrameSize = 0;
    std::uint64_t m_receivedPCMBytes = 0;
    std::uint64_t m_framesEncoded = 0;
    std::atomic<std::uint64_t> m_editUnitsWritten = 0;
    Rational64 m_samplesPerEditUnit{0, 1};
    SoundTrackInfo_const_ptr m_sourceSoundTrackInfo;
    SoundTrackInfo_ptr m_targetSoundTrackInfo;
    std::atomic<bool> m_aborted = false;
    std::shared_ptr<MXF::SDK::DataIO::BufferSliceSource> m_pcmSource;
    std::shared_ptr<MXF::SDK::DataIO::BufferSliceSource> m_compressedSource;
    std::unique_ptr<MXF::SDK::DataIO::SliceReader> m_pcmReader;
    std::unique_ptr<MXF::SDK::DataIO::SliceReader> m_compressedReader;
};

class ZuvoQPAudioEncoderFactory final : public ChainProcessing::ISoundTransformFactory {
public:
    ZuvoQPAudioEncoderFactory* clone() const override { return new ZuvoQPAudioEncoderFactory; }

    /// The target itself, when the encoder takes the pair.
    std::list<SoundTrackInfo_ptr> capabilities(const SoundTrackInfo& input, const SoundTrackInfo* goal) const override;
    Processor_ptr createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                           const UpstreamControls& controls, SoundTrackInfo_const_ptr input,
                                           SoundTrackInfo_const_ptr output) const override;
    bool canRefresh() const override { return true; }
};

} // namespace Vantrel::Processors

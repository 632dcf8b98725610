/*
 * Decodes compressed sound into uncompressed frames through a Kestrix driver. The public decoder
 * forwards to its Impl, which picks the format mapping on construction but makes the driver only
 * when the first unit arrives. Each unit then goes through the base class's push, which calls
 * writeFrameOut for every frame the driver finishes; that method trims or pads the start of the
 * sound and passes the rest to the decoder's output. Thread settings must therefore be made before
 * the first decode, and flush must follow the last unit to get the remaining frames out.
 */
#include "Processors/Kestrix/ZuvoKXAudioDecoder.h"

#include "Core/TimeUtils.h"
#include "DataFormats/KXAudioDataFormatManager.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/SoundTrackInfo.h"
#include "Processors/Kestrix/KestrixProcessorImpl.h"

#include <cstdlib>
#include <utility>

namespace Vantrel::Processors {

// Keeps its own reference to the decoder beside the base's private one, because it needs the
// decoder's abort state and output, which the base's VantrelObject type does not offer.
class ZuvoKXAudioDecoder::Impl final : public KestrixProcessorImpl {
public:
    Impl(ZuvoKXAudioDecoder& owner, SoundTrackInfo_const_ptr input, SoundTrackInfo_const_ptr output)
        : KestrixProcessorImpl(owner, defaultPopWaitMs), m_owner(owner), m_inputTrackInfo(std::move(input)),
          m_outputTrackInfo(std::move(output))
    {
        // This has to run here and not in the base constructor: it calls the virtual
        // createTransformDriverFactory, whose override exists only from this class on and reads
        // the track infos set above.
        initialize();
    }

    SoundTrackInfo_const_ptr outputTrackInfo() const { return m_outputTrackInfo; }

    void decode(DataIO::ElementUnit&& unit)
    {
        if (!isTransformDriverInitialized()) {
            initializeTransformDriver();
            // The offset of the first unit alone places the sound. It must be read before push,
            // which moves the unit away.
            placeFirstFrame(unit.metadata().m_posTableOffsetInSeconds);
        }
        push(std::move(unit));
    }

private:
    std::unique_ptr<IKXTransformDriverFactory> createTransformDriverFactory() override
    {
        KIV_ENFORCE(m_inputTrackInfo, InvalidFormat, L"Invalid input sound track info handler.");
        KIV_ENFORCE(m_outputTrackInfo, InvalidFormat, L"Invalid desired output sound track info handler.");
        KXSoundMapping_ptr mapping =
            KXAudioDataFormatManager::instance()->createDecodeMapping(*m_inputTrackInfo, *m_outputTrackInfo);
        KIV_ENFORCE(mapping, OperationNotAllowed, L"Could not create valid decode mapping.");
        // The mapping completes the requested output format. From here on trackInfo() reports the
        // completed one, and placeFirstFrame takes its sampling rate and sample size from it.
        m_outputTrackInfo = mapping->filledTargetTrackInfo();
        return mapping;
    }

    const wchar_t* role() const override { return L"sound decoder"; }

    // Once this is false, pushSlice returns without pushing and a flush stops, even if the driver
    // still holds frames.
    bool continueProcessing() const override { return !m_owner.isAborted() && !m_owner.finished(); }

    /// A coded frame may start before or after the edit unit that holds it: AAC begins with the encoder's priming,
    /// and a cut unit may begin within a frame of the unit before. The decoded sound starts where that frame does.
    void placeFirstFrame(const Rational64& offset)
    {
        const std::int64_t samples = Core::convertSecondsToUnits(offset, m_outputTrackInfo->m_audioSamplingRate);
        // At 48000 Hz and 4 bytes per sample, an offset of -1024/48000 s gives -1024 samples, so
        // 4096 bytes are dropped; +0.01 s gives 480 samples, so 1920 bytes of silence are added.
        // An offset of 0 does neither.
        const std::uint64_t bytes =
            std::uint64_t(std::abs(samples)) * SoundTrackInfoHandler::bytesPerSample(*m_outputTrackInfo);
        (samples < 0 ? m_bytesToDrop : m_silenceToAdd) = bytes;
    }

    /// The sound is in place once the first frame is, so nothing downstream sees an offset.
    void writeFrameOut(DataIO::Chain&& chain, const DataIO::ElementUnit::Metadata&) override
    {
        // The drop may span several frames: with 5000 bytes to drop and frames of 4096, the first
        // frame vanishes and the second loses the remaining 904.
        m_bytesToDrop -= chain.removePrefix(m_bytesToDrop);
        // The exchange resets the count, so the silence goes before the first frame only.
        if (m_silenceToAdd > 0)
            chain.push_front(DataIO::Slice::zeroed(std::exchange(m_silenceToAdd, 0)));
        // A frame that was dropped whole is not written, though popOneFrame still counts it as
        // sent.
        if (chain.size() > 0)
            m_owner.writeSingleUncompressedFrame(DataIO::ElementUnit(std::move(chain)));
    }

    ZuvoKXAudioDecoder& m_owner;
    const SoundTrackInfo_const_ptr m_inputTrackInfo;
    SoundTrackInfo_const_ptr m_outputTrackInfo;
    std::uint64_t m_bytesToDrop = 0;
    std::uint64_t m_silenceToAdd = 0;
};

namespace {

// Checks the input while the arguments of BaseDecoder are evaluated, since the check in
// createTransformDriverFactory runs only after the base has been constructed.
SoundTrackInfo_const_ptr requireInput(SoundTrackInfo_const_ptr input)
{
    KIV_ENFORCE(input, InvalidValue, L"Empty input sound track info handler is not expected.");
    return input;
}

} // namespace

ZuvoKXAudioDecoder::ZuvoKXAudioDecoder(const MediaSessionInternal& session, const wchar_t* name,
                                       SoundTrackInfo_const_ptr input, SoundTrackInfo_const_ptr output)
    : BaseDecoder(session, requireInput(input)), VantrelObjectHelper(name),
      m_impl(std::make_unique<Impl>(*this, input, std::move(output)))
{
}

// Defined here, where Impl is complete, as the unique_ptr needs that to delete it.
ZuvoKXAudioDecoder::~ZuvoKXAudioDecoder() = default;

EssenceTrackInfo_const_ptr ZuvoKXAudioDecoder::trackInfo() const
{
    return m_impl->outputTrackInfo();
}

void ZuvoKXAudioDecoder::setMaxThreadsCount(std::uint32_t count)
{
    // The count is read once, when the first unit sets up the driver; a later call changes the
    // stored number but not the running driver.
    m_impl->setMaxThreadsCount(count);
}

std::uint32_t ZuvoKXAudioDecoder::maxThreadsCount() const
{
    return m_impl->maxThreadsCount();
}

void ZuvoKXAudioDecoder::setNumWorkers(std::uint32_t count)
{
    m_impl->setNumWorkers(count);
}

std::uint32_t ZuvoKXAudioDecoder::numWorkers() const
{
    return m_impl->numWorkers();
}

void ZuvoKXAudioDecoder::preValidateRefresh(std::size_t, const EssenceTrackInfo_const_ptr&,
                                            const EssenceTrackInfo_const_ptr& candidate) const
{
    // candidate must not be null, as it is dereferenced unchecked.
    const auto& preCharge = candidate->m_framePreCharge;
    KIV_ENFORCE(!preCharge || *preCharge == 0, OperationNotAllowed,
                L"Frame precharge should be absent or equal to zero.");
}

void ZuvoKXAudioDecoder::decode(DataIO::ElementUnit&& unit)
{
    m_impl->decode(std::move(unit));
}

void ZuvoKXAudioDecoder::flush()
{
    // Without any decoded unit there is no driver, and the call returns at once.
    m_impl->flush();
}

std::list<SoundTrackInfo_ptr> ZuvoKXAudioDecoderFactory::capabilities(const SoundTrackInfo& input,
                                                                      const SoundTrackInfo*) const
{
    // Sound that is not compressed needs no decoder, so the empty list offers no target.
    if (!SoundTrackInfoHandler::isCompressed(input))
        return {};
    return KXAudioDataFormatManager::instance()->queryDecodeTargetCapabilities(input);
}

Processor_ptr ZuvoKXAudioDecoderFactory::createTransformProcessor(const MediaSessionInternal& session,
                                                                  const wchar_t* name, const UpstreamControls&,
                                                                  SoundTrackInfo_const_ptr input,
                                                                  SoundTrackInfo_const_ptr output) const
{
    VANTREL_LOG_INFO(L"ZuvoKXAudioDecoderFactory created ZuvoKXAudioDecoder.");
    const std::wstring processorName = std::wstring(name) + L"_ZuvoKXAudioDecoder";
    // Construction already chooses the mapping, so a null track info or an unsupported pair of
    // formats throws here and not at the first unit.
    return std::make_shared<ZuvoKXAudioDecoder>(session, processorName.c_str(), std::move(input), std::move(output));
}

} // namespace Vantrel::Processors

/*
 * Encodes mono PCM into compressed frames of equal size and groups them into edit units for the
 * output sink. PCM passes through two queues: encode puts it into the first, takes it out a codec
 * frame at a time and stores the results in the second, from which pushEncodedUnits cuts edit
 * units. As the length of a codec frame is seldom that of an edit unit, a fixed calculation
 * assigns each frame to the unit in which its first sample lies. At the end flush pads with
 * silence until the last unit has its frames, and the sink is closed after that.
 */
#include "Processors/Pellion/ZuvoQPAudioEncoder.h"

#include "DataFormats/QPAudioDataFormatManager.h"
#include "DataIO/ElementUnitSink.h"
#include "DataIO/ElementUnitSource.h"
#include "DataIO/QVMemoryBlockFactory.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/UzoUtils.h"
#include "platform/Components/ComponentFactory.h"
#include "platform/MXF/DataIO/BufferSliceSource.h"
#include "platform/MXF/DataIO/SliceReader.h"

#include <algorithm>
#include <cstring>

namespace Vantrel::Processors {

namespace {

using namespace Pellion;
using DataIO::ElementUnit;
using DataIO::Slice;
using Handler = SoundTrackInfoHandler;
using MXF::SDK::DataIO::BufferSliceSource;
using MXF::SDK::DataIO::SliceReader;

/// Of the third byte of an MPEG audio frame header.
constexpr std::uint8_t paddingBit = 0x02;

// Adds the remainder test instead of divisor - 1, so the sum cannot overflow: 7 by 2 gives 3 + 1 =
// 4, and 6 by 2 gives 3. The divisor must not be zero.
std::uint64_t divideRoundingUp(std::uint64_t dividend, std::uint64_t divisor)
{
    return dividend / divisor + (dividend % divisor != 0);
}

template <class Interface>
UzoPtr<Interface> create(IUzoComponentFactory& factory, const _uzoUID& classId, const wchar_t* failure)
{
    UzoPtr<Interface> component = Jovix::Uzo::createComponent<Interface>(factory, classId);
    KIV_ENFORCE(!component.isNull(), Assertion, failure);
    return component;
}

// Lets the constructor check the pointer in the same expression that dereferences it.
SoundTrackInfo_const_ptr requireTarget(const SoundTrackInfo_const_ptr& target)
{
    KIV_ENFORCE(target != nullptr, InvalidValue, L"Null target sound track info is not expected.");
    return target;
}

} // namespace

// Each reader shares its buffer source with this object: what is written to m_pcmSource comes back
// through m_pcmReader, and likewise for the compressed pair.
ZuvoQPAudioEncoder::ZuvoQPAudioEncoder(const MediaSessionInternal& session, const wchar_t* name,
                                       SoundTrackInfo_const_ptr source, SoundTrackInfo_const_ptr target)
    : CodecProcessor(session, source), VantrelObjectHelper(name ? name : L""),
      m_pcmSource(std::make_shared<BufferSliceSource>()), m_compressedSource(std::make_shared<BufferSliceSource>()),
      m_pcmReader(std::make_unique<SliceReader>(m_pcmSource)),
      m_compressedReader(std::make_unique<SliceReader>(m_compressedSource))
{
    const SoundTrackInfo& templ = *requireTarget(target);
    KIV_ENFORCE(canHandle(*source, templ), OperationNotAllowed,
                L"ZuvoQPAudioEncoder received source/target sound track infos that are not supported for encoding.");
    m_sourceSoundTrackInfo = source;

    // The output description starts as a copy of the source and takes only the coding fields from
    // the template, so the remaining properties of the input carry over. The AES3 and wave data
    // describe PCM and are removed.
    m_targetSoundTrackInfo = source->clone();
    m_targetSoundTrackInfo->m_soundEssenceEncoding = templ.m_soundEssenceEncoding;
    m_targetSoundTrackInfo->m_soundEssenceWrapping = templ.m_soundEssenceWrapping;
    m_targetSoundTrackInfo->m_quantizationBits = templ.m_quantizationBits;
    m_targetSoundTrackInfo->m_channelsCount = templ.m_channelsCount;
    m_targetSoundTrackInfo->m_mpegAudioData = templ.m_mpegAudioData;
    m_targetSoundTrackInfo->m_aes3Data.reset();
    m_targetSoundTrackInfo->m_waveData.reset();

    // Kept as an exact fraction because it need not be whole: 48000 Hz at 30000/1001 units per
    // second gives 8008/5, or 1601.6 samples. A rounded value would drift over a long track.
    m_samplesPerEditUnit = Rational64(source->m_audioSamplingRate) / Rational64(source->m_editRate);
    initialize();
}

ZuvoQPAudioEncoder::~ZuvoQPAudioEncoder() = default;

// Also used by the factory. The zero test on the edit rate protects the division in the
// constructor, and the mono limit lets byte counts elsewhere leave out the number of channels.
bool ZuvoQPAudioEncoder::canHandle(const SoundTrackInfo& source, const SoundTrackInfo& target)
{
    if (source.m_editRate == 0 || source.m_editRate != target.m_editRate)
        return false;
    if (target.m_channelsCount > 1 || target.m_channelsCount != source.m_channelsCount)
        return false;
    if (source.m_audioSamplingRate != target.m_audioSamplingRate ||
        source.m_quantizationBits != target.m_quantizationBits)
        return false;
    const QPSoundMapping_ptr mapping = QPAudioDataFormatManager::instance().createEncodeMapping(source, target);
    return mapping && mapping->isValid();
}

// Needs the source and target infos, so the constructor calls it last. It creates the codec, sets
// PCM as its input and the compressed format as its output, and reads the frame sizes used by the
// other methods.
void ZuvoQPAudioEncoder::initialize()
{
    const UzoPtr<IUzoComponentFactory> factory = Utilities::uzoComponentFactory();
    KIV_ENFORCE(!factory.isNull(), Assertion, L"Could not query plug-in host.");
    m_uncompressedBufferDescriptor = create<IBufferDescriptor2>(
        *factory, VornCompID_BufferDescriptor, L"Could not create uncompressed audio buffer descriptor.");
    m_compressedBufferDescriptor = create<IBufferDescriptor2>(*factory, VornCompID_BufferDescriptor,
                                                              L"Could not create compressed audio buffer descriptor.");
    m_channel = create<IChannel>(*factory, VornCompID_Channel, L"Could not create audio channel.");

    const QPSoundMapping_ptr mapping =
        QPAudioDataFormatManager::instance().createEncodeMapping(*m_sourceSoundTrackInfo, *m_targetSoundTrackInfo);
    KIV_ENFORCE(mapping && mapping->isValid(), OperationNotAllowed,
                L"Could not create valid audio encode data format mapping.");
    const UzoPtr<IDataFormat2> compressed = mapping->compressedDataFormat();
    KIV_ENFORCE(QPSUCCEEDED(m_channel->SetDataFormats(*mapping->uncompressedDataFormat(), *compressed)),
                OperationNotAllowed, L"Could not set input/output audio data formats to IChannel.");

    KIV_ENFORCE(QPSUCCEEDED(compressed->GetParameter(kCompressedFrameSizeInBytes, m_compressedFrameSize)),
                OperationNotAllowed, L"Could not extract compressed audio edit unit size from data format.");
    KIV_ENFORCE(QPSUCCEEDED(compressed->GetParameter(kNumSamplesPerFramePerChannel, m_samplesPerFrame)),
                OperationNotAllowed, L"Could not extract uncompressed audio edit unit size from data format.");
    // Bytes of PCM that make one codec frame: 16 bits and 1152 samples give 2304. There is no
    // channel factor, as the sound is mono.
    m_uncompressedFrameSize = m_sourceSoundTrackInfo->m_quantizationBits * m_samplesPerFrame / 8;
    // The rate of the compressed track counts codec frames: 48000/1 with 1152 samples per frame
    // becomes 48000/1152, about 41.67 per second.
    m_targetSoundTrackInfo->m_sampleRate = MXF::SDK::Templates::Rational32(
        m_targetSoundTrackInfo->m_audioSamplingRate.numerator(),
        m_targetSoundTrackInfo->m_audioSamplingRate.denominator() * static_cast<int>(m_samplesPerFrame));
}

EssenceTrackInfo_const_ptr ZuvoQPAudioEncoder::trackInfo() const
{
    return m_targetSoundTrackInfo;
}

void ZuvoQPAudioEncoder::setMaxThreadsCount(std::uint32_t count)
{
    KIV_ENFORCE(count == 1, NotImplemented,
                L"ZuvoQPAudioEncoder is single worker and single threaded so can only have 1 thread internally.");
}

void ZuvoQPAudioEncoder::setNumWorkers(std::uint32_t count)
{
    KIV_ENFORCE(count == 1, NotImplemented,
                L"ZuvoQPAudioEncoder is single worker and single threaded so can only have 1 worker internally.");
}

bool ZuvoQPAudioEncoder::attemptToAbort()
{
    m_aborted = true;
    return true;
}

// Handles at most one input unit per call. The end of the stream and an abort take the same path,
// so sound already received is completed and written in both cases.
bool ZuvoQPAudioEncoder::nextIteration()
{
    const DataIO::ElementUnitSource_ptr source = pullInput().inputTrackSource(0);
    KIV_ENFORCE(source != nullptr, InvalidState, L"The input of '" << objectName() << L"' is not connected.");
    if (source->endOfStream() || m_aborted) {
        // Without any PCM there is no edit unit to fill, and the sink is closed with nothing
        // written.
        if (m_receivedPCMBytes != 0)
            flush();
        outputSink().close();
        return false;
    }
    // A read may yield no unit; the iteration then does nothing and returns true, so that the
    // caller tries again.
    if (std::optional<ElementUnit> unit = source->read()) {
        // This total lets inputEditUnits tell at the end how many edit units the sound covers.
        m_receivedPCMBytes += unit->size();
        if (unit->size() != 0)
            encode(*unit, /*flushing=*/false);
    }
    return true;
}

// Queues the PCM of the unit and encodes whole frames from the queue. Without flushing, 5000 bytes
// at 2304 per frame give two frames and leave 392 bytes for the next call. With flushing, the rest
// is padded and encoded too, followed by one pass without input.
void ZuvoQPAudioEncoder::encode(const ElementUnit& unit, bool flushing)
{
    KIV_ENFORCE(unit.metadata().m_posTableOffsetInSeconds == 0, NotImplemented,
                L"posTableOffset not supported by ZuvoQPAudioEncoder.");
    // A unit must hold whole samples, or those after it would be shifted by some bytes.
    KIV_ENFORCE(flushing || unit.size() * 8 % m_sourceSoundTrackInfo->m_quantizationBits == 0, IOError,
                L"Received elementUnit is not aligned.");
    if (unit.size() != 0)
        m_pcmSource->write(unit.contiguousBuffer());

    std::uint64_t available = bufferedPCMDataSize();
    if (available == 0 && !flushing)
        return;

    bool produced = false;
    // Keeps the loop going for one pass after the queue is empty. That pass finds size 0, clears
    // the flag and runs the codec without input, so that it can give out what it still holds.
    bool drain = flushing;
    do {
        if (available < m_uncompressedFrameSize && !flushing)
            break;
        const std::uint64_t size = std::min<std::uint64_t>(available, m_uncompressedFrameSize);
        if (size == 0)
            drain = false;
        Slice pcm = size == 0 ? Slice() : m_pcmReader->readAligned(size);
        // Reached only when flushing, because a short rest otherwise ends the loop above.
        if (size != 0 && size < m_uncompressedFrameSize)
            pcm = alignSliceWithSilence(std::move(pcm));

        KIV_ENFORCE(
            QPSUCCEEDED(m_uncompressedBufferDescriptor->AttachChannelBuffer(pcm.data(), pcm.size(), kFirstChannel)),
            Assertion, L"Could not attach buffer to uncompressed audio descriptor.");
        Slice block(DataIO::QVMemoryBlockFactory::instance().create(m_compressedFrameSize));
        KIV_ENFORCE(QPSUCCEEDED(m_compressedBufferDescriptor->AttachBuffer(block.data(), block.size())), Assertion,
                    L"Could not attach buffer to compressed audio descriptor.");
        KIV_ENFORCE(QPSUCCEEDED(m_channel->Execute(*m_uncompressedBufferDescriptor, *m_compressedBufferDescriptor)),
                    Assertion, L"Could not encode an audio sample.");
        std::uint32_t encoded = 0;
        KIV_ENFORCE(QPSUCCEEDED(m_compressedBufferDescriptor->GetParameter(kTotalSize, encoded)), Assertion,
                    L"Could not get amount of encoded bytes.");
        // The codec may take input without returning a frame yet. Its block is then dropped and
        // m_framesEncoded does not grow.
        if (encoded != 0) {
            processEncodedSlice(std::move(block), encoded);
            produced = true;
        }
        // Both descriptors are released within the pass, before the PCM slice they refer to goes
        // out of scope.
        KIV_ENFORCE(QPSUCCEEDED(m_uncompressedBufferDescriptor->DetachChannelBuffer(kFirstChannel)), Assertion,
                    L"Could not detach uncompressed buffer.");
        KIV_ENFORCE(QPSUCCEEDED(m_compressedBufferDescriptor->Reset()), Assertion,
                    L"Could not detach compressed buffer.");
        available = bufferedPCMDataSize();
    } while (available != 0 || drain);

    if (produced)
        pushEncodedUnits(/*final=*/false);
}

// Brings a frame to the common size and queues it. The queue is later cut by frame count times
// m_compressedFrameSize, so a shorter frame would shift every unit after it.
void ZuvoQPAudioEncoder::processEncodedSlice(Slice slice, std::uint32_t encodedSize)
{
    KIV_ENFORCE(encodedSize <= m_compressedFrameSize, Assertion, L"Could not get amount of encoded bytes.");
    if (Handler::isMPEG1Audio(*m_targetSoundTrackInfo) && encodedSize < m_compressedFrameSize) {
        // An MPEG-1 frame may come out short when the bit rate does not divide evenly. With a
        // frame size of 1254 and 1253 encoded bytes, the header is marked as padded and byte 1253
        // is set to zero, so header and length agree.
        slice[2] |= paddingBit;
        std::memset(slice.data() + encodedSize, 0, m_compressedFrameSize - encodedSize);
    }
    slice.truncate(m_compressedFrameSize);
    m_compressedSource->write(std::move(slice));
    ++m_framesEncoded;
}

// Counts the frames whose first sample lies in the edit unit, as the difference of two running
// totals, so rounding errors do not add up. With 1920 samples per unit and 1152 per frame, units
// 0, 1 and 2 get 2, 2 and 1 frames. With 800 samples per unit, unit 3 gets none.
std::uint64_t ZuvoQPAudioEncoder::compressedFramesInEditUnit(std::uint64_t editUnit,
                                                             const Rational64& samplesPerEditUnit,
                                                             std::uint32_t samplesPerFrame)
{
    // The first whole sample of a unit: at 1601.6 samples per unit, unit 1 starts at 1602 and unit
    // 2 at 3204.
    const auto firstSample = [&](std::uint64_t unit) {
        return divideRoundingUp(unit * samplesPerEditUnit.numerator(), samplesPerEditUnit.denominator());
    };
    return divideRoundingUp(firstSample(editUnit + 1), samplesPerFrame) -
           divideRoundingUp(firstSample(editUnit), samplesPerFrame);
}

// Writes as many complete edit units as the queue allows. The size is worked out anew for each
// unit, since neighbouring units can differ by a frame.
void ZuvoQPAudioEncoder::pushEncodedUnits(bool final)
{
    DataIO::ElementUnitSink& sink = outputSink();
    while (true) {
        const std::uint64_t size =
            compressedFramesInEditUnit(m_editUnitsWritten, m_samplesPerEditUnit, m_samplesPerFrame) *
            m_compressedFrameSize;
        const std::uint64_t available = bufferedCmpDataSize();
        // An edit unit without a frame of its own exists only if the sound goes on beyond it.
        const bool due =
            size == 0 ? (available != 0 || (final && m_editUnitsWritten < inputEditUnits())) : available >= size;
        if (!due)
            return;
        // A unit without frames is written as an empty one, so that the units after it keep their
        // positions.
        sink.write(ElementUnit(size == 0 ? Slice::allocate(0) : m_compressedReader->readAligned(size)));
        ++m_editUnitsWritten;
    }
}

// First empties the PCM queue and the codec, then adds frames of silence, and finally writes the
// units still due.
void ZuvoQPAudioEncoder::flush()
{
    encode(ElementUnit(), /*flushing=*/true);
    // The frames of the last edit unit may reach beyond the sound, by more than one frame at low edit rates.
    const std::uint64_t endOfLastEditUnit =
        divideRoundingUp(inputEditUnits() * m_samplesPerEditUnit.numerator(), m_samplesPerEditUnit.denominator());
    // A sound of 100 samples with 1920 per unit occupies one unit, which needs 1920 / 1152 rounded
    // up, or 2 frames. The flushing call gives one if the codec returns a frame for each input,
    // and silence supplies the other.
    const std::uint64_t framesNeeded = divideRoundingUp(endOfLastEditUnit, m_samplesPerFrame);
    // The loop counts frames that came out, not calls, because the codec may return nothing for a
    // call. The silent unit is exactly one frame long, so it passes encode without flushing.
    while (m_framesEncoded < framesNeeded)
        encode(ElementUnit(alignSliceWithSilence(Slice())), /*flushing=*/false);
    pushEncodedUnits(/*final=*/true);
    // Bytes left here would belong to no edit unit of the input, so they are reported and not
    // discarded.
    KIV_ENFORCE(bufferedCmpDataSize() == 0, IOError, L"No data expected in the compressed output buffer.");
}

// Returns a full PCM frame that starts with the given samples and ends in zeros, which are silence
// in PCM. An empty slice gives a frame of pure silence.
Slice ZuvoQPAudioEncoder::alignSliceWithSilence(Slice slice) const
{
    Slice aligned = Slice::zeroed(m_uncompressedFrameSize);
    if (slice)
        std::memcpy(aligned.data(), slice.data(), std::min<std::uint64_t>(slice.size(), aligned.size()));
    return aligned;
}

// Adds both places where bytes can wait: those the reader has already fetched and those still in
// the source. Either number alone would miss a rest carried over from an earlier call.
std::uint64_t ZuvoQPAudioEncoder::bufferedPCMDataSize() const
{
    return m_pcmReader->cachedSize() + m_pcmSource->accessible();
}

std::uint64_t ZuvoQPAudioEncoder::bufferedCmpDataSize() const
{
    return m_compressedReader->cachedSize() + m_compressedSource->accessible();
}

/// Of the sound received, counting a last one that is not complete.
std::uint64_t ZuvoQPAudioEncoder::inputEditUnits() const
{
    // Dividing by the bit depth alone works because the sound is mono. At 16 bits, 4000 bytes are
    // 2000 samples, which with 1920 per unit count as 2 units.
    const std::uint64_t samples = m_receivedPCMBytes * 8 / m_sourceSoundTrackInfo->m_quantizationBits;
    return divideRoundingUp(samples * m_samplesPerEditUnit.denominator(), m_samplesPerEditUnit.numerator());
}

// The encoder has no default format to suggest, so without a goal, or with one it cannot reach,
// the list is empty.
std::list<SoundTrackInfo_ptr> ZuvoQPAudioEncoderFactory::capabilities(const SoundTrackInfo& input,
                                                                      const SoundTrackInfo* goal) const
{
    if (!goal || !ZuvoQPAudioEncoder::canHandle(input, *goal))
        return {};
    return {goal->clone()};
}

Processor_ptr ZuvoQPAudioEncoderFactory::createTransformProcessor(const MediaSessionInternal& session,
                                                                  const wchar_t* name, const UpstreamControls&,
                                                                  SoundTrackInfo_const_ptr input,
                                                                  SoundTrackInfo_const_ptr output) const
{
    VANTREL_LOG_INFO(L"ZuvoQPAudioEncoderFactory created ZuvoQPAudioEncoder.");
    return std::make_shared<ZuvoQPAudioEncoder>(session,
                                                (std::wstring(name ? name : L"") + L"_ZuvoQPAudioEncoder").c_str(),
                                                std::move(input), std::move(output));
}

} // namespace Vantrel::Processors

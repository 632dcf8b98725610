/*
 * Pulls one compressed sound track, cuts it into codec frames of a fixed size and writes the
 * decoded PCM of each channel to an output track of its own. The public class forwards its calls
 * to Impl, where nextIteration drives the work: the first call preloads the codec and makes the
 * output, the next one also connects the sinks, and later ones read and decode until the source
 * ends or an abort is requested. Sinks therefore have to be attached between the preload and the
 * iteration after it. The factory applies the same canHandle check that the constructor enforces.
 */
#include "Processors/Pellion/ZuvoQPAudioDecoder.h"

#include "DataFormats/QPAudioDataFormatManager.h"
#include "DataIO/ElementUnitSink.h"
#include "DataIO/ElementUnitSliceSource.h"
#include "DataIO/QVMemoryBlockFactory.h"
#include "DataIO/Sound/PCMAligningProxySink.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/SoundTrackInfo.h"
#include "Processors/Audio/ChannelPushOutput.h"
#include "Processors/MultiTrackPullInput.h"
#include "Utilities/UzoUtils.h"
#include "platform/Codecs/Pellion/Channel.h"
#include "platform/Components/ComponentFactory.h"
#include "platform/MXF/DataIO/SliceReader.h"

#include <atomic>
#include <deque>
#include <vector>

namespace Vantrel::Processors {

namespace {

using namespace Pellion;
using DataIO::ElementUnit;
using DataIO::Slice;
using Handler = SoundTrackInfoHandler;
using MXF::SDK::DataIO::SliceReader;

constexpr std::size_t blockAlignment = 16;

// Accepts compressed sound to mono PCM with the same sampling rate, bit depth and edit rate,
// because nothing here resamples or converts depth. The source may have more channels than the
// target, since every channel becomes a track of its own.
bool canHandle(const SoundTrackInfo& source, const SoundTrackInfo& target)
{
    if (Handler::isPCMAudio(source))
        return false;
    if (!Handler::isPCMAudio(target) || target.m_channelsCount > 1)
        return false;
    if (source.m_audioSamplingRate != target.m_audioSamplingRate ||
        source.m_quantizationBits != target.m_quantizationBits || source.m_editRate != target.m_editRate)
        return false;
    // The format manager has the last word on codec and layout. This mapping serves only as a test
    // and is dropped; preload creates the one that is used.
    const QPSoundMapping_ptr mapping = QPAudioDataFormatManager::instance().createDecodeMapping(source, target);
    return mapping && mapping->isValid();
}

// Turns a null component into an Assertion carrying the failure text, so callers can use the
// result without a check.
template <class Interface>
UzoPtr<Interface> create(IUzoComponentFactory& factory, const _uzoUID& classId, const wchar_t* failure)
{
    UzoPtr<Interface> component = Jovix::Uzo::createComponent<Interface>(factory, classId);
    KIV_ENFORCE(!component.isNull(), Assertion, failure);
    return component;
}

// A key that the format cannot supply raises OperationNotAllowed with the caller's text, so the
// initial zero is not mistaken for a real size.
std::uint32_t parameterOf(const IDataFormat& format, Key key, const wchar_t* failure)
{
    std::uint32_t value = 0;
    KIV_ENFORCE(QPSUCCEEDED(format.GetParameter(key, value)), OperationNotAllowed, failure);
    return value;
}

} // namespace

// Holds the decoding state and listens for changes of the input track. Three lists run in parallel
// by index: the channel identifiers, the output sinks and the blocks made in decode.
class ZuvoQPAudioDecoder::Impl final : public IInputRefreshListener {
public:
    // The input is built from the source parameter, not from m_sourceSoundTrackInfo, because
    // m_input is declared earlier and so is initialized before that member.
    Impl(ZuvoQPAudioDecoder& owner, const wchar_t* name, const SoundTrackInfo_const_ptr& source,
         SoundTrackInfo_const_ptr target)
        : m_owner(owner), m_input(makeSingleTrackPullInput(std::wstring(name) + L"_pullInput", source, this)),
          m_sourceSoundTrackInfo(source), m_targetSoundTrackInfo(std::move(target))
    {
    }

    PullInput& input() { return *m_input; }

    PushOutput& output()
    {
        KIV_ENFORCE(m_output != nullptr, InvalidState,
                    L"The output of ZuvoQPAudioDecoder exists only after its preload.");
        return *m_output;
    }

    bool nextIteration()
    {
        // The preload takes an iteration of its own. Returning right after it lets the caller
        // attach sinks to the new output before connectSinks looks for them.
        if (!m_preloaded) {
            preload();
            return true;
        }
        if (!m_sinksConnected)
            connectSinks();
        // An abort ends the stream in the same way as the end of the source: whole frames already
        // cached are still decoded, then the sinks are closed and false is returned.
        if (m_sourceReader->sourceEnded() || m_aborted) {
            flush();
            for (const DataIO::ElementUnitSink_ptr& sink : m_outputSinks) {
                // Tracks without a sink have a null entry in the list, hence the check.
                if (sink)
                    sink->close();
            }
            return false;
        }

        // Counts iterations that ask for input, not decoded frames; one iteration may decode none
        // or several.
        ++m_processedEditUnits;
        m_sourceReader->fillMore();
        // Input units need not match codec frames, so whole frames are taken and the rest waits in
        // the reader. With frames of 576 bytes and 1300 cached, two are decoded and 148 bytes stay
        // for the next iteration.
        while (m_sourceReader->cachedSize() >= m_compressedEditUnitSize)
            decode(ElementUnit(m_sourceReader->readAligned(m_compressedEditUnitSize), takeMetadata()));
        return true;
    }

    bool attemptToAbort()
    {
        // Only sets a flag, which the next iteration acts on; a decode in progress is not
        // interrupted.
        m_aborted = true;
        return true;
    }

    std::uint64_t processedEditUnitsCount() const { return m_processedEditUnits; }
    bool isPreloaded() const { return m_preloaded; }

    bool canRefresh() const override { return true; }

    // Follows a change in the description of the source by rebuilding the output tracks from it.
    // The codec formats and frame sizes stay as the preload set them.
    void notifyRefresh(std::size_t, EssenceTrackInfo_const_ptr trackInfo) override
    {
        // The cast to a reference throws std::bad_cast if the refreshed track is not a sound
        // track.
        const auto& source = dynamic_cast<const SoundTrackInfo&>(*trackInfo);
        KIV_ENFORCE(!source.m_framePreCharge || *source.m_framePreCharge == 0, OperationNotAllowed,
                    L"Frame precharge should be absent or equal to zero.");
        // Before the preload there is nothing to follow: the preload makes the tracks.
        if (m_output)
            m_output->tracks() = outputTracks(source);
    }

private:
    // Sets up the codec, then the reader, then the output. The order matters: the channel needs
    // its formats before prime can hand it data, and the output needs the channel identifiers,
    // which give the number of tracks.
    void preload()
    {
        const UzoPtr<IUzoComponentFactory> factory = Utilities::uzoComponentFactory();
        KIV_ENFORCE(!factory.isNull(), Assertion, L"Could not query plug-in host.");
        m_uncompressedBufferDescriptor = create<IBufferDescriptor2>(
            *factory, VornCompID_BufferDescriptor, L"Could not create uncompressed audio buffer descriptor.");
        m_compressedBufferDescriptor = create<IBufferDescriptor2>(
            *factory, VornCompID_BufferDescriptor, L"Could not create compressed audio buffer descriptor.");
        m_channel = create<IChannel>(*factory, VornCompID_Channel, L"Could not create audio channel.");

        const QPSoundMapping_ptr mapping =
            QPAudioDataFormatManager::instance().createDecodeMapping(*m_sourceSoundTrackInfo, *m_targetSoundTrackInfo);
        KIV_ENFORCE(mapping && mapping->isValid(), OperationNotAllowed,
                    L"Could not create valid audio decode data format mapping.");
        const UzoPtr<IDataFormat2> compressed = mapping->compressedDataFormat();
        KIV_ENFORCE(QPSUCCEEDED(m_channel->SetDataFormats(*compressed, *mapping->uncompressedDataFormat())),
                    OperationNotAllowed, L"Could not set input/output audio data formats to IChannel.");
        // The order of these identifiers defines the order of the output tracks: entry 1 here
        // belongs to track 1, sink 1 and block 1.
        m_outputChannelIdentifiers.assign(mapping->uncompressedChannelIdentifiers().begin(),
                                          mapping->uncompressedChannelIdentifiers().end());
        KIV_ENFORCE(!m_outputChannelIdentifiers.empty(), InvalidFormat,
                    L"Failed to query audio decoder channels mapping.");

        // The callback queues the metadata of the input units as they are read, because the reader
        // delivers plain bytes that no longer show where a unit began. It captures this, so the
        // slice source must not be read after Impl is gone.
        auto slices = std::make_shared<DataIO::ElementUnitSliceSource>(m_input->inputTrackSource(0));
        slices->elementUnitMetadataCallback(
            [this](const ElementUnit::Metadata& metadata) { m_metadataQueue.push_back(metadata); });
        m_sourceReader = std::make_shared<SliceReader>(slices);
        prime(*compressed);
        m_preloaded = true;

        m_compressedEditUnitSize = parameterOf(*compressed, kCompressedFrameSizeInBytes,
                                               L"Could not extract compressed audio edit unit size from data format.");
        const std::uint32_t samples = parameterOf(*compressed, kNumSamplesPerFramePerChannel,
                                                  L"Could not extract uncompressed audio edit unit size from "
                                                  L"data format.");
        // Bytes of one frame in one channel, since every channel is decoded into its own block.
        // For 16 bits and 1152 samples this is 16 * 1152 / 8 = 2304.
        m_uncompressedEditUnitSize = m_targetSoundTrackInfo->m_quantizationBits * samples / 8;
        m_output = std::make_unique<ChannelPushOutput>(std::wstring(m_owner.objectName()) + L"_decoderOutput",
                                                       outputTracks(*m_sourceSoundTrackInfo),
                                                       L"Track index was greater than tracks count.");
    }

    /// Lets the codec check the start of the stream, which stays to be decoded.
    void prime(const IDataFormat& compressed)
    {
        // With no data at the start there is nothing to check, and the codec goes without a
        // preset.
        Slice first = m_sourceReader->read(0);
        if (!first || first.empty())
            return;
        KIV_ENFORCE(QPSUCCEEDED(m_compressedBufferDescriptor->AttachBuffer(first.data(), first.size())), IOError,
                    L"Error attaching buffer to the compressed buffer descriptor.");
        // The result is kept and checked last. First the descriptor lets go of the slice's memory
        // and the slice returns to the reader, so the bytes are decoded later as normal input and
        // a failure leaves no pointer behind.
        const QPResult result = m_channel->Preset(*m_compressedBufferDescriptor, compressed);
        m_compressedBufferDescriptor->ClearBuffer();
        m_sourceReader->unget(std::move(first));
        KIV_ENFORCE(QPSUCCEEDED(result), IOError, L"Error in IChannel::Execute decoder operation: " << result << L".");
    }

    // Makes one description per decoded channel: a copy of the source in which encoding, wrapping,
    // channel count and bit depth come from the target. Used by the preload and again on each
    // refresh after it.
    std::vector<SoundTrackInfo_ptr> outputTracks(const SoundTrackInfo& source) const
    {
        const SoundTrackInfo& target = *m_targetSoundTrackInfo;
        std::vector<SoundTrackInfo_ptr> tracks;
        for (std::size_t channel = 0; channel < m_outputChannelIdentifiers.size(); ++channel) {
            // Every track gets its own clone, as the fields below are changed for each channel.
            const SoundTrackInfo_ptr track = source.clone();
            track->m_soundEssenceEncoding = target.m_soundEssenceEncoding;
            track->m_soundEssenceWrapping = target.m_soundEssenceWrapping;
            track->m_channelsCount = target.m_channelsCount;
            track->m_quantizationBits = target.m_quantizationBits;
            // Must follow the assignments above, because it is computed from the new channel count
            // and bit depth.
            track->m_waveData = Handler::constructWaveData(track->m_audioSamplingRate, track->m_channelsCount,
                                                           track->m_quantizationBits);
            // When stereo is split into mono, each track keeps only the entry of its own channel:
            // {A, B} becomes {A} for track 0 and {B} for track 1. A source list too short to have
            // an entry for the channel is left as cloned. With equal channel counts the lists
            // apply unchanged.
            if (source.m_channelsCount != target.m_channelsCount) {
                if (!track->m_channelData.empty() && channel < source.m_channelData.size())
                    track->m_channelData = {source.m_channelData[channel]};
                if (!track->m_physicalSourceTrackIDs.empty() && channel < source.m_physicalSourceTrackIDs.size())
                    track->m_physicalSourceTrackIDs = {source.m_physicalSourceTrackIDs[channel]};
            }
            tracks.push_back(track);
        }
        return tracks;
    }

    // Runs once, in the first iteration after the preload. A sink attached later is not picked up.
    void connectSinks()
    {
        const SoundTrackInfo& target = *m_targetSoundTrackInfo;
        // Bytes of one sample in the mono track, computed from the bit depth when the target has
        // no wave data: 16 / 8 = 2.
        const std::uint32_t blockAlign =
            target.m_waveData ? target.m_waveData->m_blockAlign : target.m_quantizationBits / 8;
        bool anyConnected = false;
        for (std::size_t track = 0; track < m_output->trackCount(); ++track) {
            DataIO::ElementUnitSink_ptr sink = m_output->outputTrackSink(track);
            if (sink) {
                // Codec frames and edit units differ in length, so the proxy gets the sampling
                // rate and edit rate needed to regroup the PCM.
                auto aligning = std::make_shared<DataIO::PCMAligningProxySink>(
                    std::move(sink), blockAlign, target.m_audioSamplingRate, target.m_editRate);
                aligning->setFillUpSilence(true);
                sink = aligning;
                anyConnected = true;
            }
            // A null sink is stored too, so that an index in this list remains the track number
            // that decode uses.
            m_outputSinks.push_back(std::move(sink));
        }
        // Some tracks may stay unconnected, but with none at all the decoded sound would go
        // nowhere.
        KIV_ENFORCE(anyConnected, InvalidState,
                    L"ZuvoQPAudioDecoder doesn't have any output sink connected after preload.");
        m_sinksConnected = true;
    }

    /// That of the oldest unit whose bytes are not yet decoded, as far as frames follow units.
    ElementUnit::Metadata takeMetadata()
    {
        // A unit can span several frames, so the queue may run dry before the bytes do; such
        // frames get default metadata.
        if (m_metadataQueue.empty())
            return {};
        const ElementUnit::Metadata metadata = m_metadataQueue.front();
        m_metadataQueue.pop_front();
        return metadata;
    }

    // Decodes the whole frames left in the reader once no more input is to be read.
    void flush()
    {
        while (m_sourceReader->cachedSize() >= m_compressedEditUnitSize)
            decode(ElementUnit(m_sourceReader->readAligned(m_compressedEditUnitSize), takeMetadata()));
        // After an abort the rest of a frame is of no use.
        if (m_aborted)
            return;
        // A normal end has to fall on a frame boundary. With frames of 576 bytes, 100 remaining
        // bytes mean a cut or misread stream and raise an error instead of being dropped silently.
        KIV_ENFORCE(m_sourceReader->cachedSize() == 0, IOError,
                    L"Audio decoder received number of compressed bytes that were not aligned to codec bounded edit "
                    L"unit size.");
    }

    // Decodes one compressed frame into one block per channel and passes the blocks to the
    // connected sinks, each with the metadata of the unit.
    void decode(ElementUnit&& unit)
    {
        // This slice has to live until the descriptor is reset, since the descriptor is given only
        // its address and size.
        const Slice input = unit.contiguousBuffer();
        if (!input.empty()) {
            KIV_ENFORCE(QPSUCCEEDED(m_compressedBufferDescriptor->AttachBuffer(input.data(), input.size())), IOError,
                        L"Error attaching buffer to the compressed buffer descriptor.");
        } else {
            m_compressedBufferDescriptor->ClearBuffer();
        }

        std::vector<Slice> blocks;
        // The codec gets a block for every channel, including those whose track has no sink; the
        // blocks of such tracks are dropped at the end.
        for (const std::uint32_t identifier : m_outputChannelIdentifiers) {
            const std::uint64_t size = m_uncompressedEditUnitSize;
            Slice block(DataIO::QVMemoryBlockFactory::instance().create(size, blockAlignment));
            KIV_ENFORCE(block.data() != nullptr, BadAlloc, L"Couldn't allocate output buffer.");
            KIV_ENFORCE(block.size() == size, BadAlloc, L"Allocated output buffer doesn't have correct size.");
            const QPResult attached = m_uncompressedBufferDescriptor->AttachChannelBuffer(
                block.data(), static_cast<std::uint32_t>(size), identifier);
            KIV_ENFORCE(QPSUCCEEDED(attached), IOError,
                        L"Error attaching memory block to the uncompressed descriptor.");
            blocks.push_back(std::move(block));
        }

        const QPResult result = m_channel->Execute(*m_compressedBufferDescriptor, *m_uncompressedBufferDescriptor);
        std::uint32_t used = 0;
        std::uint32_t decoded = 0;
        // Both sizes are read before the resets that release the descriptors, and the outcomes are
        // checked only after them. An error thrown below thus cannot leave a descriptor pointing
        // at blocks that are freed on the way out.
        const bool readUsed = QPSUCCEEDED(m_compressedBufferDescriptor->GetParameter(kTotalSize, used));
        const bool readDecoded = QPSUCCEEDED(m_uncompressedBufferDescriptor->GetParameter(kTotalSize, decoded));
        m_uncompressedBufferDescriptor->Reset();
        m_compressedBufferDescriptor->Reset();
        KIV_ENFORCE(QPSUCCEEDED(result), IOError, L"Error in IChannel::Execute decoder operation: " << result << L".");
        KIV_ENFORCE(readUsed, IOError, L"Error getting number of used compressed bytes.");
        KIV_ENFORCE(readDecoded, IOError, L"Error getting size of decoded buffer.");
        // A frame that is only partly consumed would put the codec and the reader out of step, so
        // it is an error.
        KIV_ENFORCE(input.empty() || used == input.size(), OperationNotAllowed,
                    L"Decoder didn't process full input buffer.");
        // The size is compared with that of a single channel, not with the sum over the channels.
        // Zero is allowed: the codec may take a frame without giving sound for it yet.
        KIV_ENFORCE(decoded == 0 || decoded == m_uncompressedEditUnitSize, OperationNotAllowed,
                    L"Decoded buffer size was different from expected.");
        // Blocks that the codec did not fill hold whatever memory they had.
        if (decoded == 0)
            return;

        for (std::size_t track = 0; track < m_outputSinks.size(); ++track) {
            if (m_outputSinks[track])
                m_outputSinks[track]->write(ElementUnit(std::move(blocks[track]), unit.metadata()));
        }
    }

    ZuvoQPAudioDecoder& m_owner;
    UzoPtr<IBufferDescriptor2> m_compressedBufferDescriptor;
    UzoPtr<IBufferDescriptor2> m_uncompressedBufferDescriptor;
    UzoPtr<IChannel> m_channel;
    // Filled by the preload and not changed by a refresh, so the number of tracks stays the same.
    std::vector<std::uint32_t> m_outputChannelIdentifiers;
    const std::unique_ptr<PullInput> m_input;
    std::unique_ptr<ChannelPushOutput> m_output;
    std::uint64_t m_processedEditUnits = 0;
    // Zero until the preload has read it from the data format; the loops that cut frames depend on
    // it.
    std::uint64_t m_compressedEditUnitSize = 0;
    std::uint64_t m_uncompressedEditUnitSize = 0;
    const SoundTrackInfo_const_ptr m_sourceSoundTrackInfo;
    const SoundTrackInfo_const_ptr m_targetSoundTrackInfo;
    std::shared_ptr<SliceReader> m_sourceReader;
    std::vector<DataIO::ElementUnitSink_ptr> m_outputSinks;
    // Atomic so that another thread can request the abort while an iteration runs. Nothing resets
    // it.
    std::atomic<bool> m_aborted = false;
    std::atomic<bool> m_preloaded = false;
    bool m_sinksConnected = false;
    // Metadata of input units in reading order, added by the slice source's callback and taken one
    // per decoded frame.
    std::deque<ElementUnit::Metadata> m_metadataQueue;
};

// Impl receives copies of both pointers, so they are still set for the checks in the body. A null
// name becomes an empty one.
ZuvoQPAudioDecoder::ZuvoQPAudioDecoder(const MediaSessionInternal& session, const wchar_t* name,
                                       SoundTrackInfo_const_ptr source, SoundTrackInfo_const_ptr target)
    : PullPushProcessor(session), VantrelObjectHelper(name ? name : L""),
      m_impl(std::make_unique<Impl>(*this, name ? name : L"", source, target))
{
    KIV_ENFORCE(target != nullptr, InvalidValue, L"Null target sound track info is not expected.");
    KIV_ENFORCE(canHandle(*source, *target), OperationNotAllowed,
                L"ZuvoQPAudioDecoder received source/target sound track infos that are not supported for decoding.");
}

ZuvoQPAudioDecoder::~ZuvoQPAudioDecoder() = default;

PullInput& ZuvoQPAudioDecoder::pullInput()
{
    return m_impl->input();
}

PushOutput& ZuvoQPAudioDecoder::pushOutput()
{
    return m_impl->output();
}

bool ZuvoQPAudioDecoder::nextIteration()
{
    return m_impl->nextIteration();
}

bool ZuvoQPAudioDecoder::attemptToAbort()
{
    return m_impl->attemptToAbort();
}

std::uint64_t ZuvoQPAudioDecoder::processedEditUnitsCount()
{
    return m_impl->processedEditUnitsCount();
}

bool ZuvoQPAudioDecoder::isPreloaded() const
{
    return m_impl->isPreloaded();
}

// Derives the offered formats from the input alone and ignores the goal. An input that cannot be
// decoded gives an empty list.
std::list<SoundTrackInfo_ptr> ZuvoQPAudioDecoderFactory::capabilities(const SoundTrackInfo& input,
                                                                      const SoundTrackInfo*) const
{
    const SoundTrackInfo_ptr candidate = input.clone();
    candidate->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
    candidate->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_AES3_ST382;
    // One channel whatever the input has: a stereo input is offered as mono because the decoder
    // makes a track for each channel.
    candidate->m_channelsCount = 1;
    candidate->m_waveData = Handler::constructWaveData(input.m_audioSamplingRate, 1, input.m_quantizationBits);
    if (!canHandle(input, *candidate))
        return {};
    // Differs from the first candidate only in its wrapping, so canHandle is not asked again.
    const SoundTrackInfo_ptr wave = candidate->clone();
    wave->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
    return {candidate, wave};
}

Processor_ptr ZuvoQPAudioDecoderFactory::createTransformProcessor(const MediaSessionInternal& session,
                                                                  const wchar_t* name, const UpstreamControls&,
                                                                  SoundTrackInfo_const_ptr input,
                                                                  SoundTrackInfo_const_ptr output) const
{
    VANTREL_LOG_INFO(L"ZuvoQPAudioDecoderFactory created ZuvoQPAudioDecoder.");
    // The joined name is a temporary that lives until make_shared returns, so the constructor can
    // read the pointer but must not keep it.
    return std::make_shared<ZuvoQPAudioDecoder>(session,
                                                (std::wstring(name ? name : L"") + L"_ZuvoQPAudioDecoder").c_str(),
                                                std::move(input), std::move(output));
}

} // namespace Vantrel::Processors

#include "Processors/Wave/WaveTargetProcessor.h"

#include "Core/Rates.h"
#include "DataIO/Bytes/FileDataSinkSource.h"
#include "DataIO/ElementUnitSliceSource.h"
#include "Handlers/AssetInfoHandler.h"
#include "Jobs/InputFiles.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Kiv/DataIO/FileIO.h"
#include "Model/AssetInfo.h"
#include "Model/SoundTrackInfo.h"
#include "PresetsAndOverrides/Parameters.h"
#include "Processors/Op1a/Flavours/PreChargeTrimmingSource.h"
#include "Processors/Wave/FileNamePattern.h"
#include "platform/MXF/Essence/Sound/PCMToWave.h"

#include <algorithm>

namespace Vantrel::Processors::Wave {

using MXF::SDK::Essence::Converters::PCMToWave;

namespace {

std::uint64_t ceiling(const Rational64& value)
{
    return value.denominator() == 0 ? 0 : (value.numerator() + value.denominator() - 1) / value.denominator();
}

PCMToWave::WaveHeaderStructure headerFor(const SoundTrackInfo& track)
{
    PCMToWave::WaveHeaderStructure header;
    header.bitsPerSample = track.m_quantizationBits;
    header.numberOfChannels = track.m_channelsCount;
    header.blockAlign =
        track.m_waveData ? track.m_waveData->m_blockAlign : track.m_channelsCount * track.m_quantizationBits / 8;
    header.samplesPerSecond = ceiling(track.m_audioSamplingRate);
    header.avgBytesPerSecond =
        track.m_waveData ? track.m_waveData->m_avgBytesPerSecond : header.samplesPerSecond * header.blockAlign;
    return header;
}

} // namespace

/// One Wave file and the source of its samples.
class WaveTargetProcessor::TrackDataSink {
public:
    /// `opened` is set once the file is open, and so made or emptied.
    TrackDataSink(const std::wstring& path, const SoundTrackInfo& track, const Rational64& duration,
                  DataIO::ElementUnitSource_ptr source, bool& opened)
        : m_source(fromTheCut(std::move(source), track)),
          m_file(path, Kiv::DataIO::FileIO::CreateAlways, Kiv::DataIO::FileIO::ExclusiveWrite)
    {
        opened = true;
        const PCMToWave::WaveHeaderStructure header = headerFor(track);
        if (duration.numerator() > 0)
            m_bytesLeft = header.blockAlign * ceiling(duration * Rational64(track.m_audioSamplingRate));

        PCMToWave converter(std::make_shared<DataIO::ElementUnitSliceSource>(m_source), header);
        const DataIO::Slice waveHeaderSlice = converter.read(0);
        KIV_ENFORCE(!waveHeaderSlice.empty(), IOError, L"PCMToWave produced empty WaveHeader slice.");
        m_file.writeSlice(waveHeaderSlice);
    }

    bool ended() const { return m_bytesLeft == 0 || m_source->endOfStream(); }

    /// False if the source had nothing.
    bool writeUnit()
    {
        const std::optional<DataIO::ElementUnit> unit = m_source->read();
        if (!unit || unit->size() == 0)
            return false;
        const DataIO::Slice samples = unit->contiguousBuffer();
        const std::uint64_t size = std::min(samples.size(), m_bytesLeft);
        m_file.write(samples.data(), size);
        m_bytesLeft -= size;
        m_dataSize += size;
        return true;
    }

    void finish()
    {
        writeTrueSizes();
        m_file.finish();
    }

private:
    /// A Wave file has no pre-charge: the sound of a long-GOP cut, which the reader gives from the key picture before
    /// the in point, starts at the in point's sample, past those that the sequence of frame sizes gives the frames
    /// before it.
    static DataIO::ElementUnitSource_ptr fromTheCut(DataIO::ElementUnitSource_ptr source, const SoundTrackInfo& track)
    {
        if (*track.m_framePreCharge == 0)
            return source;
        const std::uint64_t samples =
            Op1a::samplesOfLead(*track.m_framePreCharge, Rational32(track.m_audioSamplingRate), track.m_editRate);
        using Trimming = Op1a::PreChargeTrimmingSource;
        return std::make_shared<Trimming>(std::move(source), Trimming::Measure::Bytes,
                                          samples * headerFor(track).blockAlign);
    }

    /// A reader trusts the sizes of the header, so a file that can be sought gets the true ones once it is complete,
    /// and a cut file tells how much it holds. A pipe keeps those that say "to the end of the stream".
    void writeTrueSizes()
    {
        const std::optional<PCMToWave::FinishedSizes> sizes = PCMToWave::finishedSizes(m_dataSize);
        if (!m_file.canSeek() || !sizes)
            return;
        if (sizes->padded)
            m_file.write("", 1);
        writeSizeAt(PCMToWave::FinishedSizes::riffSizeOffset, sizes->riffSize);
        writeSizeAt(PCMToWave::FinishedSizes::dataSizeOffset, sizes->dataSize);
    }

    void writeSizeAt(std::uint64_t offset, std::uint32_t size)
    {
        const std::uint8_t bytes[] = {static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8),
                                      static_cast<std::uint8_t>(size >> 16), static_cast<std::uint8_t>(size >> 24)};
        m_file.seek(offset);
        m_file.write(bytes, sizeof bytes);
    }

    const DataIO::ElementUnitSource_ptr m_source;
    DataIO::FileDataSinkSource m_file;
    std::uint64_t m_bytesLeft = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t m_dataSize = 0;
};

WaveTargetProcessor::WaveTargetProcessor(const MediaSessionInternal& session, std::wstring name,
                                         AssetInfo_const_ptr assetInfo, const FileBasedAsset& targetAsset)
    : PullTargetProcessor(session), VantrelObjectHelper(std::move(name)), m_assetInfo(std::move(assetInfo)),
      m_targetAsset(targetAsset), m_resultingAsset(Core::makeShared<FileBasedAsset>()),
      m_sources(m_assetInfo->m_tracks.size()), m_sinks(m_sources.size())
{
    for (std::size_t index = 0; index < m_sources.size(); ++index) {
        const SoundTrackInfo_const_ptr sound = AssetInfoHandler::soundTrack(*m_assetInfo, index);
        KIV_ENFORCE(sound != nullptr, InvalidState, L"Non sound track received in WaveTargetProcessor.");
        // Pre-charge, as that of a long-GOP cut's sound, is left out of the file; one unknown or negative is refused.
        KIV_REQUIRE(sound->m_framePreCharge && *sound->m_framePreCharge >= 0, OperationNotAllowed,
                    L"Pre-charge is not allowed.");
    }
    m_resultingAsset->assetKind(AssetKind::WAVE_MEDIA_ASSET);
}

WaveTargetProcessor::~WaveTargetProcessor() = default;

bool WaveTargetProcessor::isContainerConstraintAllowed(const ContainerConstraint& constraint) const
{
    return PullTargetProcessor::isContainerConstraintAllowed(constraint) ||
           dynamic_cast<const AudioPreset*>(&constraint);
}

void WaveTargetProcessor::activateConstraints(const ContainerConstraints& constraints)
{
    for (const auto& constraint : constraints) {
        if (auto audioPreset = std::dynamic_pointer_cast<const AudioPreset>(constraint))
            activateAudioPreset(std::move(audioPreset));
    }
}

void WaveTargetProcessor::activateAudioPreset(std::shared_ptr<const AudioPreset> audioPreset)
{
    KIV_REQUIRE(m_audioPreset == nullptr, OperationNotAllowed,
                L"Only one TargetAudioChannelStructure preset is allowed. The target's presets give more: leave one.");
    for (const EssenceTrackInfo_ptr& track : m_assetInfo->m_tracks) {
        const auto* const sound = dynamic_cast<const SoundTrackInfo*>(track.get());
        if (sound && sound->m_soundEssenceWrapping != SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_MPEG_ST381_2) {
            KIV_REQUIRE(audioPreset->m_channelsPerAudioTrack == sound->m_channelsCount, OperationNotAllowed,
                        L"Preset channels per track don't match the ones in the audio trackInfo. The "
                        L"TargetAudioChannelStructure gives "
                            << audioPreset->m_channelsPerAudioTrack << L" channels a track, and the target's sound "
                            << sound->m_channelsCount << L".");
        }
    }
    m_audioPreset = std::move(audioPreset);
}

void WaveTargetProcessor::registerInputTrackSource(std::size_t trackIndex, DataIO::ElementUnitSource_ptr source)
{
    checkTrackIndex(trackIndex);
    m_sources[trackIndex] = std::move(source);
    if (trackIndex < writtenTrackCount())
        setupInputSource(trackIndex);
}

DataIO::ElementUnitSource_ptr WaveTargetProcessor::inputTrackSource(std::size_t trackIndex)
{
    checkTrackIndex(trackIndex);
    return m_sources[trackIndex];
}

EssenceTrackInfo_const_ptr WaveTargetProcessor::trackInfo(std::size_t trackIndex) const
{
    checkTrackIndex(trackIndex);
    return m_assetInfo->m_tracks[trackIndex];
}

void WaveTargetProcessor::checkTrackIndex(std::size_t trackIndex) const
{
    KIV_ENFORCE(trackIndex < trackCount(), IndexOutOfBounds,
                L"trackIndex is larger than the available tracks in this Processor input.");
}

std::size_t WaveTargetProcessor::writtenTrackCount() const
{
    return m_audioPreset ? std::min<std::size_t>(m_audioPreset->m_numberOfAudioTracks, trackCount()) : trackCount();
}

std::wstring WaveTargetProcessor::fileName(std::size_t trackIndex) const
{
    const std::wstring pattern = m_targetAsset.mediaFilePath(0);
    if (writtenTrackCount() > 1 && expandFileNamePattern(pattern, 0) == expandFileNamePattern(pattern, 1)) {
        KIV_THROW(InvalidValue,
                  L"The Wave target has "
                      << writtenTrackCount()
                      << L" tracks, so its file name needs a conversion such as %d for the track's index.");
    }
    return expandFileNamePattern(pattern, trackIndex);
}

void WaveTargetProcessor::setupInputSource(std::size_t trackIndex)
{
    const EssenceTrackInfo& track = *m_assetInfo->m_tracks[trackIndex];
    KIV_ENFORCE(track.m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_SOUND, InvalidState,
                L"The specified TrackInfo is not known / not implemented. Cannot create analyzer for that track info.");
    const auto* const sound = dynamic_cast<const SoundTrackInfo*>(&track);
    KIV_ENFORCE(sound != nullptr, InvalidFormat, L"Can't create a Sound analyzer for a non-Sound track.");
    const bool writable =
        sound->m_soundEssenceEncoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED ||
        sound->m_soundEssenceEncoding == SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_DOLBY_E;
    KIV_REQUIRE(writable, InvalidFormat, L"Encoding must be either UNCOMPRESSED or DolbyE.");

    // A track's name from the pattern may be the input's, which the target as a whole is not.
    const std::wstring path = fileName(trackIndex);
    refuseWritingTheInput(session(), path);
    session().createdFiles().opening(path);
    const auto sink = [&] {
        bool opened = false;
        try {
            return std::make_unique<TrackDataSink>(path, *sound, m_assetInfo->m_duration, m_sources[trackIndex],
                                                   opened);
        } catch (...) {
            // Made, or emptied, before its header failed. A file that could not be opened is as it was, and stays.
            if (opened && Kiv::DataIO::FileIO::exists(path))
                session().createdFiles().addFile(path);
            throw;
        }
    };
    m_sinks[trackIndex] = sink();
    m_resultingAsset->pushBackMediaFilePath(path.c_str());
    session().createdFiles().addFile(m_resultingAsset->mediaFilePath(m_resultingAsset->mediaFilePathsCount() - 1));
}

bool WaveTargetProcessor::nextIteration()
{
    if (!m_aborted && !m_finished) {
        if (!m_allWritten) {
            if (!writeNextUnit())
                return true;
            // The count of the last unit is read after the iteration, and the roll-out may wait for its writer.
            m_allWritten = true;
            if (!m_aborted)
                return true;
        }
        // The abort, which is noted before it ends the inputs, ended them: the files hold only what was read, and are
        // no output of a job that fails for it.
        if (m_aborted) {
            closeFiles();
            return false;
        }
        consumeAllRolloutData();
        closeFiles();
        m_finished = true;
        for (std::size_t index = 0; index < m_resultingAsset->mediaFilePathsCount(); ++index)
            session().createdFiles().finished(m_resultingAsset->mediaFilePath(index));
    }
    closeFiles();
    return false;
}

bool WaveTargetProcessor::writeNextUnit()
{
    bool allEnded = true;
    bool anyWritten = false;
    for (std::size_t index = 0; index < trackCount(); ++index) {
        TrackDataSink* const sink = m_sinks[index].get();
        if (sink && !sink->ended()) {
            anyWritten |= sink->writeUnit();
            allEnded &= sink->ended();
        } else if (m_sources[index] && !m_sources[index]->endOfStream()) {
            // What is dropped or cut off must be read too, or its full queue would hold up the other tracks.
            m_sources[index]->read();
        }
    }
    m_processedEditUnits += anyWritten;
    return allEnded;
}

void WaveTargetProcessor::consumeAllRolloutData()
{
    for (bool allEnded = false; !allEnded && !m_aborted;) {
        allEnded = true;
        for (const DataIO::ElementUnitSource_ptr& source : m_sources) {
            if (source && !source->endOfStream()) {
                source->read();
                allEnded &= source->endOfStream();
            }
        }
    }
}

void WaveTargetProcessor::closeFiles()
{
    for (std::unique_ptr<TrackDataSink>& sink : m_sinks) {
        if (const std::unique_ptr<TrackDataSink> closing = std::move(sink))
            closing->finish();
    }
}

} // namespace Vantrel::Processors::Wave

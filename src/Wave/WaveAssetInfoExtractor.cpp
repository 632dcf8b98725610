#include "Wave/WaveAssetInfoExtractor.h"

#include "Core/Rates.h"
#include "DataIO/Bytes/FileDataSinkSource.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Jobs/MediaSessionInternal.h"
#include "Kiv/Assert.h"
#include "Model/AssetInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/QVPathUtils.h"
#include "Utilities/WarningQueue.h"
#include "platform/MXF/Essence/Sound/WaveReader.h"

#include <Vantrel/FileBasedAsset.h>

#include <algorithm>

namespace Vantrel::Wave {

using MXF::SDK::DataIO::Slice;
using MXF::SDK::Essence::Wave::WaveReader;

namespace {

constexpr std::uint8_t timecodeBase = 25;

/// Reads exactly what is asked for, so that its offset tells how far the reader has come.
class InternalFileSliceSource final : public MXF::SDK::DataIO::SliceSource {
public:
    explicit InternalFileSliceSource(const std::wstring& path) : m_file(path, Kiv::DataIO::FileIO::OpenForRead) {}

    Slice read(std::uint64_t size) override
    {
        if (endOfStream())
            return {};
        Slice slice = Slice::allocate(size == anySize ? remaining() : std::min(size, remaining()));
        slice.truncate(m_file.read(slice.data(), slice.size()));
        return slice;
    }

    std::uint64_t absoluteOffset() const override { return m_file.absoluteOffset(); }
    bool endOfStream() const override { return m_file.endOfStream(); }
    std::uint64_t skip(std::uint64_t size) override { return m_file.skip(std::min(size, remaining())); }
    std::uint64_t remaining() const { return m_file.remaining(); }

private:
    DataIO::FileDataSinkSource m_file;
};

SoundTrackInfo_ptr describeTrack(const WaveReader& reader, std::uint32_t trackID, bool checkOnly)
{
    auto track = std::make_shared<SoundTrackInfo>();
    track->m_trackID = trackID;
    track->m_editRate = track->m_sampleRate = track->m_audioSamplingRate = Rational32(reader.samplesPerSecond(), 1);
    track->m_framePreCharge = Rational64(0);
    track->m_boundedEditUnitSize = reader.numberBlockAlign();
    track->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
    track->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
    track->m_channelsCount = reader.numberOfChannels();
    track->m_quantizationBits = reader.bitsPerSample();
    track->m_waveData = WaveData{reader.numberBlockAlign(), reader.avgBytesPerSecond()};
    // As the other readers do: a damaged byte rate would otherwise reach the description, whose schema it can fail.
    SoundTrackInfoHandler::fixWaveData(*track, checkOnly);
    return track;
}

/// The duration is counted in blocks, so a block that the channels and sample size do not give would describe
/// another length of sound than the file holds. The byte rate counts nothing, and is mended where it is not that of the
/// blocks (`describeTrack`).
void requireConsistentFormat(const WaveReader& reader, const std::wstring& path)
{
    const std::uint64_t block = std::uint64_t{reader.numberOfChannels()} * ((reader.bitsPerSample() + 7u) / 8u);
    if (reader.numberBlockAlign() != block)
        KIV_THROW(InvalidFormat, L"The block alignment " << reader.numberBlockAlign() << L" of '" << path
                                                         << L"' is not that of " << reader.numberOfChannels()
                                                         << L" channels of " << reader.bitsPerSample()
                                                         << L"-bit samples.");
}

void addFile(AssetInfo& assetInfo, const std::wstring& path, bool checkOnly)
{
    const auto file = std::make_shared<InternalFileSliceSource>(path);
    const std::uint64_t fileSize = file->remaining();
    WaveReader reader(file);
    const bool isPCM =
        reader.preload() && reader.numberBlockAlign() > 0 && static_cast<std::int32_t>(reader.samplesPerSecond()) > 0;
    if (!isPCM)
        KIV_THROW(InvalidFormat, L"Unable to preload PCMWaveReader while parsing file: " << path);
    requireConsistentFormat(reader, path);
    if (reader.nextChunk() != WaveReader::ChunkKind::Data)
        KIV_THROW(InvalidFormat, L"Unable to read data chunk while parsing file: " << path);

    // The samples are counted from the data chunk's size, so a file cut inside its samples would be described as
    // longer than it is wherever chunks ahead of them outweigh what was cut: the size must fit what follows it.
    const bool runsToTheEnd = reader.remainingData() == MXF::SDK::Essence::Wave::unknownSize;
    const std::uint64_t held = file->remaining();
    const std::uint64_t dataSize = runsToTheEnd ? held : reader.remainingData();
    if (dataSize >= fileSize)
        KIV_THROW(InvalidFormat, L"Unable to get size of data while parsing file: " << path);
    if (dataSize > held)
        KIV_THROW(InvalidFormat, L"Unable to get size of data while parsing file: "
                                     << path << L". Its data chunk gives " << dataSize << L" bytes from offset "
                                     << file->absoluteOffset() << L", and the file ends after " << held
                                     << L" of them.");

    assetInfo.m_tracks.push_back(describeTrack(reader, assetInfo.m_tracks.size() + 1, checkOnly));
    if (assetInfo.m_duration.numerator() <= 0)
        assetInfo.m_duration =
            Rational64(dataSize, std::int64_t{reader.samplesPerSecond()} * reader.numberBlockAlign());
}

} // namespace

AssetInfo_ptr WaveAssetInfoExtractor::extract(const MediaSessionInternal& session, bool checkOnly)
{
    const auto* const inputAsset = dynamic_cast<const FileBasedAsset*>(session.jobDefinition().inputAsset());
    KIV_ENFORCE(inputAsset != nullptr, OperationNotAllowed,
                L"Input media asset in JobDefinition is null or not a FileBasedAsset.");

    auto assetInfo = std::make_shared<AssetInfo>();
    assetInfo->m_containerKind = AssetKind::WAVE_MEDIA_ASSET;
    assetInfo->m_startTimecode = MXF::SDK::Utils::TimeCode(timecodeBase, 0, false);
    for (std::size_t index = 0; index < inputAsset->mediaFilePathsCount(); ++index)
        addFile(*assetInfo, Utilities::QVPathUtils::decodeIfFileURL(inputAsset->mediaFilePath(index)), checkOnly);

    Utilities::WarningHelper::passAccumulatedWarnings(m_notifier);
    return assetInfo;
}

} // namespace Vantrel::Wave

/*
 * Builds the pull chain that checks new essence against a file's stored stream. A read on the
 * proxy makes the analyser pull from its slice source, which delivers a stored element first and
 * the new essence after it; the units the analyser cuts come back joined to edit units. The byte
 * count kept by the stored-element source is what the proxy compares with the first unit, so that
 * source and the proxy must share one object. The factory functions choose the analyser by track
 * type and coding, and throw for what they cannot serve.
 */
#include "Processors/Op1a/InFileEdit/EssenceValidation.h"

#include "DataIO/ElementUnitSliceSource.h"
#include "DataIO/QVMemoryBlockFactory.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Handlers/SoundTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/DataTrackInfo.h"
#include "Model/TrackCast.h"
#include "Processors/Op1a/Target/AnalyzerFailover.h"
#include "Utilities/MXFSDKInitializer.h"
#include "Utilities/Media/AVCIntraUtils.h"
#include "platform/MXF/Essence/AVC/AVCEssenceAnalyzer.h"
#include "platform/MXF/Essence/Data/S436MAnalyzers.h"
#include "platform/MXF/Essence/Picture/DVEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/MPEG2VideoEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/ProResEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/VC3EssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/AES3EssenceAnalyzer.h"
#include "platform/MXF/Essence/Sound/ESAudioEssenceAnalyzer.h"
#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/Packages.h"
#include "platform/MXF/Reading/ElementReader.h"

namespace Vantrel::Processors::Op1a::InFileEdit {

using namespace MXF::SDK::GenericContainer;
using MXF::SDK::DataIO::SliceSource_ptr;

namespace {

constexpr std::uint8_t videoStreamID = 0xE0;
constexpr std::uint8_t audioStreamID = 0xC0;
constexpr std::uint32_t proResComponentDepth = 8;

EssenceAnalyzer_ptr createPictureAnalyzer(const PictureTrackInfo& track, const SliceSource_ptr& slices)
{
    const Rational32 editRate = track.m_editRate;
    switch (const PictureEssenceEncodingFamily family = PictureTrackInfoHandler::essenceEncodingFamily(track)) {
    case PICTUREESSENCEENCODINGFAMILY_VC3: return std::make_shared<VC3::VC3EssenceAnalyzer>(slices, editRate);
    case PICTUREESSENCEENCODINGFAMILY_DV: return std::make_shared<DV::DVEssenceAnalyzer>(slices);
    case PICTUREESSENCEENCODINGFAMILY_MPEG_2:
        return std::make_shared<MPEG::MPEG2Video::MPEG2VideoEssenceAnalyzer>(
            slices, PictureTrackInfoHandler::isD10Compatible(track), videoStreamID);
    case PICTUREESSENCEENCODINGFAMILY_MPEG4_PART_10: {
        const bool constrained = Utilities::AVCIntraUtils::rp2027Constrained(track);
        // The analyser is built in a callback from the source handed to it, not from `slices`. Its
        // settings belong in the callback too, so that whichever analyser comes out of it carries
        // them.
        return tryCreateAnalyzerSettingEditRate(
            slices,
            [&](SliceSource_ptr recorded) {
                auto analyzer =
                    std::make_shared<MPEG::AVC::AVCEssenceAnalyzer>(std::move(recorded), videoStreamID, false);
                analyzer->checkForParameterSetsPresenceAtIFrames(true);
                analyzer->editRate(editRate);
                analyzer->rp2027_2007_Constraints(constrained, true);
                return analyzer;
            },
            OnEmptyPreload::Retry);
    }
    case PICTUREESSENCEENCODINGFAMILY_PRORES:
        return tryCreateAnalyzerSettingEditRate(
            slices,
            [&](SliceSource_ptr recorded) {
                auto analyzer =
                    std::make_shared<ProRes::ProResEssenceAnalyzer>(std::move(recorded), proResComponentDepth);
                analyzer->editRate(editRate);
                return analyzer;
            },
            OnEmptyPreload::Retry);
    default:
        KIV_THROW(OperationNotAllowed,
                  L"Vantrel doesn't have essence analyzer for the picture essence encoding family: "
                      << static_cast<int>(family) << L".");
    }
}

// Null comes back only for PCM that is not wrapped as AES3. `buildValidation` then leaves the
// proxy on its plain input, so callers must treat null as "no check" and not as a failure.
EssenceAnalyzer_ptr createSoundAnalyzer(const SoundTrackInfo& track, const SliceSource_ptr& slices)
{
    using Sound = SoundTrackInfoHandler;
    if (Sound::isPCMAudio(track)) {
        if (!Sound::isAES3_331(track))
            return nullptr;
        return std::make_shared<AES3::AES3EssenceAnalyzer>(slices, AES3::AES3EssenceAnalyzer::S356MConstraints{});
    }
    if (Sound::isMPEG1Audio(track))
        return std::make_shared<MPEG::ESAudio::ESAudioEssenceAnalyzer>(slices, false, audioStreamID);
    KIV_THROW(NotImplemented, L"Vantrel doesn't have essence analyzer for the sound essence encoding '"
                                  << Kiv::Basic::enumToWString(track.m_soundEssenceEncoding) << L"' wrapped as '"
                                  << Kiv::Basic::enumToWString(track.m_soundEssenceWrapping) << L"'.");
}

EssenceAnalyzer_ptr createDataAnalyzer(const DataTrackInfo& track, const SliceSource_ptr& slices)
{
    switch (track.m_dataEssenceEncodingFamily) {
    case DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC:
        return std::make_shared<S436M::ANCPacketsAnalyzer>(slices, track.m_editRate);
    case DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_VBI:
        return std::make_shared<S436M::VBIDataAnalyzer>(slices, track.m_editRate);
    default:
        KIV_THROW(NotImplemented, L"Vantrel doesn't have essence analyzer for the data essence encoding family: "
                                      << Kiv::Basic::enumToWString(track.m_dataEssenceEncodingFamily) << L".");
    }
}

[[noreturn]] void refuseKind(const EssenceTrackInfo& track)
{
    KIV_THROW(InvalidFormat,
              L"TrackInfo essence kind '" << static_cast<int>(track.m_trackType) << L"' is not supported.");
}

} // namespace

// The result is an exact fraction, which the comparison in
// `EssenceAnalyzerToElementUnitSource::read` relies on: 25/1 gives 1/25 s and 30000/1001 gives
// 1001/30000 s.
Rational32 editUnitDuration(const Rational32& editRate)
{
    return Rational32(1) / editRate;
}

EssenceAnalyzer_ptr createEssenceAnalyzer(const EssenceTrackInfo_const_ptr& track, DataIO::ElementUnitSource_ptr source)
{
    const SliceSource_ptr slices = std::make_shared<DataIO::ElementUnitSliceSource>(std::move(source));
    switch (track->m_trackType) {
    case TrackInfo::ASSETINFO_TRACKTYPE_PICTURE:
    case TrackInfo::ASSETINFO_TRACKTYPE_COMPOUND: {
        // A compound track that also carries sound is no picture track, and no analyser reads it.
        const auto* picture = qv_track_cast<PictureTrackInfo>(track.get());
        if (!picture)
            refuseKind(*track);
        return createPictureAnalyzer(*picture, slices);
    }
    case TrackInfo::ASSETINFO_TRACKTYPE_SOUND:
        // The casts to references throw `std::bad_cast` when the object is not of the class that
        // its track type promises.
        return createSoundAnalyzer(dynamic_cast<const SoundTrackInfo&>(*track), slices);
    case TrackInfo::ASSETINFO_TRACKTYPE_DATA:
        return createDataAnalyzer(dynamic_cast<const DataTrackInfo&>(*track), slices);
    default: refuseKind(*track);
    }
}

ElementReaderToElementUnitSource::ElementReaderToElementUnitSource(MXF::SDK::MXFIO::ElementReader& reader,
                                                                   std::uint64_t unitLimit)
    : m_reader(reader), m_unitLimit(unitLimit)
{
}

std::optional<DataIO::ElementUnit> ElementReaderToElementUnitSource::read()
{
    const MXF::SDK::MXFIO::ElementReader::EditUnit editUnit = m_reader.read();
    // A frame-wrapped read carries exactly one edit unit. Anything else is refused before either
    // counter moves.
    KIV_REQUIRE(editUnit.numberOfEditUnits == 1 && editUnit.data, NotImplemented,
                L"Vantrel doesn't support editing ClipWrapped essence containers. Make a new file of the edit with a "
                L"rewrap instead.");
    ++m_unitsRead;

    const MXF::SDK::KLV::Packet& packet = *editUnit.data;
    DataIO::Slice value(DataIO::QVMemoryBlockFactory::instance().create(packet.length()));
    packet.value().readValue(value.data());
    // Only the value is counted, without the key and the length field, because the proxy compares
    // this sum with the size of a unit that has neither.
    m_bytesRead += value.size();
    return DataIO::ElementUnit(std::move(value));
}

EssenceAnalyzerToElementUnitSource::EssenceAnalyzerToElementUnitSource(EssenceAnalyzer_ptr analyzer,
                                                                       const Rational32& editUnitDuration)
    : m_analyzer(std::move(analyzer)), m_editUnitDuration(editUnitDuration)
{
}

// Members are destroyed in reverse order of declaration, which would take the metadata away before
// the analyser. The explicit reset turns that order round.
EssenceAnalyzerToElementUnitSource::~EssenceAnalyzerToElementUnitSource()
{
    // The analyser's descriptor lives in the metadata.
    m_analyzer.reset();
}

// Runs on the first read and not in the constructor, since the preload already pulls from the
// source.
void EssenceAnalyzerToElementUnitSource::start()
{
    m_analyzer->validate(true);
    const bool preloadSucceeded = m_analyzer->preload();
    KIV_ENFORCE(preloadSucceeded, InvalidFormat, L"EssenceAnalyzer preload failed.");

    auto metadata = std::make_shared<MXF::SDK::Metadata::PartitionMetadata>(
        Utilities::MXFSDKInitializer::instance().GetDictionary());
    auto& package = metadata->create<MXF::SDK::Metadata::Structural::SourcePackage>();
    m_analyzer->setMetadata(*metadata, &package, 0, 0);
    // Assigned last, because a non-null pointer is what tells `read` that the start has succeeded.
    m_scratchMetadata = std::move(metadata);
}

// Joins analyser units until their durations reach one edit unit. With an edit unit of 1/25 s, two
// units of 1/50 s make one result. If the stream ends first, the result is shorter than an edit
// unit, or even empty, and the duration check is skipped; `planEssenceElement` takes an empty unit
// as the end of the track.
std::optional<DataIO::ElementUnit> EssenceAnalyzerToElementUnitSource::read()
{
    if (!m_scratchMetadata)
        start();

    DataIO::Chain chain;
    Rational64 duration;
    while (duration < Rational64(m_editUnitDuration)) {
        EditUnit unit;
        // A stream that ends inside an edit unit gives what it has.
        if (!m_analyzer->nextEditUnit(unit))
            return DataIO::ElementUnit(std::move(chain));
        // A unit that leans on an earlier key frame cannot be exchanged on its own, so long-GOP
        // essence stops here.
        if (unit.keyFrameOffset != 0)
            KIV_THROW(NotImplemented, L"Inter-frame coded edit units are not supported.");
        duration += Rational64(unit.duration);
        chain.push_back(std::move(unit.chain));
    }
    // The loop leaves only when the duration is reached or passed, so this catches an overshoot: a
    // single unit of 1/24 s is already longer than an edit unit of 1/25 s.
    KIV_REQUIRE(duration == Rational64(m_editUnitDuration), InvalidFormat,
                L"EssenceAnalyzer unit duration doesn't match edit unit duration: AnalyzerUnit::Duration = "
                    << duration << L", EditUnitDuration = " << m_editUnitDuration << L".");
    return DataIO::ElementUnit(std::move(chain));
}

// The track serves only to name its ID in the error message.
EssenceValidatingProxySource::EssenceValidatingProxySource(DataIO::ElementUnitSource_ptr source,
                                                           std::shared_ptr<ElementReaderToElementUnitSource> reference,
                                                           EssenceTrackInfo_const_ptr track)
    : m_source(std::move(source)), m_reference(std::move(reference)), m_track(std::move(track))
{
}

std::optional<DataIO::ElementUnit> EssenceValidatingProxySource::read()
{
    if (!m_reference)
        return m_source->read();

    // This read has to come before `bytesRead()` is asked, because it is what makes the analyser
    // pull the stored element and so fills the count. If the stored element has 250000 bytes, a
    // first unit of 250000 is dropped and one of 249000 throws.
    const std::optional<DataIO::ElementUnit> stored = m_source->read();
    KIV_REQUIRE(stored && stored->size() == m_reference->bytesRead(), NotFound,
                L"MXFInFileEditProcessor failed to synchronize to the start of the edit unit provided on a track with "
                L"ID '"
                    << m_track->m_trackID
                    << L"' in MaterialPackage, e.g. the starting edit unit is incompatible with the stream stored "
                       L"in the file.");
    // Without the reference, later reads go straight to the source. The read below therefore
    // returns the first unit of the new essence.
    m_reference.reset();
    return m_source->read();
}

} // namespace Vantrel::Processors::Op1a::InFileEdit

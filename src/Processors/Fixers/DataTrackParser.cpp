#include "Processors/Fixers/DataTrackParser.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Text.h"
#include "Model/DataTrackInfo.h"
#include "Utilities/Media/EssenceUtilities.h"
#include "Utilities/WarningQueue.h"
#include "platform/MXF/DataIO/BufferSliceSource.h"
#include "platform/MXF/DataIO/MemoryDataSource.h"
#include "platform/MXF/Essence/Data/S436MAnalyzers.h"
#include "platform/MXF/KLV/Reader.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>

namespace Vantrel::Processors {
namespace {

namespace SDK = MXF::SDK;

const DataTrackInfo_const_ptr& validated(const DataTrackInfo_const_ptr& track)
{
    KIV_ENFORCE(track != nullptr, OperationNotAllowed,
                L"Cannot instantiate a DataTrackParser with a null input TrackInfoHandler.");
    KIV_ENFORCE(track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_DATA, OperationNotAllowed,
                L"Expecting ASSETINFO_TRACKTYPE_DATA as the track type for the DataTrackParser input.");
    const auto family = track->m_dataEssenceEncodingFamily;
    KIV_ENFORCE(family == DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_ANC ||
                    family == DataTrackInfo::ASSETINFO_DATAESSENCEENCODINGFAMILY_VBI,
                OperationNotAllowed, L"DataTrackParser only supports ANC or VBI Essence Encodings.");
    return track;
}

/// The size of the key and length with which the bytes start; 0 if they do not.
std::size_t klvHeaderSize(const DataIO::Slice& bytes)
{
    // Spares every good payload the cost of an exception.
    constexpr std::uint8_t keyPrefix[] = {0x06, 0x0E, 0x2B, 0x34};
    if (bytes.size() <= SDK::KLV::keySize || !std::ranges::equal(keyPrefix, bytes.bytes().first(sizeof keyPrefix)))
        return 0;
    try {
        SDK::DataIO::Memory::MemoryDataSource source(bytes.bytes());
        const std::optional<SDK::KLV::Packet> packet = SDK::KLV::Reader(source).nextKLV();
        return packet ? SDK::KLV::keySize + packet->berLength() : 0;
    } catch (const SDK::Exceptions::BaseException&) {
        return 0;
    }
}

/// The ST 436 frame with which the bytes start.
std::optional<DataIO::Chain> readFrame(DataIO::Slice bytes, const Rational32& editRate)
{
    const auto source = std::make_shared<SDK::DataIO::BufferSliceSource>();
    source->write(std::move(bytes));
    source->close();
    try {
        SDK::GenericContainer::S436M::ANCPacketsAnalyzer analyzer(source, editRate);
        SDK::GenericContainer::EditUnit frame;
        if (analyzer.nextEditUnit(frame))
            return std::move(frame.chain);
        return std::nullopt;
    } catch (const SDK::Exceptions::InvalidFormat&) {
        return std::nullopt;
    }
}

DataIO::Chain emptyFrame()
{
    return DataIO::Chain(Utilities::EssenceUtilities::createSliceForEmptySMPTE436DataTrackFrame());
}

} // namespace

DataTrackParser::DataTrackParser(const MediaSessionInternal& session, const std::wstring& name,
                                 const UpstreamControls& controls, const DataTrackInfo_const_ptr& track)
    : SingleTrackProcessor(session, name, controls, validated(track),
                           {L"_DataTrackParserInput", L"_DataTrackParserOutput"}),
      m_editRate(track->m_editRate), m_trackID(track->m_trackID)
{
}

void DataTrackParser::write(DataIO::ElementUnit&& unit)
{
    DataIO::requireNoPosTableOffset(unit, L"DataTrackParserInputSink");
    if (DataIO::ElementUnitSink* sink = outputSink())
        sink->write(DataIO::ElementUnit(processData(std::move(unit))));
}

DataIO::Chain DataTrackParser::processData(DataIO::ElementUnit&& unit)
{
    const std::uint64_t editUnit = m_units++;
    if (unit.empty())
        return emptyFrame();

    DataIO::Slice payload = unit.extractContiguousBuffer();
    payload.removePrefix(klvHeaderSize(payload));
    const std::uint64_t size = payload.size();
    // An element of no bytes carries no packets, as the empty frame that takes its place does.
    if (size == 0)
        return emptyFrame();
    if (std::optional<DataIO::Chain> frame = readFrame(std::move(payload), m_editRate)) {
        // An ST 436 frame is its count of packets or lines and those: bytes after them are no part of it, nor fill
        // that the mapping allows, and a target, which finds each frame by that count, cannot carry them. What the
        // host gave is changed, so the job says so.
        if (const std::uint64_t left = size - frame->size(); left > 0 && !std::exchange(m_bytesLeftOutTold, true)) {
            const std::wstring text = KIV_TEXT(
                L"Edit unit " << editUnit << L" of the data track with Id = " << m_trackID << L" holds " << left
                              << L" bytes after the packets or lines that its ST 436 frame counts: they are left "
                                 L"out, there and in any later edit unit that holds such bytes.");
            Utilities::WarningHelper::pushGenericWarning(text);
            VANTREL_LOG_WARN(text);
        }
        return std::move(*frame);
    }

    if (!std::exchange(m_invalidPacketLogged, true)) {
        const std::wstring text =
            KIV_TEXT(L"Edit unit " << editUnit << L" of the data track with Id = " << m_trackID
                                   << L" holds no valid ST 436 frame: it, and any later edit unit that holds none, is "
                                      L"written as a frame of no packets.");
        Utilities::WarningHelper::pushGenericWarning(text);
        VANTREL_LOG_WARN(
            L"Invalid ANC packet discovered in stream. This and all subsequent invalid ANC packets will be empty.");
    }
    return emptyFrame();
}

} // namespace Vantrel::Processors

/*
 * Searches each unit for a sequence header ahead of its first slice, lets the subclass correct a
 * copy of it, and splices the copy back into the unit's chain. A header that is right ends the
 * search for all later units, while a corrected one does not, so the next unit is searched too.
 * Tracks are checked to be MPEG-2 both at construction and before a refresh.
 */
#include "Processors/Fixers/MPEG2/SequenceHeaderFixProcessor.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/TrackCast.h"
#include "Processors/Fixers/MPEG2/HeaderFields.h"
#include "Processors/Fixers/StartCodes.h"

namespace Vantrel::Processors {
namespace {

using namespace MPEG2Fields;
using MXF::SDK::DataIO::SliceReader;
using MXF::SDK::DataIO::SyncWordFinder;

// Hands back the reference it was given, so that it can stand in the constructor's initializer
// list and check the track before the base class gets it.
const PictureTrackInfo_const_ptr& validated(const PictureTrackInfo_const_ptr& track)
{
    KIV_ENFORCE(track != nullptr, InvalidValue, L"Empty source track info handler is not expected.");
    KIV_ENFORCE(PictureTrackInfoHandler::essenceEncodingFamily(*track) == PICTUREESSENCEENCODINGFAMILY_MPEG_2,
                InvalidValue, L"Source track info handler is expected to be MPEG2.");
    return track;
}

bool startsSlice(std::uint8_t code)
{
    // The picture start code, 00, lies just below the slices, 01 to AF; the sequence header's B3
    // lies above them.
    return code > PictureStartCode && code <= LastSliceStartCode;
}

/// The same bytes, with the patch in place of those at the offset.
DataIO::Chain patched(DataIO::Chain bytes, std::uint64_t offset, DataIO::Slice patch)
{
    DataIO::Chain result;
    // With 100 bytes, offset 20 and a patch of 12, the result is 20 old bytes, the 12 new ones and
    // the last 68 old ones.
    bytes.chopBegin(offset, result);
    bytes.removePrefix(patch.size());
    result.push_back(std::move(patch));
    result.push_back(std::move(bytes));
    return result;
}

} // namespace

SequenceHeaderFixProcessor::SequenceHeaderFixProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                       const UpstreamControls& controls,
                                                       const PictureTrackInfo_const_ptr& track, const Texts& texts,
                                                       const wchar_t* sinkName)
    : SingleTrackProcessor(session, name, controls, validated(track), texts), m_sinkName(sinkName)
{
}

EssenceTrackInfo_const_ptr SequenceHeaderFixProcessor::preValidateRefresh(std::size_t trackIndex,
                                                                          EssenceTrackInfo_const_ptr oldTrackInfo,
                                                                          EssenceTrackInfo_const_ptr newTrackInfo)
{
    // The null and family checks come first, since validateTrack takes a reference.
    validateTrack(*validated(qv_track_cast<PictureTrackInfo>(newTrackInfo)));
    return SingleTrackProcessor::preValidateRefresh(trackIndex, std::move(oldTrackInfo), std::move(newTrackInfo));
}

void SequenceHeaderFixProcessor::write(DataIO::ElementUnit&& unit)
{
    DataIO::requireNoPosTableOffset(unit, m_sinkName);
    if (!m_passThrough)
        fixFirstSequenceHeader(unit);
    if (DataIO::ElementUnitSink* sink = outputSink())
        sink->write(std::move(unit));
}

void SequenceHeaderFixProcessor::fixFirstSequenceHeader(DataIO::ElementUnit& unit)
{
    SliceReader reader(unit.chainData());
    SyncWordFinder finder(reader, SyncWordFinder::startCodePrefix, SyncWordFinder::prefixMask);
    for (auto hit = finder.find(); hit.found && !startsSlice(hit.code()); hit = finder.find()) {
        if (hit.code() != SequenceHeaderCode) {
            if (hit.code() == ExtensionStartCode)
                inspectExtension(reader);
            // Without this the next search would find the same start code again.
            reader.skip(startCodeSize);
            continue;
        }

        // Taken before the read, which moves the reader past the header; for the same reason an
        // unreadable header needs no skip.
        const std::uint64_t offset = reader.absoluteOffset();
        DataIO::Slice header = DataIO::Slice::copyOf(reader.readAligned(sequenceHeaderSize).bytes());
        switch (processSequenceHeader(header.bytes())) {
        case Verdict::Right: m_passThrough = true; return;
        case Verdict::Corrected:
            // The chain leaves the unit that the reader was made from, so the search has to end
            // here.
            unit = DataIO::ElementUnit(patched(unit.extractChainData(), offset, std::move(header)));
            return;
        case Verdict::Unreadable: break;
        }
    }
}

} // namespace Vantrel::Processors

/*
 * Passes D-10 frames on, cutting off what exceeds the largest size for the track's encoding and
 * edit rate. The limit is worked out once, on construction, after validated has accepted the
 * track. For each longer frame, write has isPadding examine the surplus before anything is cut, so
 * a refused frame never reaches the sink. Frames within the limit go on at their own size and are
 * not filled up.
 */
#include "Processors/Fixers/MPEG2/D10TrimmingProcessor.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Processors/Fixers/MPEG2/HeaderFields.h"
#include "Utilities/Media/EssenceUtilities.h"

namespace Vantrel::Processors {
namespace {

const PictureTrackInfo_const_ptr& validated(const PictureTrackInfo_const_ptr& track)
{
    enforceInputTrackInfo(track);
    KIV_ENFORCE(PictureTrackInfoHandler::isD10Compatible(*track), OperationNotAllowed,
                L"MPEG-2 D-10 compatible source picture track is expected in the D10TrimmingProcessor.");
    return track;
}

bool isPadding(std::span<const std::uint8_t> bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == 0)
            continue;
        // In a surplus of 00 00 01 B7 00 the 01 is accepted as part of an end code; in 00 00 01 B3
        // it is not. The bounds keep both the look back and the look ahead inside the surplus, so
        // a 01 as its last byte is refused.
        const bool endsSequence =
            i >= 2 && i + 1 < bytes.size() && bytes[i] == 1 && bytes[i + 1] == MPEG2Fields::SequenceEndCode;
        if (!endsSequence)
            return false;
        // Steps over the code's last byte, which is not zero and would otherwise be taken for
        // data.
        ++i;
    }
    return true;
}

} // namespace

D10TrimmingProcessor::D10TrimmingProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                           const UpstreamControls& controls, const PictureTrackInfo_const_ptr& track)
    : SingleTrackProcessor(
          session, name, controls, validated(track),
          {L"_input", L"_pushOutput", L"D10TrimmingProcessor doesn't have any output track connected"}),
      m_maximumFrameSize(
          Utilities::EssenceUtilities::GetMaximumIMXFrameSize(track->m_pictureEssenceEncoding, track->m_editRate))
{
}

void D10TrimmingProcessor::write(DataIO::ElementUnit&& unit)
{
    DataIO::ElementUnitSink* sink = openOutputSink();
    if (!sink)
        return;
    DataIO::requireNoPosTableOffset(unit, L"D10TrimmingProcessor");
    KIV_ENFORCE(!unit.empty(), InvalidState, L"D10TrimmingProcessor received a null slice.");

    DataIO::Slice frame = unit.extractContiguousBuffer();
    // A limit of 0 means none; without that test every frame would count as surplus from its first
    // byte.
    if (m_maximumFrameSize != 0 && frame.size() > m_maximumFrameSize) {
        KIV_REQUIRE(isPadding(frame.bytes().subspan(m_maximumFrameSize)), InvalidFormat,
                    L"Unable to trim frame to size required to comply with D-10 specification. Trimmed information "
                    L"contains non-zero data. The picture of "
                        << frame.size() << L" bytes holds more than zeros past the " << m_maximumFrameSize
                        << L" bytes of a D-10 picture at its rate.");
        frame.truncate(m_maximumFrameSize);
    }
    sink->write(DataIO::ElementUnit(std::move(frame)));
}

} // namespace Vantrel::Processors

/*
 * Takes each unit of a picture track, asks the subclass through fixRequired whether the frame
 * states the wrong ratio, and passes the unit on. Only a wrong frame goes through fixed, which
 * gets bytes that may be written, according to the mode, and has applyFix change them. An
 * exception from either call leaves write before the sink has received the unit.
 */
#include "Processors/Fixers/AspectRatio/AspectRatioFixerProcessor.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"
#include "Processors/Fixers/WritableSlice.h"

namespace Vantrel::Processors {
namespace {

// Called among the constructor's initialisers, so that a bad track is refused before m_aspectRatio
// is read from it.
const PictureTrackInfo_const_ptr& validated(const PictureTrackInfo_const_ptr& track)
{
    KIV_ENFORCE(track != nullptr, OperationNotAllowed,
                L"Cannot instantiate a AspectRatioFixerProcessor with a null input TrackInfoHandler.");
    KIV_ENFORCE(track->m_trackType == TrackInfo::ASSETINFO_TRACKTYPE_PICTURE, OperationNotAllowed,
                L"Expecting ASSETINFO_TRACKTYPE_PICTURE as the track type for the AspectRatioFixerProcessor input.");
    return track;
}

} // namespace

AspectRatioFixerProcessor::AspectRatioFixerProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                     const UpstreamControls& controls, OperationMode mode,
                                                     const PictureTrackInfo_const_ptr& track)
    : SingleTrackProcessor(session, name, controls, validated(track), {L"_PushInput", L"_PushOutput"}), m_mode(mode),
      m_aspectRatio(track->m_displayAspectRatio)
{
}

void AspectRatioFixerProcessor::write(DataIO::ElementUnit&& unit)
{
    DataIO::ElementUnitSink* sink = outputSink();
    if (!sink) {
        VANTREL_LOG_WARN(L"AspectRatioFixerProcessor output not connected. Discarding data.");
        return;
    }
    DataIO::requireNoPosTableOffset(unit, L"AspectRatioFixerProcessorSink");

    if (m_aspectRatio == Core::RATIO_16_9 || m_aspectRatio == Core::RATIO_4_3) {
        if (DataIO::Slice frame = unit.contiguousBuffer(); fixRequired(frame.bytes())) {
            unit = DataIO::ElementUnit(); // Lets go of the block, which would otherwise count as shared.
            unit = DataIO::ElementUnit(fixed(std::move(frame)));
        }
    }
    sink->write(std::move(unit));
}

DataIO::Slice AspectRatioFixerProcessor::fixed(DataIO::Slice frame)
{
    // The mode is first looked at here, so an unknown one throws at the first frame that needs a
    // fix, not on construction.
    if (m_mode == OPERATION_MODE_COPY)
        frame = DataIO::Slice::copyOf(frame.bytes());
    else if (m_mode != OPERATION_MODE_IN_PLACE)
        KIV_THROW(InvalidState, L"Unexpected operation mode in AspectRatioFixerProcessor.");
    else if (frame)
        makeWritable(frame);

    // The exchange runs only if applyFix changed something, so the one warning is kept for the
    // first real change.
    if (applyFix(frame.bytes()) && !std::exchange(m_fixLogged, true))
        VANTREL_LOG_WARN(L"AspectRatioFixerProcessor: applied fix to bitstream.");
    return frame;
}

} // namespace Vantrel::Processors

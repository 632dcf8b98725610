/*
 * Puts the frame rate code that the track calls for into sequence headers that state another valid
 * one. The code is worked out once, in the constructor, by the same function that later checks the
 * track of a refresh. The base class finds the headers and, on the way to them, shows the
 * extensions it passes, of which a sequence extension is refused.
 */
#include "Processors/Fixers/MPEG2/MPEGFrameSequenceHeaderFixProcessor.h"

#include "Kiv/Assert.h"
#include "Model/PictureTrackInfo.h"
#include "Processors/Fixers/MPEG2/HeaderFields.h"

namespace Vantrel::Processors::OpAtom {
namespace {

using namespace MPEG2Fields;

std::uint32_t mpegSequenceHeaderFrameRate(const PictureTrackInfo& track)
{
    if (track.m_pictureEssenceEncoding == PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XDCAM_EX_35 &&
        track.m_editRate == Core::RATE_2398)
        return FrameRate2398;
    KIV_THROW(InvalidValue, L"Picture essence encoding "
                                << static_cast<int>(track.m_pictureEssenceEncoding)
                                << L" is not supported by MPEGFrameSequenceHeaderFixProcessor.");
}

} // namespace

// The base class is constructed first and throws for a null track, so the track can be
// dereferenced for the code here.
MPEGFrameSequenceHeaderFixProcessor::MPEGFrameSequenceHeaderFixProcessor(const MediaSessionInternal& session,
                                                                         const wchar_t* name,
                                                                         const UpstreamControls& controls,
                                                                         const PictureTrackInfo_const_ptr& track)
    : SequenceHeaderFixProcessor(session, name, controls, track,
                                 {L"_MPEGFrameSequenceHeaderFixInput", L"_MPEGFrameSequenceHeaderFixOutput"},
                                 L"MPEGFrameSequenceHeaderFixSink"),
      m_frameRateCode(mpegSequenceHeaderFrameRate(*track))
{
}

auto MPEGFrameSequenceHeaderFixProcessor::processSequenceHeader(std::span<std::uint8_t> header) -> Verdict
{
    const std::uint32_t code = frameRateCode.read(header);
    // Codes outside this range name no frame rate. Such a header is not patched, and the search
    // goes on behind it.
    if (code < FrameRate2398 || code > FrameRate60)
        return Verdict::Unreadable;
    if (code == m_frameRateCode)
        return Verdict::Right;
    frameRateCode.write(header, m_frameRateCode);
    return Verdict::Corrected;
}

void MPEGFrameSequenceHeaderFixProcessor::inspectExtension(MXF::SDK::DataIO::SliceReader& reader) const
{
    // The search gets to a sequence extension only if no header has given a rate, which the extension would then hold.
    DataIO::Slice start = reader.readAligned(extensionIdentifier.end());
    if (extensionIdentifier.read(start.bytes()) == MXF::SDK::GenericContainer::MPEG::MPEG2Video::SequenceExtension) {
        KIV_THROW(NotImplemented,
                  L"Frame rate 24000/1001 provided for MPEG sequence header extension manipulation is not supported.");
    }
    // The bytes go back because the caller still expects the reader at the start code, which it
    // then skips itself.
    reader.unget(std::move(start));
}

void MPEGFrameSequenceHeaderFixProcessor::validateTrack(const PictureTrackInfo& track) const
{
    // Called for its throw alone; the code it returns is the one already held, as a single
    // combination is accepted.
    mpegSequenceHeaderFrameRate(track);
}

} // namespace Vantrel::Processors::OpAtom

/*
 * Replaces a stated bit rate found in a small table by the rate meant, both in the sequence
 * headers and in the track description of the output. Headers come in through the base class,
 * which hands over a copy of each one it looks at; the track is treated in the constructor and
 * again at each refresh. A value that is not in the table stays as it is.
 */
#include "Processors/Fixers/MPEG2/MPEGBitRateSequenceHeaderFixProcessor.h"

#include "Kiv/Log.h"
#include "Model/TrackCast.h"
#include "Processors/Fixers/MPEG2/HeaderFields.h"

#include <algorithm>

namespace Vantrel::Processors {
namespace {

using namespace MPEG2Fields;

/// In units of 400 bit/s.
struct BitRateFix {
    std::uint64_t stated;
    std::uint32_t meant;
};

// 125'001 units are 50,000,400 bit/s and become 125'000 units, 50,000,000 bit/s.
constexpr BitRateFix g_bitrateFixMap[] = {{125'001, 125'000}};

// Null means that nothing needs fixing. The match is exact, so 125'002 is left alone.
const BitRateFix* fixFor(std::uint64_t stated)
{
    const auto fix = std::ranges::find(g_bitrateFixMap, stated, &BitRateFix::stated);
    return fix != std::end(g_bitrateFixMap) ? fix : nullptr;
}

PictureTrackInfo_const_ptr modifyInputIfNecessary(const PictureTrackInfo_const_ptr& track)
{
    // The division drops the remainder: anything from 50,000,400 to 50,000,799 bit/s counts as
    // 125'001.
    const BitRateFix* fix = fixFor(track->m_videoBitRate / bitRateUnit);
    if (!fix)
        return track;

    VANTREL_LOG_WARN(L"Adjusting MPEG video bit rate indication in PictureTrackInfo, from "
                     << fix->stated * bitRateUnit << L" to " << fix->meant * bitRateUnit << L".");
    // The track is shared and const, so the change goes into a clone.
    const PictureTrackInfo_ptr adjusted = track->clone();
    adjusted->m_videoBitRate = fix->meant * bitRateUnit;
    return adjusted;
}

} // namespace

MPEGBitRateSequenceHeaderFixProcessor::MPEGBitRateSequenceHeaderFixProcessor(const MediaSessionInternal& session,
                                                                             const wchar_t* name,
                                                                             const UpstreamControls& controls,
                                                                             const PictureTrackInfo_const_ptr& track)
    : SequenceHeaderFixProcessor(session, name, controls, track,
                                 {L"_MPEGBitRateSequenceHeaderFixInput", L"_MPEGBitRateSequenceHeaderFixOutput"},
                                 L"MPEGBitRateSequenceHeaderFixSink")
{
    describeOutput(modifyInputIfNecessary(track));
}

auto MPEGBitRateSequenceHeaderFixProcessor::processSequenceHeader(std::span<std::uint8_t> header) -> Verdict
{
    const BitRateFix* fix = fixFor(bitRateValue.read(header));
    if (!fix)
        return Verdict::Right;

    bitRateValue.write(header, fix->meant);
    if (!std::exchange(m_bitRateAdjustmentLogged, true)) {
        // Logged once per processor, and in units of 400 bit/s, unlike the message for the track.
        VANTREL_LOG_WARN(L"Adjusting MPEG video bit rate indication in MPEG Sequence Header, from "
                         << fix->stated << L" to " << fix->meant << L".");
    }
    return Verdict::Corrected;
}

void MPEGBitRateSequenceHeaderFixProcessor::notifyRefresh(std::size_t, EssenceTrackInfo_const_ptr track)
{
    describeOutput(modifyInputIfNecessary(qv_track_cast<PictureTrackInfo>(track)));
}

} // namespace Vantrel::Processors

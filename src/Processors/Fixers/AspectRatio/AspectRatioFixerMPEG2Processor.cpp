/*
 * Finds the sequence headers of an MPEG-2 frame by their start codes and compares the aspect code
 * in each with the one the track calls for. Check and fix are the same walk, checkOrFix, with
 * different actions: fixRequired passes one that does nothing, applyFix one that overwrites the
 * code. The subclass steers the walk. For long-GOP streams it ends at the first sequence header or
 * picture header; for D-10 it goes on through the frame, leaping ahead after a header whose bit
 * rate and frame rate are in the table.
 */
#include "Processors/Fixers/AspectRatio/AspectRatioFixerMPEG2Processor.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Processors/Fixers/MPEG2/HeaderFields.h"
#include "Processors/Fixers/StartCodes.h"

#include <algorithm>

namespace Vantrel::Processors {
namespace {

using namespace MPEG2Fields;

constexpr std::uint8_t aspectCode4To3 = 2;
constexpr std::uint8_t aspectCode16To9 = 3;

/// Two thirds of a D-10 frame, in which no further sequence header can lie.
struct Leap {
    std::uint32_t bitRate; ///< In units of 400 bit/s.
    std::size_t at25Hz;
    std::size_t at2997Hz;
};

// At 125,000 units the stream runs at 50 Mbit/s, which at 25 Hz makes frames of 250,000 bytes; two
// thirds of that is 166,666, so the search resumes well short of the next frame's header.
constexpr Leap leaps[] = {
    {74'000, 100'000, 83'404},
    {100'000, 133'332, 111'206},
    {125'000, 166'666, 139'008},
};

/// The high bits of the bit rate, which the extension after the sequence header holds.
std::uint32_t bitRateExtensionOf(std::span<const std::uint8_t> header)
{
    // 12 bytes of header and two matrices of 64 bytes each put the extension's start code at 140
    // at the latest.
    constexpr std::size_t latestStart = 140; // After both quantiser matrices.
    // Starts at 1 so as not to find the sequence header's own start code again.
    for (std::size_t at = findStartCode(header, 1); at <= latestStart && at + bitRateExtension.end() < header.size();
         at = findStartCode(header, at + 1)) {
        if (header[at + startCodePrefixSize] == ExtensionStartCode)
            return bitRateExtension.read(header.subspan(at)) << bitRateValue.bits;
    }
    return 0;
}

/// 0 unless the header is that of a D-10 stream.
std::size_t getBytesToSkipCountFromSeqHeader(std::span<const std::uint8_t> header)
{
    // The aspect check needs only 8 bytes of header, the bit rate 11, so a header that passed the
    // former can still be too short here.
    if (header.size() < bitRateValue.end())
        return 0;
    // The extension's bits lie above the 18 of the header's value, so a stream with any of them
    // set matches no entry and gets no leap.
    const auto leap = std::ranges::find(leaps, bitRateValue.read(header) | bitRateExtensionOf(header), &Leap::bitRate);
    if (leap == std::end(leaps))
        return 0;
    const std::uint32_t rate = frameRateCode.read(header);
    return rate == FrameRate25 ? leap->at25Hz : rate == FrameRate2997 ? leap->at2997Hz : 0;
}

} // namespace

template <class Action>
bool AspectRatioFixerMPEG2Processor::checkOrFix(std::span<const std::uint8_t> frame, Action onWrong) const
{
    bool anyWrong = false;
    for (std::size_t from = 0; from + aspectRatioInformation.end() <= frame.size();) {
        const std::size_t start = findStartCode(frame, from);
        if (start + startCodeSize >= frame.size())
            break;
        const std::uint8_t code = frame[start + startCodePrefixSize];
        if (code == PictureStartCode && skipWhenPictureHeaderIsFound())
            break;
        // Moves past this start code whatever it is, so that each round makes progress.
        from = start + startCodeSize;
        if (code != SequenceHeaderCode)
            continue;

        if (checkHeaderRequiresFixing(frame.subspan(start))) {
            onWrong(start);
            anyWrong = true;
        }
        const std::optional<std::size_t> distance = bytesToSkip(frame.subspan(start));
        if (!distance)
            break;
        // The distance counts from the header's start and may be 0; without the maximum, the
        // search would then find the same header for ever.
        from = std::max(from, start + *distance);
    }
    return anyWrong;
}

bool AspectRatioFixerMPEG2Processor::fixRequired(std::span<const std::uint8_t> frame)
{
    // Counted here and not in applyFix, which sees the same frame a second time. The count serves
    // the error log only.
    ++m_frameCount;
    return checkOrFix(frame, [](std::size_t) {});
}

bool AspectRatioFixerMPEG2Processor::applyFix(std::span<std::uint8_t> frame)
{
    // The walk reads the same bytes that the action writes, through a read-only view of them.
    return checkOrFix(
        frame, [&](std::size_t header) { aspectRatioInformation.write(frame.subspan(header), wantedAspectCode()); });
}

bool AspectRatioFixerMPEG2Processor::checkHeaderRequiresFixing(std::span<const std::uint8_t> header) const
{
    if (header.size() < aspectRatioInformation.end()) {
        VANTREL_LOG_ERROR(
            L"AspectRatioFixerProcessor: checkHeaderRequiresFixing - headerSIze is not coherent with a Sequence Header");
        VANTREL_LOG_ERROR(L"header size: " << header.size());
        VANTREL_LOG_ERROR(L"frame count: " << m_frameCount);
        KIV_THROW(InvalidFormat,
                  L"Received an incomplete Sequence Header. Header Size: '" << header.size() << L"' bytes.");
    }
    // The code is the high half of byte 7: 0x33 reads as 3, right for 16:9 but wrong for 4:3,
    // which wants 2. Any other code, such as 1 for square samples, counts as wrong too.
    return aspectRatioInformation.read(header) != wantedAspectCode();
}

std::uint8_t AspectRatioFixerMPEG2Processor::wantedAspectCode() const
{
    // The base class examines frames of 4:3 and 16:9 tracks only, so what is not widescreen is 4:3
    // here.
    return isWidescreen() ? aspectCode16To9 : aspectCode4To3;
}

AspectRatioFixerIMXProcessor::AspectRatioFixerIMXProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                           const UpstreamControls& controls, OperationMode mode,
                                                           const PictureTrackInfo_const_ptr& track)
    : AspectRatioFixerMPEG2Processor(session, name, controls, mode, track)
{
    // The base constructor has already refused a null track, so it can be dereferenced.
    KIV_ENFORCE(PictureTrackInfoHandler::isD10Compatible(*track), OperationNotAllowed,
                L"The AspectRatioFixerIMXProcessor only supports D-10 compatible video.");
}

AspectRatioFixerXDCAMProcessor::AspectRatioFixerXDCAMProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                               const UpstreamControls& controls, OperationMode mode,
                                                               const PictureTrackInfo_const_ptr& track)
    : AspectRatioFixerMPEG2Processor(session, name, controls, mode, track)
{
    // A stream of another kind may hold its sequence header after the picture's, where this one does not look.
    KIV_ENFORCE(PictureTrackInfoHandler::isXDCAM(*track) || PictureTrackInfoHandler::isXDCAMLike(*track),
                OperationNotAllowed, L"The AspectRatioFixerXDCAMProcessor only supports XDCAM compatible video.");
}

std::optional<std::size_t> AspectRatioFixerIMXProcessor::bytesToSkip(std::span<const std::uint8_t> header) const
{
    return getBytesToSkipCountFromSeqHeader(header);
}

} // namespace Vantrel::Processors

/*
 * Pulls one unit from each input track, weaves their frames into one buffer and pushes it as a
 * single unit. Each iteration either writes such a unit or, at the end of the first track or after
 * an abort, closes the sink and reports that it is finished. The first track sets the pace: its
 * frame count sizes the buffer and its end starts the check that the others have ended too.
 * Refreshes are collected per track, and iterations are refused until the set is complete.
 */
#include "Processors/Audio/PCMMultiplexerProcessor.h"

#include "DataIO/ElementUnitSink.h"
#include "DataIO/ElementUnitSource.h"
#include "Kiv/Assert.h"
#include "Processors/Audio/MultiplexedTrack.h"
#include "Processors/Audio/Samples/SampleLoops.h"
#include "Processors/Audio/SoundFormats.h"

namespace Vantrel::Processors {
namespace {

// Two absent values match. The first two checks leave either both present or both absent, so a
// mismatch in the third has two values to print.
void enforceSamePreCharge(std::size_t track, const std::optional<Rational64>& found,
                          const std::optional<Rational64>& expected)
{
    KIV_ENFORCE(expected || !found, OperationNotAllowed,
                L"Pre-charge for track[" << track << L"] is not null as previous tracks after refresh.");
    KIV_ENFORCE(found || !expected, OperationNotAllowed,
                L"Pre-charge for track[" << track << L"] is null unlike previous tracks after refresh.");
    KIV_ENFORCE(found == expected, OperationNotAllowed,
                L"Pre-charge for track[" << track << L"] is '" << *found << L"' and not '" << *expected
                                         << L"' as previous tracks after refresh.");
}

} // namespace

// The output takes m_targetTrackInfo during initialisation, so that member must stay declared
// before m_output.
PCMMultiplexerProcessor::PCMMultiplexerProcessor(const MediaSessionInternal& session, const std::wstring& name,
                                                 const std::vector<SoundTrackInfo_const_ptr>& inputs)
    : PullPushProcessor(session), VantrelObjectHelper(name), m_targetTrackInfo(describeMultiplexedTrack(inputs)),
      m_input(name + L"_MuxInput", this), m_output(name + L"_MuxOutput", m_targetTrackInfo), m_bytesRead(inputs.size())
{
    for (const SoundTrackInfo_const_ptr& input : inputs) {
        m_input.push_back(input);
        // Pushed in step with m_input, so one index serves for the track, its block align and its
        // byte count.
        m_inputBlockAligns.push_back(input->m_waveData->m_blockAlign);
    }
}

bool PCMMultiplexerProcessor::nextIteration()
{
    const DataIO::ElementUnitSource_ptr firstSource = m_input.inputTrackSource(0);
    const DataIO::ElementUnitSink_ptr sink = m_output.outputTrackSink(0);
    KIV_ENFORCE(firstSource != nullptr, InvalidState,
                L"PCMMultiplexerProcessor doesn't have first track inputTrackSource connected.");
    KIV_ENFORCE(sink != nullptr, InvalidState, L"PCMMultiplexerProcessor doesn't have outputTrackSink connected.");
    // Half-refreshed inputs could carry different pre-charges, which are compared only once all
    // the tracks have been refreshed.
    KIV_ENFORCE(m_refreshedTracks.empty(), InvalidState,
                L"PCMMultiplexerProcessor cannot run while only some of its tracks are refreshed.");

    std::optional<DataIO::Slice> samples;
    // An abort skips the reads and then takes the same path as a normal end: enforceAllInputsEnded
    // checks nothing and the sink is closed.
    if (!m_abortRequested && !firstSource->endOfStream())
        samples = interleaveNextUnits();
    if (!samples) {
        // Must run before the close, so that a surplus in another track raises an error instead of
        // ending the output as if it were complete.
        enforceAllInputsEnded();
        sink->close();
        return false;
    }

    if (!samples->empty()) {
        sink->write(DataIO::ElementUnit(std::move(*samples)));
        ++m_processedEditUnitsCount;
    }
    return true;
}

// Only sets a flag, which is atomic because the iteration may be running on another thread. An
// iteration that has already finished its reads still writes its unit; the next one closes the
// sink.
bool PCMMultiplexerProcessor::attemptToAbort()
{
    m_abortRequested = true;
    return true;
}

// With two mono 24-bit tracks the input block aligns are 3 and the output one is 6. Units of 6000
// bytes hold 2000 frames each, so the buffer takes 12000 bytes; track 0 is copied from offset 0
// and track 1 from offset 3, both in steps of 6. The output block align has to cover the sum of
// the input ones, or the tracks would overwrite each other.
std::optional<DataIO::Slice> PCMMultiplexerProcessor::interleaveNextUnits()
{
    const std::size_t outputBlockAlign = m_targetTrackInfo->m_waveData->m_blockAlign;
    DataIO::Slice interleaved;
    std::size_t firstTrackFrames = 0;
    std::size_t offsetInFrame = 0;

    for (std::size_t track = 0; track < m_inputBlockAligns.size(); ++track) {
        const std::optional<DataIO::Slice> samples = readSamples(track);
        // For any track after the first this happens only on an abort, and the partly filled
        // buffer is dropped.
        if (!samples)
            return std::nullopt;

        const std::size_t blockAlign = m_inputBlockAligns[track];
        const std::size_t frames = samples->size() / blockAlign;
        if (track == 0) {
            firstTrackFrames = frames;
            interleaved = SoundFormats::allocateSamples(frames * outputBlockAlign);
        }
        // The buffer was sized from track 0, so this check before the copy also keeps a longer
        // unit of a later track from running past its end.
        KIV_ENFORCE(frames == firstTrackFrames, IOError,
                    L"PCMMultiplexerProcessor received from two tracks edit units with mismatching number of samples: '"
                        << frames << L"' vs. '" << firstTrackFrames << L"'. At iteration '" << processedEditUnitsCount()
                        << L" on track '" << track << L"''. Bytes read per track: " << bytesReadPerTrack());
        if (frames > 0) {
            SampleLoops::copyStrided(samples->data(), blockAlign, interleaved.data() + offsetInFrame, outputBlockAlign,
                                     blockAlign, frames);
        }
        offsetInFrame += blockAlign;
    }
    return interleaved;
}

// An empty result means the end of the input on track 0 and an abort on any track. A later track
// that runs dry without an abort is an error, since track 0 has already delivered its unit for
// this iteration.
std::optional<DataIO::Slice> PCMMultiplexerProcessor::readSamples(std::size_t track)
{
    std::optional<DataIO::ElementUnit> unit = sourceOf(track)->read();
    if (!unit || unit->empty()) {
        // An abort also empties the queue on which this read was waiting.
        KIV_ENFORCE(track == 0 || m_abortRequested, IOError,
                    L"PCMMultiplexerProcessor received null/empty slice on track '."
                        << track << L"' at iteration '" << processedEditUnitsCount() << L".");
        return std::nullopt;
    }

    DataIO::requireNoPosTableOffset(*unit, L"PCMMultiplexerProcessor");
    // Makes the division into frames in interleaveNextUnits exact, so no trailing bytes are lost.
    KIV_ENFORCE(unit->size() % m_inputBlockAligns[track] == 0, IOError,
                L"PCMMultiplexerProcessor received slice of size "
                    << unit->size() << L" that is not aligned to the track BlockAlign " << m_inputBlockAligns[track]
                    << L".");
    // These totals serve only the error texts.
    m_bytesRead[track] += unit->size();
    return unit->extractContiguousBuffer();
}

// A source that does not yet report its end gets one more read, which must yield nothing and leave
// the source at its end.
void PCMMultiplexerProcessor::enforceAllInputsEnded()
{
    for (std::size_t track = 0; track < m_input.trackCount() && !m_abortRequested; ++track) {
        const DataIO::ElementUnitSource_ptr source = sourceOf(track);
        if (source->endOfStream())
            continue;
        const std::optional<DataIO::ElementUnit> unit = source->read();
        // The abort may arrive during the read, and what the read then returned says nothing about
        // the end of the track.
        if (m_abortRequested)
            return;
        KIV_ENFORCE(
            !unit || unit->empty(), InvalidState,
            L"Received more essence from one input source after other PCMMultiplexerProcessor input sources were finished.");
        KIV_ENFORCE(source->endOfStream(), InvalidState,
                    L"PCMMultiplexerProcessor has both finished and unfinished input sources.");
    }
}

DataIO::ElementUnitSource_ptr PCMMultiplexerProcessor::sourceOf(std::size_t track)
{
    DataIO::ElementUnitSource_ptr source = m_input.inputTrackSource(track);
    KIV_ENFORCE(source != nullptr, InvalidState,
                L"PCMMultiplexerProcessor doesn't have inputTrackSource connected at track "
                    << track << L". Bytes read per track: " << bytesReadPerTrack());
    return source;
}

// Gives text such as "channel[0] - '6000'; channel[1] - '6000'; ", where the number is the track
// index and not that of a channel within the track.
std::wstring PCMMultiplexerProcessor::bytesReadPerTrack() const
{
    std::wstring text;
    for (std::size_t track = 0; track < m_bytesRead.size(); ++track)
        text += KIV_TEXT(L"channel[" << track << L"] - '" << m_bytesRead[track] << L"'; ");
    return text;
}

EssenceTrackInfo_const_ptr PCMMultiplexerProcessor::preValidateRefresh(std::size_t trackIndex,
                                                                       EssenceTrackInfo_const_ptr oldTrackInfo,
                                                                       EssenceTrackInfo_const_ptr newTrackInfo)
{
    // A set, so a track refreshed twice before the others still counts once.
    m_refreshedTracks.insert(trackIndex);
    return PreChargeRefreshListener::preValidateRefresh(trackIndex, std::move(oldTrackInfo), std::move(newTrackInfo));
}

// Does nothing until preValidateRefresh has marked every track: with three inputs, a refresh of
// two of them leaves the target untouched. Only the pre-charge is then carried over; the other
// fields of the target keep what the constructor derived from the inputs.
void PCMMultiplexerProcessor::notifyRefresh(std::size_t, EssenceTrackInfo_const_ptr)
{
    if (m_refreshedTracks.size() < m_input.trackCount())
        return;
    m_refreshedTracks.clear();

    // Read from m_input and not from the argument, because the comparison needs the current
    // description of all tracks.
    const std::optional<Rational64> preCharge = m_input.trackInfo(0)->m_framePreCharge;
    for (std::size_t track = 1; track < m_input.trackCount(); ++track)
        enforceSamePreCharge(track, m_input.trackInfo(track)->m_framePreCharge, preCharge);
    m_targetTrackInfo->m_framePreCharge = preCharge;
}

} // namespace Vantrel::Processors

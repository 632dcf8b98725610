/*
 * Cuts the essence of one analyser into elements, one for each edit unit of the container. gather
 * fills m_element and keeps it until discard, which moves on to the next position. Coded sound is
 * collected frame by frame according to start times, and other essence is passed on unit by unit.
 */
#include "platform/MXF/Writing/TrackFeed.h"

#include "platform/MXF/Essence/Sound/AudioFrameAnalyzer.h"
#include "platform/MXF/Types/Enforce.h"

namespace MXF::SDK::GenericContainer {

using Templates::Rational32;
using Templates::Rational64;

TrackFeed::TrackFeed(EssenceAnalyzer_ptr analyzer, const Rational32& editRate, const Rational64& startOffset)
    : m_analyzer(std::move(analyzer)), m_editRate(editRate), m_startOffset(startOffset),
      m_isCodedSound(dynamic_cast<MPEG::AudioFrameAnalyzer*>(m_analyzer.get()) != nullptr), m_elementStart(startOffset)
{
    MXF_ENFORCE(editRate.numerator() > 0 && editRate.denominator() > 0, Exceptions::InvalidValue,
                "An essence container needs an edit rate.");

    // Pictures have a rate of their own; sound and data are cut to that of the container.
    const EssenceAnalyzerType type = m_analyzer->essenceAnalyzerType();
    if (type == EssenceAnalyzerType::Sound || type == EssenceAnalyzerType::Data)
        m_analyzer->editRate(editRate);
    MXF_ENFORCE(m_analyzer->preload(), Exceptions::InvalidFormat, "A track has no essence.");
    MXF_ENFORCE(m_analyzer->editRate() == editRate, Exceptions::EditRateMismatch,
                "The pictures do not run at the edit rate of their container.");
}

bool TrackFeed::gather()
{
    if (m_isInHand)
        return true;
    if (m_isCodedSound)
        return m_isInHand = gatherCodedFrames();

    const bool hasUnit = m_analyzer->nextEditUnit(m_element);
    // No unit means the end only if the analyser is done; otherwise gather is to be called again.
    // Past the end an empty element counts as in hand.
    m_isBeyondEnd = !hasUnit && m_analyzer->done();
    if (m_isBeyondEnd)
        m_element = {};
    return m_isInHand = hasUnit || m_isBeyondEnd;
}

bool TrackFeed::gatherCodedFrames()
{
    const auto nextFrameStart = [&] { return m_startOffset + m_analyzer->deliveredDuration(); };
    const Rational64 end = startOf(m_position + 1);

    // With frames of 1024 samples at 48 kHz and 25 edit units a second, the first unit takes the
    // frames at 0 and 21.3 ms, but not the one at 42.7 ms. Frames gathered before the source ran
    // short stay in the element, and the next call goes on from there.
    for (EditUnit frame; nextFrameStart() < end && m_analyzer->nextEditUnit(frame);) {
        while (!frame.chain.empty())
            m_element.chain.extend(frame.chain.pop_front());
    }
    const bool reachesEnd = nextFrameStart() >= end;
    // If the last frame of an earlier unit still sounds into this one, the essence has not ended
    // before it, even though no frame starts here.
    m_isBeyondEnd = !reachesEnd && m_element.chain.empty() && nextFrameStart() <= startOf(m_position);
    return reachesEnd || m_analyzer->done();
}

bool TrackFeed::isShort() const
{
    if (m_isBeyondEnd || m_isCodedSound)
        return m_isBeyondEnd;
    const Rational32 duration = m_element.duration;
    // Compares the duration with one edit unit, multiplied out in 64 bits to stay exact.
    return std::int64_t{duration.numerator()} * m_editRate.numerator() <
           std::int64_t{duration.denominator()} * m_editRate.denominator();
}

Rational32 TrackFeed::posTableEntry() const
{
    if (m_isBeyondEnd)
        return 0;
    return Rational32((m_isCodedSound ? m_elementStart - startOf(m_position) : m_startOffset) * m_editRate);
}

void TrackFeed::discard()
{
    // Coded frames are appended to the chain, so it must be empty before the next element.
    m_element.chain.clear();
    m_isInHand = false;
    ++m_position;
    if (m_isCodedSound)
        m_elementStart = m_startOffset + m_analyzer->deliveredDuration();
}

} // namespace MXF::SDK::GenericContainer

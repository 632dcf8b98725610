#pragma once

#include "platform/MXF/Essence/EssenceAnalyzer.h"

namespace MXF::SDK::GenericContainer {

/// Makes one track's elements of what its analyser delivers, one at a time. An element is one of the analyser's units,
/// except for coded sound: there it is the frames, if any, that start within the edit unit.
class TrackFeed {
public:
    /// `startOffset` is the time in seconds from the start of the first edit unit to that of the essence.
    TrackFeed(EssenceAnalyzer_ptr analyzer, const Templates::Rational32& editRate,
              const Templates::Rational64& startOffset);

    EssenceAnalyzer& analyzer() const { return *m_analyzer; }
    bool isCodedSound() const { return m_isCodedSound; }
    bool needsPosTable() const { return m_isCodedSound || m_startOffset != 0; }

    /// Reads the next element, unless it is in hand. False if the analyser's source has too little for now.
    bool gather();

    /// The rest is about the element in hand.
    EditUnit& element() { return m_element; }
    const EditUnit& element() const { return m_element; }
    /// Whether the essence ended before it.
    bool isBeyondEnd() const { return m_isBeyondEnd; }
    /// Whether the essence ended before it or inside it.
    bool isShort() const;
    /// From the start of the edit unit to that of the element, in edit units.
    Templates::Rational32 posTableEntry() const;
    /// Makes a short element whole with silence or empty data, where the essence has such a thing.
    void fillUp() { m_analyzer->fillUp(m_element, m_position); }
    void discard();

private:
    bool gatherCodedFrames();
    Templates::Rational64 startOf(std::int64_t position) const { return Templates::Rational64(position) / m_editRate; }

    EssenceAnalyzer_ptr m_analyzer;
    Templates::Rational32 m_editRate;
    Templates::Rational64 m_startOffset;
    bool m_isCodedSound;

    std::int64_t m_position = 0;
    EditUnit m_element;
    bool m_isInHand = false;
    bool m_isBeyondEnd = false;
    Templates::Rational64 m_elementStart; ///< Of coded sound, in seconds.
};

} // namespace MXF::SDK::GenericContainer

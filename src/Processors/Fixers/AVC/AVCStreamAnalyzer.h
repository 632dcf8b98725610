#pragma once

#include "Utilities/Media/AVCEditUnit.h"

#include <optional>

namespace Vantrel::Processors {

using Utilities::EssenceUtilities::AVC::AVCEditUnitInfo;

/// Analyses the edit units of one H.264 stream, and keeps the parameter sets that it has met.
class AVCStreamAnalyzer {
public:
    /// With neither option, only the bytes ahead of a unit's first slice are read.
    AVCStreamAnalyzer(bool countSlices, bool readIdrPicIds) : m_countSlices(countSlices), m_readIdrPicIds(readIdrPicIds)
    {
    }

    static constexpr const wchar_t* uninterpretedPayload = L"Received AVC payload that could not be interpreted "
                                                           L"correctly.";

    /// Throws `InvalidFormat`, with that message, for a unit with neither a parameter set nor a slice.
    AVCEditUnitInfo analyze(const MXF::SDK::DataIO::Slice& editUnit, const wchar_t* failure = uninterpretedPayload);
    /// Empty for a unit with neither a parameter set nor a slice.
    std::optional<AVCEditUnitInfo> tryAnalyze(const MXF::SDK::DataIO::Slice& editUnit);

    /// The one of the lowest ID. A unit with one must have been analysed.
    const MXF::SDK::Essence::MPEG::AVC::SequenceParameterSet& sequenceSet() const { return *m_spsMap.begin()->second; }

private:
    const bool m_countSlices;
    const bool m_readIdrPicIds;
    MXF::SDK::Essence::MPEG::AVC::SequenceParameterSetMap m_spsMap;
    MXF::SDK::Essence::MPEG::AVC::PictureParameterSetMap m_ppsMap;
    Utilities::EssenceUtilities::AVC::LastParsedSets m_lastParsed;
};

} // namespace Vantrel::Processors

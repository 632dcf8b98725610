#pragma once

#include "Core/Rates.h"
#include "Ozm/IMediaFileSliceReader.h"
#include "platform/Components/UzoPtr.h"
#include "platform/MXF/DataIO/DataSource.h"

#include <Vantrel/Plugins/VoskStream.h>

#include <map>

namespace Vantrel::Ozm {

/// Reads the coded units of the tracks of one package straight from their media file, at the byte ranges that each
/// track's stream mapper gives: one unit a call, or, where allowed, a run of single-sample units up to one edit unit.
/// Configure each track before its first read; an operation on an unknown track makes its entry with the defaults.
class OzmSampleMapperSliceReader final : public IMediaFileSliceReader {
public:
    /// Reading without a limit.
    static constexpr std::uint64_t unboundedDuration = UINT64_MAX;

    void setStreamSource(MXF::SDK::DataIO::RandomAccessDataSource_ptr source);
    void setTrackMapper(std::uint64_t track, UzoPtr<IVoskStreamMapper> mapper);
    void setGroupDataWhenPossible(std::uint64_t track, bool group);
    void setSamplesPerEditUnit(std::uint64_t track, const Rational32& samplesPerEditUnit);
    /// Finds the unit from which sample `samplePosition` is read. Throws `InvalidState` or `InvalidStructure` when the
    /// mapper cannot tell.
    void setTrackPosition(std::uint64_t track, std::uint64_t samplePosition);
    void setTrackDuration(std::uint64_t track, std::uint64_t samples);

    /// `NotEnoughData` when the unit cannot be found or read.
    MXF::SDK::DataIO::Slice readNextSlice(std::uint64_t track) override;
    /// `InvalidState` when a mapper that does not know its unit count has not even a first unit.
    bool isReadingFinished(std::uint64_t track) override;

private:
    struct TrackEntry {
        UzoPtr<IVoskStreamMapper> mapper;
        bool groupingAllowed = false;
        std::uint64_t unitCount = 0;
        Rational32 samplesPerEditUnit{0, 1};
        std::uint64_t duration = unboundedDuration;
        std::uint64_t nextUnit = 0;
        std::uint64_t samplesRead = 0;
    };

    MXF::SDK::DataIO::RandomAccessDataSource_ptr m_source;
    std::map<std::uint64_t, TrackEntry> m_tracks;
};

} // namespace Vantrel::Ozm

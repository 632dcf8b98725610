#pragma once

#include "platform/AAF/Descriptors/MediaInfo.h"
#include "platform/AAF/Media/EssenceLayout.h"
#include "platform/MXF/DataIO/BufferSliceSource.h"
#include "platform/MXF/Essence/EssenceAnalyzer.h"

#include <deque>

namespace Moravel14::Zuvo::Generic {

/// Checks the edit units of one track, and learns from them the descriptor, the layout and the index entries.
/// The units stay as they are cut. MPEG-2 and AVC show what they are only a few units later. Bad essence throws
/// `InvalidEssence`, after which the parser takes no more.
class EssenceParser {
public:
    struct Settings {
        Rational32 editRate;
        bool validates = true;
        bool completesAVCIntraFrames = true;
        bool clipWrapsPictures = true;
        /// A file that nobody reads before it is finished can have an index that follows a clip of any pictures.
        bool clipWrapsVariablePictures = true;
    };

    /// The parts of an index entry that the essence decides.
    struct Entry {
        std::int8_t temporalOffset = 0;
        std::int8_t keyFrameOffset = 0;
        std::uint8_t flags = MXF::SDK::GenericContainer::EditUnitFlags::randomAccess;
    };

    /// Throws `OperationNotAllowed` for essence of a family that cannot be written.
    EssenceParser(std::shared_ptr<Descriptors::FileDescriptor> provided, const Settings& settings);

    /// Gives the unit as it is to be stored.
    MXF::SDK::DataIO::Chain parse(MXF::SDK::DataIO::Slice unit);
    void end();

    /// Until this is true, the descriptor is the one provided, and the layout a guess.
    bool isDescribed() const { return m_isDescribed; }
    const EssenceLayout& layout() const { return m_layout; }

    /// Brought up to date with the essence so far.
    const std::shared_ptr<Descriptors::FileDescriptor>& descriptor();

    /// Those that have become known, in the order of the units, for the caller to take.
    std::deque<Entry>& entries() { return m_entries; }

private:
    using Family = Descriptors::MediaInfoComputeVisitor::Family;

    MXF::SDK::DataIO::Chain completed(MXF::SDK::DataIO::Slice unit);
    void checkSize(MXF::SDK::DataIO::Chain& unit) const;
    void analyze();
    void describe();

    std::shared_ptr<Descriptors::FileDescriptor> m_descriptor;
    const Settings m_settings;
    const Family m_family;
    const bool m_isRP2027;
    const std::shared_ptr<MXF::SDK::DataIO::BufferSliceSource> m_source;
    const MXF::SDK::GenericContainer::EssenceAnalyzer_ptr m_analyzer; ///< Null where the units need no parsing.

    EssenceLayout m_layout;
    bool m_isDescribed = false;
    bool m_hasFailed = false;
    std::int64_t m_unitsGiven = 0;
    std::int64_t m_unitsFound = 0;
    std::uint64_t m_firstUnitSize = 0;
    bool m_sizesDiffer = false;
    MXF::SDK::DataIO::Slice m_parameterSets;
    std::deque<Entry> m_entries;
};

} // namespace Moravel14::Zuvo::Generic

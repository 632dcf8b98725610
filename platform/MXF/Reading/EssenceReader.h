#pragma once

#include "platform/MXF/Reading/ContentStorageReader.h"
#include "platform/MXF/Reading/ElementCursor.h"

namespace MXF::SDK::Metadata::Structural {
class MaterialPackage;
class Preface;
class TimelineTrack;
} // namespace MXF::SDK::Metadata::Structural

namespace MXF::SDK::MXFIO {

/// Reads the essence of all tracks of a material package, each of which is one source clip, element by element in the
/// order of time. Positions are seconds on the material package's timeline.
///
/// After a seek, reading starts with the picture at which decoding has to start, and with the sound and data of the
/// same edit units. For the first element of each track, `temporalReference - offset` is the number of edit units that
/// precede the position. In an open GOP this counts the leading pictures that cannot be decoded.
class EssenceReader {
public:
    struct ElementEditUnit {
        std::uint32_t trackID = 0; ///< In the material package.

        /// Without `data` at the end of the essence.
        ElementReader::EditUnit editUnit;

        /// In edit units, from the position last sought to where this element is presented; negative in the pre-charge.
        std::int64_t offset = 0;

        /// The place of a picture in the display order of its GOP; 0 for all else.
        std::uint16_t temporalReference = 0;

        /// Whether this is the first element of its edit unit.
        bool isLeading = false;

        /// Whether its edit unit is needed to display the positions before the end of reading (see `endReadingAt`), or
        /// without one those before the edit unit itself, so that reading must not stop here.
        bool isRollOut = false;

        /// From the start of the edit unit to that of the element, in seconds, if the index has a PosTable.
        Templates::Rational64 posTableOffset;

        /// On the first element after damaged bytes that reading passed over by the index, in container edit units.
        std::optional<ElementCursor::Damage> damageBefore;
    };

    /// Reads nothing. The file's reader must outlive it. Tracks whose essence is not in the file are left out, and of
    /// several that play one source track all but the first.
    EssenceReader(Reader2& reader, const Metadata::Structural::Preface& preface,
                  const Metadata::Structural::MaterialPackage& package, ContentStorageProfile_ptr profile = nullptr);
    ~EssenceReader();

    void setContentStorageProfile(const ContentStorageProfile_ptr& profile);
    void registerPosTableFixingDecisionListener(PosTableFixingDecisionListener* listener);

    /// By default reading ends with the material package. With true it goes on through all that is stored after it,
    /// and the caller decides where to stop, by `position` and `isRollOut`.
    void readRollout(bool read) { m_readsRollOut = read; }
    /// Where the caller stops reading: after it, only the edit units that the positions before it need are roll-out.
    /// An edit unit after the end may be needed for a position of its own that lies after the end too.
    void endReadingAt(const Templates::Rational64& end) { m_endOfReading = end; }

    /// The rate at which clip-wrapped sound is cut; at first that of the first picture track, or else the first track.
    void changeMasterEditRate(const Templates::Rational32& editRate);

    /// See `ContentStorageReader::settleSampleSize`; the track is one of the material package. Before any reading.
    bool settleSampleSize(std::uint32_t trackID, std::uint32_t bytes);

    /// False, without moving, if the position is not there, or not yet.
    bool seek(const Templates::Rational64& position);
    /// Where the data ended before the position that the last seek failed to reach; empty if it did not.
    const std::wstring& seekShortfall() const { return m_seekShortfall; }

    /// The position last sought until reading has passed it; from then on that of the edit unit last read, by its place
    /// in stored order.
    Templates::Rational64 position() const { return m_position; }

    /// Up to where the index reaches now; 0 without an index.
    Templates::Rational64 indexableDuration();
    /// Whether the index, or else the pictures' own headers, tell where decoding has to start for any position on every
    /// track of pictures that may be long GOPs; without, decoding would start at the first picture of the file.
    bool findsDecodingStarts();
    /// Whether the file holds, whole, the first element of every track at the position and what decoding needs before
    /// it, as `seek` would find them; the index need not reach there. Does not move.
    bool holdsEssenceAt(const Templates::Rational64& position);
    /// Where a footer stands before the offset that its pack states: up to where an index that counts no edit units
    /// places them before that offset, and how many bytes short of it the footer stands.
    struct StatedEnd {
        Templates::Rational64 duration;
        std::uint64_t missingBytes;
    };
    std::optional<StatedEnd> endThatTheFooterStates();

    /// Catches up with a file that has grown by much, as the profile allows.
    void refreshSource();

    /// Needs no index. Throws `NotEnoughData` where the data ends before the footer and `KeyNotFound` where there is no
    /// packet and the index places no edit unit after it; either leaves the reader where it is, so that it can go on
    /// when the file has grown.
    ElementEditUnit nextElementEditUnit();

private:
    struct Track;
    struct Stream;

    void addTrack(const Metadata::Structural::Preface& preface, const Metadata::Structural::TimelineTrack& material);
    void createStreams();
    Stream* earliestStream();

    Reader2& m_reader;
    std::map<std::uint32_t, ContentStorageReader> m_containers; ///< By BodySID.
    std::vector<Track> m_tracks;                                ///< The first picture track goes first.
    std::vector<Stream> m_streams;
    Templates::Rational32 m_masterEditRate;
    Templates::Rational64 m_duration;
    Templates::Rational64 m_soughtPosition;
    Templates::Rational64 m_position;
    bool m_isPositioned = false;
    std::wstring m_seekShortfall;
    bool m_readsRollOut = false;
    std::optional<Templates::Rational64> m_endOfReading;
};

} // namespace MXF::SDK::MXFIO

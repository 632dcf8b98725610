#pragma once

#include "platform/MXF/Reading/ElementCursor.h"
#include "platform/MXF/Reading/Reader2.h"

namespace MXF::SDK::MXFIO {

/// Cuts the one packet of a clip-wrapped track into edit units: PCM by counting samples, anything else by the index.
/// Pictures whose edit units all have one size are cut without the index too, as an atom's whose index was lost with
/// its footer. Any other clip without an index cannot be cut, and is given out whole.
class ClipCursor final : public ElementCursor {
public:
    ClipCursor(ContentStorageReader& container, const ContainerTrack& track, const Templates::Rational64& start,
               const Templates::Rational32& editRate);

    Kind kind() const override { return Kind::Clip; }
    Templates::Rational32 unitRate() const override { return m_unitRate; }
    bool seek(std::int64_t unit) override;
    bool canSeek(std::int64_t unit) override;
    std::optional<Element> next() override;

    /// The units that can be read now.
    std::int64_t availableDuration();

private:
    struct Extent {
        std::uint64_t available; ///< The bytes of the value that are there.
        bool isComplete;
    };

    Extent extent();
    std::optional<Element> elementAt(std::int64_t unit);
    std::optional<Element> wholeClip(std::int64_t unit) const;
    bool endsTheUnitBefore(std::int64_t unit, std::uint64_t available) const;
    std::optional<std::uint64_t> byteOffsetOf(std::int64_t unit) const;
    std::optional<std::uint64_t> unitSizeWithoutIndex() const;

    ContentStorageReader& m_container;
    const ContainerTrack& m_track;
    Templates::Rational32 m_unitRate;
    std::int64_t m_samplePhase = 0; ///< By how many samples the cuts are moved, so that one falls on the start.
    std::optional<KLV::Packet> m_clip;
    bool m_isLengthFinal = false;
    std::int64_t m_unit = 0;
};

/// Whether the element is a clip whose writer has yet to fill in its length, and has put 0 there meanwhile.
bool isClipBeingWritten(Reader2& reader, const Partition& partition, const KLV::Packet& element);

} // namespace MXF::SDK::MXFIO

#pragma once

#include "platform/MXF/DataIO/SliceReader.h"
#include "platform/MXF/Essence/EditUnit.h"
#include "platform/MXF/Types/SharedPtr.h"
#include "platform/MXF/Types/UniversalLabel.h"

#include <cstdint>
#include <optional>

namespace MXF::SDK::Metadata {
class PartitionMetadata;
namespace Structural {
class FileDescriptor;
class SourcePackage;
} // namespace Structural
} // namespace MXF::SDK::Metadata

namespace MXF::SDK::GenericContainer {

enum class EssenceAnalyzerType { System = 0, Compound = 1, Picture = 2, Sound = 3, Data = 4 };

/// The values of byte 15 that most container labels share.
enum class Wrapping : std::uint8_t { Frame = 1, Clip = 2 };

/// Byte 13 of an element's key (ST 379-1, ST 326).
enum class ItemType : std::uint8_t {
    CPPicture = 0x05,
    CPSound = 0x06,
    Picture = 0x15,
    Sound = 0x16,
    Data = 0x17,
    Compound = 0x18,
};

/// How essence is mapped into the generic container.
struct Mapping {
    Types::UniversalLabel container;
    ItemType itemType = ItemType::Picture;
    std::uint8_t elementType = 0;
};

/// Parses one track's essence: cuts the byte stream into edit units, without copying, and describes it.
///
/// Life cycle: settings; `preload`, which reads the start of the stream; `setMetadata`, if a descriptor is wanted;
/// `nextEditUnit` until `done`, with `updateDescriptor` before each time the metadata is written. The later steps
/// preload if that has not been done. One thread drives an analyser, and it blocks when the source does.
/// Essence of another kind, or damaged essence, throws `InvalidFormat`.
class EssenceAnalyzer {
public:
    virtual ~EssenceAnalyzer();
    EssenceAnalyzer(const EssenceAnalyzer&) = delete;
    EssenceAnalyzer& operator=(const EssenceAnalyzer&) = delete;

    virtual EssenceAnalyzerType essenceAnalyzerType() const = 0;

    /// The rate set or, if that is 0/1, the stream's own. For pictures, `preload` throws `EditRateMismatch` if the
    /// two differ. PCM is cut to the rate, which can be set until the descriptor is made or a unit is read.
    Templates::Rational32 editRate() const { return m_editRate != 0 ? m_editRate : streamEditRate(); }
    void editRate(const Templates::Rational32& rate) { m_editRate = rate; }

    /// Off, the analyser lets pass what breaks the rules of the format but can still be cut into units.
    void validate(bool enabled) { m_validate = enabled; }

    /// The size that no unit exceeds, or 0 if none is known: the one set, or else the format's own. A larger unit
    /// throws `InvalidLength`.
    virtual std::uint32_t boundedEditUnitSize() const;
    void boundedEditUnitSize(std::uint32_t size) { m_boundedSize = size; }

    /// Names the coding where the bitstream cannot: a ProRes profile, AAC with spectral band replication.
    void essenceCoding(const Types::UniversalLabel& label) { m_essenceCoding = label; }

    /// In seconds, the pre-charge included. The analyser calls it too, with the true duration, when the stream ends.
    virtual void setDuration(const Templates::Rational32& seconds) { m_duration = seconds; }

    /// What is stored ahead of the first unit to be played; it becomes the origin of the track.
    virtual void setPreChargeDuration(const Templates::Rational32& seconds) { m_preCharge = seconds; }
    std::optional<Templates::Rational32> duration() const { return m_duration; }
    Templates::Rational32 preChargeDuration() const { return m_preCharge; }

    /// False if the stream is empty. Calling it again is harmless.
    bool preload();

    /// Known once preloaded.
    virtual Mapping mapping() const = 0;
    Types::UniversalLabel universalLabel() const { return mapping().container; }

    /// The key of the `number`th of `count` elements in this essence's item; its last four bytes are the track number.
    Types::UniversalLabel elementKey(std::uint8_t count, std::uint8_t number) const;

    /// Whether every unit takes up `boundedEditUnitSize` bytes, if need be with the help of fill.
    virtual bool isCBE() const { return boundedEditUnitSize() != 0; }
    /// Whether the bound is the format's own frame size, up to which a smaller unit may be stuffed with zeros.
    virtual bool unitsFillTheirBound() const { return isCBE() && boundedEditUnitSize() == streamEditUnitSize(); }
    /// Completes a unit inside or before which the stream ended with silence or empty data, if the format has that.
    virtual void fillUp(EditUnit& /*unit*/, std::uint64_t /*position*/) const {}

    /// Whether units are predicted from others, so that the index needs their entries.
    virtual bool containsTemporalDependencies() const { return false; }

    /// The bitstream's timecode for the unit that comes next; undefined if it has none.
    virtual Utils::TimeCode currentTimeCode() const { return {}; }

    /// Makes the track's descriptor, which becomes the package's or joins its multiple descriptor. The package may be
    /// null; the metadata must outlive the calls of `updateDescriptor`. Null for an analyser that describes nothing.
    virtual Metadata::Structural::FileDescriptor* setMetadata(Metadata::PartitionMetadata& metadata,
                                                              Metadata::Structural::SourcePackage* package,
                                                              std::uint32_t trackNumber, std::uint32_t trackID);

    /// Brings the descriptor and the track's origin up to date with the essence read so far, then calls
    /// `customizeDescriptor`. Only the duration and the statistics are written anew.
    void updateDescriptor();

    /// For subclasses that correct what the bitstream says. It is given the track's own descriptor, again and again.
    virtual void customizeDescriptor(Metadata::Structural::FileDescriptor&) {}

    /// False if there is no unit: because the analyser is `done`, or because its source has no more for now.
    bool nextEditUnit(EditUnit& unit);

    bool done() const { return m_finalized || exhausted(); }

    /// Ends the analysis with the units delivered so far. It happens by itself at the end of the stream.
    void finalize();

    /// The sum of the durations of the units delivered.
    Templates::Rational64 deliveredDuration() const;

    /// How far into its stream the analyser has read: after `InvalidFormat`, the place that the message names.
    std::uint64_t streamOffset() const { return m_reader.absoluteOffset(); }

protected:
    /// The source may be null for an analyser that makes its own units.
    explicit EssenceAnalyzer(DataIO::SliceSource_ptr source);

    /// Learns the format, losing nothing of the first unit. It is called until it has given true.
    virtual bool analyzeStart() = 0;

    /// The unit comes as a key frame of one edit unit's duration.
    virtual bool readUnit(EditUnit& unit) = 0;

    virtual bool exhausted() const { return m_reader.endOfStream(); }

    /// Without the properties that all file descriptors have.
    virtual Metadata::Structural::FileDescriptor* createDescriptor(Metadata::PartitionMetadata& metadata) = 0;
    virtual void describeStatistics(Metadata::Structural::FileDescriptor&) {}

    /// 0 where the format has none.
    virtual Templates::Rational32 streamEditRate() const { return {}; }
    virtual std::uint32_t streamEditUnitSize() const { return 0; }

    /// Whether so many bytes are at hand; throws `InvalidFormat` if the stream ends before.
    bool hasRestOfUnit(std::uint64_t size);

    bool validates() const { return m_validate; }
    Types::UniversalLabel codingOr(const Types::UniversalLabel& found) const { return m_essenceCoding.value_or(found); }

    DataIO::SliceReader m_reader;

private:
    std::int64_t inEditUnits(const Templates::Rational64& seconds) const;
    void addDelivered(const Templates::Rational32& duration);

    Templates::Rational32 m_editRate;
    std::uint32_t m_boundedSize = 0;
    std::optional<Types::UniversalLabel> m_essenceCoding;
    std::optional<Templates::Rational32> m_duration;
    Templates::Rational32 m_preCharge;
    // What has been delivered: the sum before the last run of units of one duration, and that run. Nearly every
    // unit lasts as long as the one before, and a sum of fractions costs divisions of 128 bits.
    Templates::Rational64 m_deliveredBeforeRun;
    Templates::Rational32 m_runDuration;
    std::int64_t m_runLength = 0;
    Templates::Rational32 m_unitRate;     ///< The edit rate that `m_unitDuration` is for.
    Templates::Rational32 m_unitDuration; ///< One edit unit of that rate.
    bool m_validate = true;
    bool m_preloaded = false;
    bool m_finalized = false;

    Metadata::Structural::SourcePackage* m_package = nullptr;
    Metadata::Structural::FileDescriptor* m_descriptor = nullptr;
    std::uint32_t m_trackID = 0;
};

using EssenceAnalyzer_ptr = Templates::SharedPtr<EssenceAnalyzer>;

/// A label of the generic container (ST 379-1) from its registry version and last three bytes.
constexpr Types::UniversalLabel containerLabel(std::uint8_t version, std::uint8_t kind, std::uint8_t byte15,
                                               std::uint8_t byte16 = 0)
{
    return {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, version, 0x0D, 0x01, 0x03, 0x01, 0x02, kind, byte15, byte16};
}

} // namespace MXF::SDK::GenericContainer

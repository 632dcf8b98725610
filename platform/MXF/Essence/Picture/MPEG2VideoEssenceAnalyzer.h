#pragma once

#include "platform/MXF/Essence/Picture/MPEG2VideoHeaders.h"
#include "platform/MXF/Essence/Picture/StartCodeAnalyzer.h"

#include <cstdint>
#include <optional>

namespace MXF::SDK::GenericContainer::MPEG::MPEG2Video {

/// An MPEG-2 video elementary stream as ST 381-2 wraps it or, for D-10, ST 386. It writes an `MPEG2VideoDescriptor`.
class MPEG2VideoEssenceAnalyzer : public StartCodeAnalyzer {
public:
    /// `d10` admits intra-coded pictures only and chooses the D-10 mapping, with its constant frame size, if the
    /// stream has the profile and level of ST 356.
    explicit MPEG2VideoEssenceAnalyzer(DataIO::SliceSource_ptr source, bool d10 = false, std::uint8_t streamID = 0xE0);

    /// Makes a sequence end code throw `InvalidFormat`, since RDD 9 forbids it.
    void forceNoSequenceEndCode(bool force) { m_forbidSequenceEnd = force; }

    /// In bits a second, as the first sequence header states it.
    std::uint64_t bitrate() const { return m_firstSequence.bitRate; }

    Mapping mapping() const override;
    bool containsTemporalDependencies() const override { return !m_d10; }

protected:
    bool startsFrame(SegmentStart start) const override;
    bool holdsPicture() const override { return m_frame.hasSlices; }
    bool endsSequence(std::uint8_t code) const override { return code == SequenceEndCode; }
    void parseSegment(std::uint8_t code, const DataIO::Chain& segment) override;
    const DataIO::SyncWordFinder::Codes* codesWithin(std::uint8_t code) const override;
    std::optional<PictureSequence::Picture> finishFrame(EditUnit& unit) override;

    Metadata::Structural::FileDescriptor* createDescriptor(Metadata::PartitionMetadata& metadata) override;
    void describeStatistics(Metadata::Structural::FileDescriptor& descriptor) override;
    std::uint32_t streamEditUnitSize() const override;

private:
    /// What the segments of the frame in hand have said.
    struct FrameState {
        bool hasSequenceHeader = false;
        std::optional<GroupHeader> group;
        PictureHeader firstPicture;
        int pictures = 0;
        bool hasSlices = false;
    };

    void parseExtension(DataIO::BitReader& reader);
    void parsePicture(DataIO::BitReader& reader);
    PictureFormat currentFormat() const;
    Types::UniversalLabel codingLabel(bool intraOnly) const;
    bool isD10Mapped() const;
    Utils::TimeCode advanceTimeCode(const std::optional<GroupHeader>& group);

    const bool m_d10;
    const std::uint8_t m_streamID;
    bool m_forbidSequenceEnd = false;

    std::optional<Sequence> m_sequence;
    Sequence m_firstSequence;
    FrameState m_frame;
    std::optional<std::uint8_t> m_activeFormat;
    Utils::TimeCode m_timeCode;
    std::int64_t m_anchors = 0;
    bool m_sequenceEnded = false;
    bool m_singleSequence = true;
    bool m_hasProgressiveFrames = false;
    bool m_hasInterlacedFrames = false;
};

} // namespace MXF::SDK::GenericContainer::MPEG::MPEG2Video

#pragma once

#include "platform/MXF/DataIO/SyncWordFinder.h"
#include "platform/MXF/Essence/Picture/PictureAnalyzer.h"
#include "platform/MXF/Essence/Picture/PictureSequence.h"

#include <cstdint>
#include <optional>
#include <span>

namespace MXF::SDK::Metadata::Structural {
class MPEG2VideoDescriptor;
}

namespace MXF::SDK::GenericContainer::MPEG {

/// The analyser of a stream of segments that each begin with 00 00 01. A frame ends only where the next begins, so
/// it reads one frame ahead, and further by as many as are reordered. Stuffing stays with the frame before it.
///
/// Where the stream is made of units, such as a track's edit units, each unit begins a frame, after zeros at most,
/// which stay with it. A unit that does not, as where its first start code is damaged, and one that holds no picture
/// throw `InvalidFormat`, naming the unit: either would otherwise be read as part of the frame before it. So does a
/// unit that holds two frames, which would otherwise be cut in two, and one of no bytes, which would be lost.
class StartCodeAnalyzer : public PictureAnalyzer {
public:
    /// How many bytes that belong to no segment may come before the first; they are dropped. None by default.
    void maximumToSkip(std::uint64_t bytes) { m_maximumToSkip = bytes; }
    /// How many such bytes have been dropped; zeros are not counted, as they stay with the first frame.
    std::uint64_t droppedLeadingBytes() const { return m_droppedLeadingBytes; }

    Utils::TimeCode currentTimeCode() const override;

protected:
    static constexpr std::uint64_t prefixSize = 3;

    /// The prefix, the code and the byte after it, which is 0 at the end of the stream.
    using SegmentStart = std::span<const std::uint8_t, prefixSize + 2>;

    using PictureAnalyzer::PictureAnalyzer;

    /// Whether the frame in hand is complete and this segment opens the next.
    virtual bool startsFrame(SegmentStart start) const = 0;

    /// Whether the segments of the frame in hand have held a picture.
    virtual bool holdsPicture() const = 0;

    /// Given each whole segment, its prefix included.
    virtual void parseSegment(std::uint8_t code, const DataIO::Chain& segment) = 0;

    /// The codes of the start codes that a segment of `code` runs on through, which then open no segment of their
    /// own; none by default. Only where parsing them all as one segment tells as much as parsing each, and none of
    /// them starts a frame.
    virtual const DataIO::SyncWordFinder::Codes* codesWithin(std::uint8_t /*code*/) const { return nullptr; }

    /// Describes the frame whose segments have been parsed and readies the parser for the next. Nothing if they held
    /// no picture.
    virtual std::optional<PictureSequence::Picture> finishFrame(EditUnit& unit) = 0;

    /// Whether a segment of `code` ends the sequence of pictures before it.
    virtual bool endsSequence(std::uint8_t /*code*/) const { return false; }

    /// Whether a zero in front of a frame's first prefix is part of that frame.
    virtual bool hasFourByteStartCodes() const { return false; }

    const PictureSequence::Statistics& statistics() const { return m_sequence.statistics(); }
    void describeGroups(Metadata::Structural::MPEG2VideoDescriptor& descriptor) const;

    bool analyzeStart() override;
    bool readUnit(EditUnit& unit) override;
    bool exhausted() const override { return m_ended && m_sequence.empty(); }

private:
    bool readFrame();
    void closeSegment();
    void dropLeadingBytes();
    void requireUnitsOpenFrames(std::optional<bool> opensFrame, std::optional<std::uint8_t> code = std::nullopt);
    [[noreturn]] void rejectTwoFramesIn(std::uint64_t unitNumber);
    void closeFrame();
    void closeStream();

    PictureSequence m_sequence;
    DataIO::Chain m_frame;
    DataIO::Chain m_segment;
    std::optional<std::uint8_t> m_segmentCode; ///< None for the bytes in front of a frame's first segment.
    std::uint64_t m_maximumToSkip = 0;
    std::uint64_t m_droppedLeadingBytes = 0;
    std::uint64_t m_unitsCheckedUpTo = 0;
    /// Of the zeros at the end of the frame in hand, how many begin the next unit; none if no unit begins there.
    std::optional<std::uint64_t> m_zerosOfNextUnit;
    /// The number of the last unit seen to begin, after the first, which begins with the stream.
    std::optional<std::uint64_t> m_lastUnit;
    bool m_frameOpenedWithinUnit = false; ///< Since the last unit began.
    /// The unit that begins with the end code of the sequence before it, until the start code after that code.
    std::optional<std::uint64_t> m_unitBehindSequenceEnd;
    Utils::TimeCode m_nextTimeCode;
    bool m_ended = false;
};

} // namespace MXF::SDK::GenericContainer::MPEG

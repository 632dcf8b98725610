#pragma once

#include "platform/MXF/Essence/AVC/AVCFormat.h"
#include "platform/MXF/Essence/AVC/PictureOrderCounter.h"
#include "platform/MXF/Essence/Picture/StartCodeAnalyzer.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace MXF::SDK::GenericContainer::MPEG::AVC {

namespace Syntax = Essence::MPEG::AVC;

/// An H.264 byte stream as ST 381-3 wraps it: one frame, or one pair of fields, in each edit unit.
class AVCEssenceAnalyzer : public StartCodeAnalyzer {
public:
    /// `cdciDescriptor` chooses a CDCI descriptor whose first sub-descriptor is an `AVCSubDescriptor`; false gives the
    /// `MPEG2VideoDescriptor` that older decoders of RP 2027 expect.
    explicit AVCEssenceAnalyzer(DataIO::SliceSource_ptr source, std::uint8_t streamID = 0xE0,
                                bool cdciDescriptor = true);

    /// `constrained` labels a stream of class 50 or 100 as such; `constantSize` also bounds its units to that class's
    /// frame size.
    void rp2027_2007_Constraints(bool constrained, bool constantSize);

    /// Makes an I frame that lacks its own parameter sets count as no key frame.
    void checkForParameterSetsPresenceAtIFrames(bool check) { m_keyFramesNeedSets = check; }

    Mapping mapping() const override;
    bool containsTemporalDependencies() const override { return !m_firstSet || !isIntraProfile(*m_firstSet); }

protected:
    bool startsFrame(SegmentStart start) const override;
    bool holdsPicture() const override { return m_frame.firstSlice.has_value(); }
    bool endsSequence(std::uint8_t code) const override;
    void parseSegment(std::uint8_t code, const DataIO::Chain& segment) override;
    std::optional<PictureSequence::Picture> finishFrame(EditUnit& unit) override;
    bool hasFourByteStartCodes() const override { return true; }

    Metadata::Structural::FileDescriptor* createDescriptor(Metadata::PartitionMetadata& metadata) override;
    void describeStatistics(Metadata::Structural::FileDescriptor& descriptor) override;
    std::uint32_t streamEditUnitSize() const override;

private:
    /// What the NAL units of the frame in hand have said.
    struct FrameState {
        bool hasSequenceSet = false;
        bool hasPictureSet = false;
        bool hasRecoveryPoint = false;
        std::optional<Syntax::SliceHeader> firstSlice;
        int pictures = 0;
        PictureSequence::Type type = PictureSequence::Type::I;
        Syntax::PictureOrderCounter::FieldOrder order;
    };

    /// Where one kind of parameter set occurs, and whether its content varies.
    class SetUsage {
    public:
        /// Needs no call for a set whose bytes are those of the set of its kind before: they change nothing.
        void noteContent(std::uint8_t id, const DataIO::Chain& nalUnit);
        void noteFrame(bool hasSet, bool isKeyFrame);
        std::uint8_t flags() const;

    private:
        std::map<std::uint8_t, std::vector<std::uint8_t>> m_contents;
        std::uint64_t m_frames = 0;
        bool m_constant = true;
        bool m_inFirstOnly = true;
        bool m_inEveryFrame = true;
        bool m_inEveryKeyFrame = true;
    };

    void parseSlice(Syntax::AVCBitSliceReader& reader, const Syntax::NalUnitHeader& nal);
    void startPicture(const Syntax::SliceHeader& slice);
    void acceptFormatOf(const FrameState& frame);
    std::optional<Syntax::RP2027Class> rp2027Class() const;
    std::uint32_t averageBitRate() const;
    std::uint32_t maximumBitRate() const;

    const std::uint8_t m_streamID;
    const bool m_cdciDescriptor;
    bool m_rp2027 = false;
    bool m_constantSize = false;
    bool m_keyFramesNeedSets = false;

    Syntax::SequenceParameterSetMap m_sequenceSets;
    Syntax::PictureParameterSetMap m_pictureSets;
    Syntax::LastParsedSet<Syntax::SequenceParameterSet> m_lastSequenceSet;
    Syntax::LastParsedSet<Syntax::PictureParameterSet> m_lastPictureSet;
    Templates::SharedPtr<const Syntax::SequenceParameterSet> m_firstSet;
    Syntax::PictureOrderCounter m_orderCounter;
    FrameState m_frame;

    SetUsage m_sequenceSetUsage;
    SetUsage m_pictureSetUsage;
    std::uint8_t m_maxReferenceFrames = 0;
    bool m_hasFieldPictures = false;
    bool m_hasFramePictures = false;
};

} // namespace MXF::SDK::GenericContainer::MPEG::AVC

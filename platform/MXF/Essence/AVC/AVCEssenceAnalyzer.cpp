/*
 * Turns the NAL units of an H.264 stream into pictures and describes the stream in MXF
 * descriptors. `parseSegment` keeps the parameter sets and gathers in `m_frame` what the units
 * tell; `startsFrame` judges by the same state whether a unit opens the next frame, and
 * `finishFrame` empties it into a picture. The first sequence set, the reference count and the use
 * of the sets outlast the frames, for the descriptors. An AVC sub-descriptor is filled from that
 * first set, so a frame must be finished before it is created.
 */
#include "platform/MXF/Essence/AVC/AVCEssenceAnalyzer.h"

#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace MXF::SDK::GenericContainer::MPEG::AVC {
namespace {

using namespace Metadata::Structural;
using namespace Syntax;
using Type = PictureSequence::Type;

/// ST 381-3, AVCCodedContentKind.
enum CodedContentKind : std::uint8_t { ProgressiveFrames = 1, InterlacedFields = 2, InterlacedFrames = 3, Both = 4 };

/// A size or type of an SEI message: any number of 255s and the rest.
std::uint64_t readMessageNumber(AVCBitSliceReader& reader)
{
    // The first 0xFF only lets the loop start and is not added: FF FF 05 gives 255 + 255 + 5 =
    // 515.
    std::uint64_t number = 0;
    for (std::uint32_t byte = 0xFF; byte == 0xFF && !reader.endOfStream(); number += byte)
        byte = reader.readBits(8);
    return number;
}

/// Messages are optional, so a damaged one only ends the search.
bool holdsRecoveryPoint(AVCBitSliceReader& reader)
{
    constexpr std::uint64_t recoveryPoint = 6;
    constexpr std::uint64_t trailingBits = 0x80;
    // The byte 0x80 in the place of a type is the stop bit with its padding, after the last
    // message.
    for (std::uint64_t type; !reader.endOfStream() && (type = readMessageNumber(reader)) != trailingBits;) {
        if (type == recoveryPoint)
            return true;
        // The size leaves out emulation-prevention bytes, so the payload is read as bits; `skip`
        // would count stored bytes. A size that is too large stops at the unit's last byte.
        for (std::uint64_t size = readMessageNumber(reader); size > 0 && reader.cachedSize() > 1; --size)
            reader.readBits(8);
        reader.position(); // Steps over an emulation-prevention byte that ends the unit.
    }
    return false;
}

Type typeOf(const SliceHeader& slice)
{
    return slice.isIntra() ? Type::I : slice.slice_type == SliceType::B ? Type::B : Type::P;
}

std::uint32_t saturated(double value)
{
    // Rounds to the nearest number. The limit comes before the cast, because converting a double
    // beyond the integer's range is undefined.
    return static_cast<std::uint32_t>(std::min<double>(value + 0.5, UINT32_MAX));
}

} // namespace

AVCEssenceAnalyzer::AVCEssenceAnalyzer(DataIO::SliceSource_ptr source, std::uint8_t streamID, bool cdciDescriptor)
    : StartCodeAnalyzer(std::move(source), "AVC"), m_streamID(streamID), m_cdciDescriptor(cdciDescriptor)
{
}

void AVCEssenceAnalyzer::rp2027_2007_Constraints(bool constrained, bool constantSize)
{
    m_rp2027 = constrained;
    m_constantSize = constantSize;
}

Mapping AVCEssenceAnalyzer::mapping() const
{
    // Only the low seven bits of the stream ID go into the label: 0xE0 gives 0x60.
    return {containerLabel(0x0A, 0x10, m_streamID & 0x7F, 0x01), ItemType::Picture, 0x05};
}

bool AVCEssenceAnalyzer::startsFrame(SegmentStart start) const
{
    // Units before the first slice belong to the frame which that slice opens, and after a first
    // field the frame stays open for the second.
    if (!m_frame.firstSlice || (m_frame.pictures == 1 && m_frame.firstSlice->field_pic_flag))
        return false;
    // 7.4.1.2.3. A slice header's first bit is set only if it starts at macroblock 0.
    const NalUnitHeader nal = NalUnitHeader::fromByte(start[prefixSize]);
    // In Exp-Golomb code 0 is the single bit 1 and larger numbers begin with a 0, so one bit tells
    // whether first_mb_in_slice is 0.
    const NalUnitType type = nal.nal_unit_type;
    return (type >= NalUnitType::SEI && type <= NalUnitType::AccessUnitDelimiter) ||
           (type > NalUnitType::Prefix && type <= NalUnitType::Reserved18) ||
           (nal.hasSliceHeader() && start[prefixSize + 1] & 0x80);
}

bool AVCEssenceAnalyzer::endsSequence(std::uint8_t code) const
{
    const NalUnitType type = NalUnitHeader::fromByte(code).nal_unit_type;
    return type == NalUnitType::EndOfSequence || type == NalUnitType::EndOfStream;
}

void AVCEssenceAnalyzer::parseSegment(std::uint8_t code, const DataIO::Chain& segment)
{
    constexpr std::uint8_t forbiddenBit = 0x80;
    // Without validation the bit matters only until a format is known; after that the unit is
    // parsed all the same.
    if (code & forbiddenBit && (validates() || !hasFormat()))
        reject("a NAL unit has its forbidden bit set");

    AVCBitSliceReader reader(segment);
    reader.skip(prefixSize + 1);
    const NalUnitHeader nal = NalUnitHeader::fromByte(code);
    if (nal.hasSliceHeader()) {
        parseSlice(reader, nal);
    } else if (nal.nal_unit_type == NalUnitType::SequenceParameterSet) {
        auto set = m_lastSequenceSet.take(segment, [&] { return SequenceParameterSet::load(reader); });
        // A set that repeats the last one was compared when that one came.
        if (!m_lastSequenceSet.repeated())
            m_sequenceSetUsage.noteContent(set->seq_parameter_set_id, segment);
        // A set replaces the one with the same id, so a slice is parsed with the latest set before
        // it.
        m_sequenceSets[set->seq_parameter_set_id] = set;
        m_frame.hasSequenceSet = true;
    } else if (nal.nal_unit_type == NalUnitType::PictureParameterSet) {
        auto set = m_lastPictureSet.take(segment, [&] { return PictureParameterSet::load(reader); });
        if (!m_lastPictureSet.repeated())
            m_pictureSetUsage.noteContent(set->pic_parameter_set_id, segment);
        m_pictureSets[set->pic_parameter_set_id] = set;
        m_frame.hasPictureSet = true;
    } else if (nal.nal_unit_type == NalUnitType::SEI && !m_frame.firstSlice && containsTemporalDependencies()) {
        // Only streams with temporal dependencies are searched: in others each frame stands alone
        // anyway. One recovery point is enough for the frame.
        m_frame.hasRecoveryPoint = m_frame.hasRecoveryPoint || holdsRecoveryPoint(reader);
    }
}

void AVCEssenceAnalyzer::parseSlice(AVCBitSliceReader& reader, const NalUnitHeader& nal)
{
    // Only slices of the frame's first picture set its type, and B is final: slices I, P, B, P
    // make a B frame.
    const SliceHeader slice = SliceHeader::load(reader, nal, m_sequenceSets, m_pictureSets);
    // The frame's first slice opens a picture even if it does not start at macroblock 0, so a
    // frame that lost its beginning still has a `firstSlice`.
    if (!m_frame.firstSlice || slice.first_mb_in_slice == 0)
        startPicture(slice);
    // A frame whose second field is predicted from its first still stands alone.
    if (m_frame.pictures == 1 && m_frame.type != Type::B && typeOf(slice) != Type::I)
        m_frame.type = typeOf(slice);
}

void AVCEssenceAnalyzer::startPicture(const SliceHeader& slice)
{
    // Order counts can depend on the pictures before, so second fields pass through the counter
    // too.
    const PictureOrderCounter::FieldOrder order = m_orderCounter.next(slice);
    if (m_frame.pictures++ == 0) {
        m_frame.firstSlice = slice;
        m_frame.order = order;
        return;
    }
    // A second picture must be a field of the other parity. It fills in only its own half of the
    // frame's order, with its count taken from `top` whichever field it is.
    if (validates() && (!slice.field_pic_flag || slice.bottom_field_flag == m_frame.firstSlice->bottom_field_flag))
        reject("a field has no partner");
    (slice.bottom_field_flag ? m_frame.order.bottom : m_frame.order.top) = order.top;
}

std::optional<PictureSequence::Picture> AVCEssenceAnalyzer::finishFrame(EditUnit&)
{
    // The state is kept here, so parameter sets seen before any slice still count for the frame
    // that follows.
    if (!m_frame.firstSlice)
        return std::nullopt;
    // Emptied before anything else is done, so that the next frame starts afresh.
    const FrameState frame = std::exchange(m_frame, {});
    const SliceHeader& slice = *frame.firstSlice;
    acceptFormatOf(frame);
    m_maxReferenceFrames = std::max(m_maxReferenceFrames, slice.sequenceSet->max_num_ref_frames);
    (slice.field_pic_flag ? m_hasFieldPictures : m_hasFramePictures) = true;

    // Pictures after a plain I frame may refer to others before it.
    const bool standsAlone = slice.nal.isIDR() || !containsTemporalDependencies();
    const bool hasSets = frame.hasSequenceSet && frame.hasPictureSet;
    const bool opensGroup = standsAlone || frame.hasRecoveryPoint || frame.hasSequenceSet;

    PictureSequence::Picture picture;
    picture.type = frame.type;
    picture.isKeyFrame =
        frame.type == Type::I && opensGroup && (hasSets || !m_keyFramesNeedSets || !containsTemporalDependencies());
    picture.isClosed = standsAlone;
    picture.hasSequenceHeader = frame.hasSequenceSet;
    picture.isIDR = slice.nal.isIDR();
    picture.restartsOrder = slice.nal.isIDR() || slice.resetsReferences;
    // The field shown first places the frame: counts of 8 and 9 give 8.
    picture.order = std::min(frame.order.top, frame.order.bottom);
    picture.reorderDepth = reorderDepth(*slice.sequenceSet);
    m_sequenceSetUsage.noteFrame(frame.hasSequenceSet, picture.isKeyFrame);
    m_pictureSetUsage.noteFrame(frame.hasPictureSet, picture.isKeyFrame);
    return picture;
}

void AVCEssenceAnalyzer::acceptFormatOf(const FrameState& frame)
{
    using Scan = PictureFormat::Scan;
    const SliceHeader& slice = *frame.firstSlice;
    // Field pictures go by the parity of the first field in the stream, interlaced frames by the
    // lower order count: top 4 and bottom 5 mean top first. Equal counts leave the scan as the
    // sequence set gives it.
    PictureFormat found = pictureFormatOf(*slice.sequenceSet);
    if (found.isInterlaced() && slice.field_pic_flag)
        found.scan = slice.bottom_field_flag ? Scan::BottomFieldFirst : Scan::TopFieldFirst;
    else if (found.isInterlaced() && frame.order.top != frame.order.bottom)
        found.scan = frame.order.top < frame.order.bottom ? Scan::TopFieldFirst : Scan::BottomFieldFirst;
    // The format is accepted before the set is kept. Later sets never replace the first, on which
    // the class, the profile and the level rest.
    acceptFormat(found);
    if (!m_firstSet)
        m_firstSet = slice.sequenceSet;
}

std::optional<RP2027Class> AVCEssenceAnalyzer::rp2027Class() const
{
    return m_rp2027 && m_firstSet ? rp2027ClassOf(*m_firstSet, editRate()) : std::nullopt;
}

std::uint32_t AVCEssenceAnalyzer::streamEditUnitSize() const
{
    // 0 means that no constant size is known; `maximumBitRate` relies on that.
    const std::optional<RP2027Class> constrained = rp2027Class();
    return constrained && m_constantSize ? constrained->frameSize : 0;
}

std::uint32_t AVCEssenceAnalyzer::averageBitRate() const
{
    // Starting with 8.0 keeps the whole calculation in doubles: 1,000,000 bytes in 10 frames at 25
    // a second give 20,000,000 bits a second.
    return saturated(8.0 * statistics().bytes / statistics().frames * editRate().toDouble());
}

std::uint32_t AVCEssenceAnalyzer::maximumBitRate() const
{
    // A rate stated in the stream comes first. Without one, frames of 250,000 bytes at 25 a second
    // give 50,000,000; with no constant size either, the result is 0 and `createDescriptor` leaves
    // the property out.
    const std::uint64_t stated = m_firstSet->vui.maximumBitRate;
    return saturated(stated != 0 ? stated : 8.0 * streamEditUnitSize() * editRate().toDouble());
}

FileDescriptor* AVCEssenceAnalyzer::createDescriptor(Metadata::PartitionMetadata& metadata)
{
    CDCIEssenceDescriptor& descriptor =
        m_cdciDescriptor ? metadata.create<CDCIEssenceDescriptor>() : metadata.create<MPEG2VideoDescriptor>();
    describe(descriptor);
    // Follows `describe`, so that the values of the class have the last word.
    if (const std::optional<RP2027Class> constrained = rp2027Class()) {
        descriptor.pictureEssenceCoding(codingOr(constrained->coding));
        // The parameter sets of class 50 state the sample aspect ratio upside down, as 3:4.
        descriptor.aspectRatio(Templates::Rational32(16, 9));
    }
    if (m_cdciDescriptor) {
        auto& avc = metadata.create<AVCSubDescriptor>();
        descriptor.linkedSubDescriptors.append(avc);
        avc.avcDecodingDelay(static_cast<std::uint8_t>(reorderDepth(*m_firstSet)));
        avc.avcProfile(m_firstSet->profile_idc);
        avc.avcProfileConstraint(m_firstSet->constraintFlags);
        avc.avcLevel(m_firstSet->level_idc);
        if (const std::uint32_t bitRate = maximumBitRate(); bitRate != 0)
            avc.avcMaximumBitrate(bitRate);
    }
    return &descriptor;
}

// The values cover the frames finished so far, so only a call after the last frame describes the
// whole stream.
void AVCEssenceAnalyzer::describeStatistics(FileDescriptor& descriptor)
{
    if (auto* mpeg = dynamic_cast<MPEG2VideoDescriptor*>(&descriptor)) {
        describeGroups(*mpeg);
        mpeg->lowDelay(statistics().maxBPictures == 0);
        mpeg->bitRate(averageBitRate());
    }
    for (AVCSubDescriptor* avc : descriptor.linkedSubDescriptors.ofClass<AVCSubDescriptor>()) {
        // `finishFrame` sets one of the two flags for each frame; an interlaced stream that has
        // set both is of mixed kind.
        avc->avcCodedContentKind(!format().isInterlaced() ? ProgressiveFrames
                                 : !m_hasFieldPictures    ? InterlacedFrames
                                 : !m_hasFramePictures    ? InterlacedFields
                                                          : Both);
        avc->avcConstantBPictureFlag(statistics().constantBPictures);
        avc->avcClosedGOPIndicator(statistics().closedGOPs);
        avc->avcIdenticalGOPIndicator(statistics().identicalGOPs);
        avc->avcMaximumGOPSize(statistics().maxGOP);
        avc->avcMaximumBPictureCount(statistics().maxBPictures);
        avc->avcAverageBitrate(averageBitRate());
        avc->avcMaximumRefFrames(m_maxReferenceFrames);
        avc->avcSequenceParameterSetFlag(m_sequenceSetUsage.flags());
        avc->avcPictureParameterSetFlag(m_pictureSetUsage.flags());
    }
}

void AVCEssenceAnalyzer::SetUsage::noteContent(std::uint8_t id, const DataIO::Chain& nalUnit)
{
    // The zero bytes that may follow a NAL unit are no part of it.
    std::vector<std::uint8_t>& known = m_contents[id];
    // The first content seen for an id is the one later sets are held against. The loop needs no
    // check for an empty vector, as it stops at the 01 of the prefix at the latest.
    if (known.empty()) {
        appendBytes(nalUnit, known);
        while (known.back() == 0)
            known.pop_back();
    }
    // One differing set ends constancy for good. Sets with different ids are not compared with
    // each other.
    m_constant = m_constant && holdsBytes(nalUnit, known, true);
}

void AVCEssenceAnalyzer::SetUsage::noteFrame(bool hasSet, bool isKeyFrame)
{
    // The first frame must have the set and later ones must not: yes, no, no keeps the flag, and
    // yes, no, yes clears it. `m_frames` stands still once the flag is false, so it is no count of
    // all frames.
    m_inFirstOnly = m_inFirstOnly && hasSet == (m_frames++ == 0);
    m_inEveryFrame = m_inEveryFrame && hasSet;
    // A frame that is no key frame decides nothing here.
    m_inEveryKeyFrame = m_inEveryKeyFrame && (hasSet || !isKeyFrame);
}

std::uint8_t AVCEssenceAnalyzer::SetUsage::flags() const
{
    enum : std::uint8_t { Anywhere = 0, FirstOnly = 0x10, EveryUnit = 0x20, EveryGroup = 0x30, Constant = 0x80 };
    // Several flags can hold at once, and the widest wins: a stream of one frame with its set
    // counts as every unit. Where the first frame is the only key frame and has the only set, that
    // is every group.
    const std::uint8_t place = m_inEveryFrame      ? EveryUnit
                               : m_inEveryKeyFrame ? EveryGroup
                               : m_inFirstOnly     ? FirstOnly
                                                   : Anywhere;
    // A constant set in every group gives 0x30 | 0x80 = 0xB0.
    return place | (m_constant ? Constant : 0);
}

} // namespace MXF::SDK::GenericContainer::MPEG::AVC

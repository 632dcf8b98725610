/*
 * Makes the system item of each content package: a system metadata pack followed by a package
 * metadata set, both complete KLV packets in one slice. readUnit settles the timecode, taking the
 * provider's if it is defined and counting on from the last one otherwise, and then has both
 * packets appended to m_bytes. The items have to be announced before the first unit is read, since
 * each pack states those known by then.
 */
#include "platform/MXF/Writing/SystemItemGenerator.h"

#include "platform/MXF/DataIO/ByteWriter.h"
#include "platform/MXF/KLV/Encoding.h"

#include <algorithm>

namespace MXF::SDK::GenericContainer::Multiplexer {

using Templates::Rational32;

namespace {

/// The bits of the system metadata bitmap (ST 326).
enum Presence : std::uint8_t { Label = 0x40, UserDate = 0x10, PictureItem = 0x08, SoundItem = 0x04, DataItem = 0x02 };

constexpr std::size_t dateSize = 17;
constexpr std::uint8_t timeCodeDateType = 0x81;

/// The content package rate of ST 326, or 0 for a rate that it does not know.
std::uint8_t rateCodeOf(const Rational32& editRate)
{
    // The order matters, as the code is made of the position, counted from 1, and a low bit for
    // the 1001 variant. So 25 gives 2 << 1 = 4, and 30000/1001 gives 3 << 1 | 1 = 7.
    constexpr int rates[] = {24, 25, 30, 48, 50, 60, 72, 75, 90, 96, 100, 120};
    for (std::size_t i = 0; i < std::size(rates); ++i) {
        const bool isSlow = editRate == Rational32(rates[i] * 1000, 1001);
        if (isSlow || editRate == rates[i])
            return static_cast<std::uint8_t>((i + 1) << 1 | isSlow);
    }
    return 0;
}

std::uint8_t decimalCoded(int value)
{
    // One decimal digit goes into each half of the byte, so 59 becomes 0x59. The value must lie
    // between 0 and 99.
    return static_cast<std::uint8_t>(value / 10 << 4 | value % 10);
}

/// The four time bytes of ST 12-1. Above 30 frames a second they count groups of frames, and a flag marks the second
/// half of a group.
void writeTimeCode(DataIO::ByteWriter& writer, const Utils::TimeCode& timeCode)
{
    constexpr std::uint8_t dropFrameFlag = 0x40;
    constexpr std::uint8_t secondHalfFlag = 0x80;

    const Utils::TimeCode::Fields fields = timeCode.fields();
    // Up to 30 frames a second a group is one frame and the flag stays clear; at 60 it is two, so
    // frame 45 is written as 22 with the flag set. This keeps the frame count below 30 and the
    // upper bits free for flags. The maximum avoids a division by zero if the rate is 0.
    const int groupSize = std::max((timeCode.frameRate() + 29) / 30, 1);
    const std::uint8_t half = 2 * (fields.frames % groupSize) >= groupSize ? secondHalfFlag : 0;
    // At rates divisible by 25 the flag for the second half goes into the hours byte, at others
    // into the seconds byte.
    const bool isOf25Family = timeCode.frameRate() % 25 == 0;

    writer.u8(decimalCoded(fields.frames / groupSize) | (timeCode.dropFrame() ? dropFrameFlag : 0));
    writer.u8(decimalCoded(fields.seconds) | (isOf25Family ? 0 : half));
    writer.u8(decimalCoded(fields.minutes));
    writer.u8(decimalCoded(fields.hours) | (isOf25Family ? half : 0));
}

} // namespace

SystemItemGenerator::SystemItemGenerator(const Rational32& rate, const Utils::TimeCode& start,
                                         const Types::UniversalLabel& label,
                                         Templates::SharedPtr<PackageMetadataSetProvider> packageMetadata)
    : EssenceAnalyzer(nullptr), m_label(label), m_packageMetadata(std::move(packageMetadata)), m_nextTimeCode(start),
      m_rateCode(rateCodeOf(rate))
{
    editRate(rate);
}

SystemItemGenerator::SystemItemGenerator(const Rational32& rate, Templates::SharedPtr<TimeCodeProvider> timeCodes,
                                         const Types::UniversalLabel& label,
                                         Templates::SharedPtr<PackageMetadataSetProvider> packageMetadata)
    : SystemItemGenerator(rate, Utils::TimeCode(), label, std::move(packageMetadata))
{
    // The start is a default timecode here, which is used until the provider gives a defined one.
    m_timeCodes = std::move(timeCodes);
}

void SystemItemGenerator::announceItem(EssenceAnalyzerType type)
{
    // Compound essence is announced as a picture. Bits are only ever added, so announcing an item
    // twice changes nothing.
    switch (type) {
    case EssenceAnalyzerType::Compound:
    case EssenceAnalyzerType::Picture: m_items |= PictureItem; break;
    case EssenceAnalyzerType::Sound: m_items |= SoundItem; break;
    case EssenceAnalyzerType::Data: m_items |= DataItem; break;
    case EssenceAnalyzerType::System: break;
    }
}

bool SystemItemGenerator::readUnit(EditUnit& unit)
{
    const Utils::TimeCode provided = m_timeCodes ? m_timeCodes->nextTimeCode() : Utils::TimeCode();
    unit.timeCode = provided.isDefined() ? provided : m_nextTimeCode;
    // A provided timecode also restarts the count: if the provider then gives an undefined one,
    // the next package gets the frame after it. An undefined timecode is not counted on.
    if (unit.timeCode.isDefined())
        m_nextTimeCode = unit.timeCode + 1;

    m_bytes.clear();
    appendSystemMetadataPack(unit.timeCode);
    appendPackageMetadataSet();
    // The buffer is cleared for the next unit, so the chain needs bytes of its own.
    unit.chain.push_back(DataIO::Slice::copyOf(m_bytes));
    return true;
}

void SystemItemGenerator::appendSystemMetadataPack(const Utils::TimeCode& timeCode)
{
    constexpr std::uint8_t packageType = 0;
    constexpr std::uint16_t channelHandle = 0;

    m_pack.clear();
    DataIO::ByteWriter writer(m_pack);
    writer.u8(Label | (timeCode.isDefined() ? UserDate : 0) | m_items).u8(m_rateCode).u8(packageType);
    // The continuity count goes up by one with each pack and returns to 0 after 65535.
    writer.u16(channelHandle).u16(m_continuityCount++).bytes(m_label.bytes());
    writer.zeros(dateSize); // There is no creation date.

    // The date field has a fixed size whatever it holds: a type byte and four time bytes leave 12
    // zeros, and no timecode leaves 17.
    const std::size_t end = writer.size() + dateSize;
    if (timeCode.isDefined())
        writeTimeCode(writer.u8(timeCodeDateType), timeCode);
    writer.zeros(end - writer.size());
    KLV::appendKLV(m_bytes, systemMetadataPackKey, m_pack);
}

void SystemItemGenerator::appendPackageMetadataSet()
{
    KLV::Key key = packageMetadataSetKey;
    // This refers into the local copy of the key, so the provider's count ends up in the key's
    // last byte before the key is written. Without a provider the count stays 0 and an empty set
    // is written.
    std::uint8_t& itemCount = key[KLV::keySize - 1];
    const DataIO::Slice items =
        m_packageMetadata ? m_packageMetadata->nextPackageMetadataSet(itemCount) : DataIO::Slice();
    KLV::appendKLV(m_bytes, key, items.bytes());
}

} // namespace MXF::SDK::GenericContainer::Multiplexer

#include "platform/MXF/Reading/PictureHeaderIndex.h"

#include "platform/MXF/DataIO/BitReader.h"
#include "platform/MXF/DataIO/BufferSliceSource.h"
#include "platform/MXF/Essence/AVC/AVCEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/MPEG2VideoEssenceAnalyzer.h"
#include "platform/MXF/Reading/ContentStorageReader.h"
#include "platform/MXF/Reading/FrameCursor.h"
#include "platform/MXF/Types/Enforce.h"
#include "platform/MXF/Types/Exceptions.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

namespace MXF::SDK::MXFIO {
namespace {

/// How far past the edit unit asked for the entries are made, so that reading on adds a segment only now and then.
constexpr std::int64_t entriesAhead = 64;

std::shared_ptr<GenericContainer::EssenceAnalyzer> analyzerOf(ContainerTrack::HeaderCoding coding,
                                                              const std::shared_ptr<DataIO::BufferSliceSource>& source)
{
    using Coding = ContainerTrack::HeaderCoding;
    std::shared_ptr<GenericContainer::EssenceAnalyzer> analyzer;
    if (coding == Coding::MPEG2Video)
        analyzer = std::make_shared<GenericContainer::MPEG::MPEG2Video::MPEG2VideoEssenceAnalyzer>(source);
    else if (coding == Coding::AVC)
        analyzer = std::make_shared<GenericContainer::MPEG::AVC::AVCEssenceAnalyzer>(source);
    MXF_ENFORCE(analyzer, Exceptions::NotSupported, "The pictures' headers cannot be read.");
    // Other makers' pictures need only tell their order here.
    analyzer->validate(false);
    return analyzer;
}

/// Enough of an element of MPEG-2 for the analyser to tell its picture's type and GOP: up to its first slice where it
/// holds a frame picture, which is all the picture headers it has. Where it holds a field picture, the second field's
/// header follows the first one's slices, and the whole element is given. Beyond the element's first bytes are slices,
/// which the analyser only passes over.
DataIO::Slice mpeg2HeadersOf(const KLV::Value& value)
{
    namespace MPEG2 = GenericContainer::MPEG::MPEG2Video;
    // More than a sequence header with both quantiser matrices, its extensions, user data and a GOP header take.
    constexpr std::uint64_t headerBytes = 4096;
    constexpr std::size_t startCodeAndNext = 5;
    constexpr std::size_t codingExtensionBytes = 8;
    if (value.totalLength() <= headerBytes)
        return value.readSlice();
    DataIO::Slice headers = DataIO::Slice::allocate(headerBytes);
    value.readPart(0, headers.data(), headerBytes);
    const std::span<const std::uint8_t> bytes = headers.bytes();
    bool isFramePicture = false;
    for (std::size_t at = 0; at + startCodeAndNext + codingExtensionBytes <= bytes.size(); ++at) {
        if (bytes[at] != 0 || bytes[at + 1] != 0 || bytes[at + 2] != 1)
            continue;
        const std::uint8_t code = bytes[at + 3];
        if (code == MPEG2::ExtensionStartCode) {
            DataIO::MemoryBitReader reader(bytes.subspan(at + 4, codingExtensionBytes));
            if (reader.readBits(4) == MPEG2::PictureCodingExtension) {
                MPEG2::PictureHeader picture;
                picture.readCodingExtension(reader);
                isFramePicture = picture.structure == MPEG2::PictureHeader::Frame;
            }
        } else if (code > MPEG2::PictureStartCode && code <= MPEG2::LastSliceStartCode) {
            if (!isFramePicture)
                break;
            headers.truncate(at + startCodeAndNext);
            return headers;
        }
    }
    return value.readSlice();
}

/// The first slice of an AVC access unit, as far as its type: first_mb_in_slice and slice_type (ISO/IEC 14496-10,
/// 7.3.3), with the bytes that prevent emulation of a start code taken out.
std::optional<bool> isAVCIntraSlice(std::span<const std::uint8_t> slice)
{
    constexpr std::size_t enoughBytes = 12;
    constexpr std::uint32_t intra = 2;
    constexpr std::uint32_t switchingIntra = 4;
    std::vector<std::uint8_t> bytes;
    for (std::size_t at = 0; at < slice.size() && bytes.size() < enoughBytes; ++at) {
        const bool isEmulationPrevention =
            slice[at] == 3 && bytes.size() >= 2 && bytes.end()[-1] == 0 && bytes.end()[-2] == 0;
        if (!isEmulationPrevention)
            bytes.push_back(slice[at]);
    }
    try {
        DataIO::MemoryBitReader reader(bytes);
        reader.readExpGolomb();
        constexpr std::uint32_t largestSliceType = 9;
        const std::uint32_t sliceType = reader.readExpGolomb();
        if (sliceType > largestSliceType)
            return std::nullopt;
        const std::uint32_t type = sliceType % 5;
        return type == intra || type == switchingIntra;
    } catch (const Exceptions::BaseException&) {
        return std::nullopt;
    }
}

} // namespace

std::optional<bool> isIntraPicture(ContainerTrack::HeaderCoding coding, const KLV::Value& value)
{
    namespace MPEG2 = GenericContainer::MPEG::MPEG2Video;
    constexpr std::uint64_t headerBytes = 4096;
    constexpr std::uint8_t avcTypeBits = 0x1F;
    constexpr std::uint8_t avcSlice = 1;
    constexpr std::uint8_t avcIDRSlice = 5;
    constexpr unsigned mpeg2CodingTypeShift = 3;
    constexpr std::uint8_t mpeg2CodingTypeBits = 0x07;
    std::vector<std::uint8_t> bytes(std::min(value.totalLength(), headerBytes));
    value.readPart(0, bytes.data(), bytes.size());
    for (std::size_t at = 0; at + 5 < bytes.size(); ++at) {
        if (bytes[at] != 0 || bytes[at + 1] != 0 || bytes[at + 2] != 1)
            continue;
        const std::uint8_t code = bytes[at + 3];
        if (coding == ContainerTrack::HeaderCoding::MPEG2Video) {
            // picture_start_code, then 10 bits of temporal_reference and 3 of picture_coding_type (ISO/IEC 13818-2).
            // A type that no picture has is damage, which the reading of the picture names where it meets it.
            if (code == MPEG2::PictureStartCode) {
                const unsigned type = bytes[at + 5] >> mpeg2CodingTypeShift & mpeg2CodingTypeBits;
                if (type < MPEG2::PictureHeader::I || type > MPEG2::PictureHeader::B)
                    return std::nullopt;
                return type == MPEG2::PictureHeader::I;
            }
        } else if ((code & avcTypeBits) == avcIDRSlice) {
            return true;
        } else if ((code & avcTypeBits) == avcSlice) {
            return isAVCIntraSlice(std::span(bytes).subspan(at + 4));
        }
    }
    return std::nullopt;
}

PictureHeaderIndex::PictureHeaderIndex(ContentStorageReader& container, const ContainerTrack& track,
                                       std::uint32_t indexSID)
    : m_container(container), m_track(track),
      m_index(container.reader(), indexSID,
              [this](IndexTables::IndexTable& table, std::int64_t editUnit) { return extend(table, editUnit); }),
      m_cursor(std::make_unique<FrameCursor>(container, nullptr))
{
    startAnalysis(0);
}

PictureHeaderIndex::~PictureHeaderIndex() = default;

void PictureHeaderIndex::startAnalysis(std::int64_t unit)
{
    m_pictures = std::make_shared<DataIO::BufferSliceSource>();
    m_analyzer = analyzerOf(m_track.headerCoding, m_pictures);
    m_fedPictures.clear();
    m_streamBytes = 0;
    if (unit != 0)
        m_restart = unit;
}

bool PictureHeaderIndex::extend(IndexTables::IndexTable& table, std::int64_t editUnit)
{
    const std::int64_t before = m_indexed;
    Entries entries;
    for (;;) {
        try {
            GenericContainer::EditUnit unit;
            while (m_analyzer && m_analyzer->nextEditUnit(unit))
                addEntry(entries, unit);
            if (m_ended || m_indexed > editUnit + entriesAhead || !feedPicture(entries))
                break;
        } catch (const Exceptions::NotEnoughData&) {
            // Not written yet.
            break;
        } catch (const Exceptions::IOError&) {
            throw;
        } catch (const Exceptions::BaseException& failure) {
            // Pictures that cannot be read as their coding, or damage that no index tells the way past.
            noteDamage(failure.what());
        }
    }
    // The pictures that the file's index covers are read all the same, for what their coding carries from one to the
    // next, but that index stands for them.
    const std::int64_t start = std::max(before, table.empty() ? 0 : table.duration(0));
    if (start >= m_indexed)
        return false;
    IndexTables::IndexTableSegment segment;
    segment.indexEditRate = m_container.editRate();
    segment.indexStartPosition = start;
    segment.indexDuration = m_indexed - start;
    segment.indexEntries.assign(entries.end() - segment.indexDuration, entries.end());
    table.add(std::move(segment));
    return true;
}

void PictureHeaderIndex::addEntry(Entries& entries, const GenericContainer::EditUnit& unit)
{
    using namespace GenericContainer::EditUnitFlags;
    constexpr std::uint8_t pictureType = bPicture;
    if (m_restart) {
        // Decoding cannot start at a picture that is predicted from others: the damage goes on to the next one.
        if (unit.flags & pictureType) {
            m_analyzer.reset();
            m_restart.reset();
            return;
        }
        endDamage(entries, *std::exchange(m_restart, std::nullopt));
        m_restartedAt = m_indexed;
    }
    IndexTables::IndexEntry entry{
        .temporalOffset = unit.temporalOffset, .keyFrameOffset = unit.keyFrameOffset, .flags = unit.flags};
    if (m_restartedAt && m_indexed != *m_restartedAt) {
        // B pictures stored after the key frame, and displayed before it, of an open GOP: decoding them needs the
        // pictures before it, whose order is not known.
        if ((unit.flags & pictureType) != bPicture)
            m_restartedAt.reset();
        else if (unit.flags & forwardPrediction)
            entry.keyFrameOffset = static_cast<std::int8_t>(*m_restartedAt - 1 - m_indexed);
    }
    entries.push_back(entry);
    ++m_indexed;
    while (!m_fedPictures.empty() && m_fedPictures.front().unit < m_indexed)
        m_fedPictures.pop_front();
}

/// False where no picture is there to give.
bool PictureHeaderIndex::feedPicture(Entries& entries)
{
    while (!m_analyzer || !m_pictures->closed()) {
        std::optional<ElementCursor::Element> element;
        try {
            element = m_cursor->next();
        } catch (const Exceptions::NotEnoughData&) {
            throw;
        } catch (const Exceptions::IOError&) {
            throw;
        } catch (const Exceptions::BaseException&) {
            // Damage of the container, which the reading of the essence meets and names in its turn.
            if (m_damage && !m_restart)
                endDamage(entries, m_fed);
            m_ended = true;
            return false;
        }
        if (!element) {
            if (m_damage && !m_restart) {
                endDamage(entries, m_fed);
                m_ended = true;
                return false;
            }
            m_pictures->close();
            return true;
        }
        if (element->track != &m_track)
            continue;
        // An edit unit without a picture would give the next one's entry in its place.
        if (element->unit != m_fed) {
            if (!m_damage)
                noteDamage(L"Edit unit " + std::to_wstring(m_fed) + L" of the file holds no picture.");
            m_fed = element->unit;
        }
        const KLV::Value& value = element->packet.value();
        const bool isMPEG2 = m_track.headerCoding == ContainerTrack::HeaderCoding::MPEG2Video;
        DataIO::Slice picture = isMPEG2 ? mpeg2HeadersOf(value) : value.readSlice();
        if (!m_analyzer) {
            if (!opensSequence(picture)) {
                ++m_fed;
                continue;
            }
            startAnalysis(m_fed);
        }
        m_fedPictures.push_back({m_fed, m_streamBytes, value.absoluteOffset()});
        m_streamBytes += picture.size();
        m_pictures->writeUnit(DataIO::Chain(std::move(picture)));
        ++m_fed;
        return true;
    }
    m_ended = m_analyzer->done();
    return false;
}

/// Whether the analysis can begin afresh at this picture: it opens a sequence, whose header the pictures after it need.
bool PictureHeaderIndex::opensSequence(const DataIO::Slice& headers) const
{
    namespace MPEG2 = GenericContainer::MPEG::MPEG2Video;
    constexpr std::uint8_t avcTypeBits = 0x1F;
    constexpr std::uint8_t avcSequenceParameterSet = 7;
    constexpr std::uint8_t avcLastSliceType = 5;
    const std::span<const std::uint8_t> bytes = headers.bytes();
    for (std::size_t at = 0; at + 3 < bytes.size(); ++at) {
        if (bytes[at] != 0 || bytes[at + 1] != 0 || bytes[at + 2] != 1)
            continue;
        const std::uint8_t code = bytes[at + 3];
        if (m_track.headerCoding == ContainerTrack::HeaderCoding::MPEG2Video)
            return code == MPEG2::SequenceHeaderCode;
        const std::uint8_t type = code & avcTypeBits;
        if (type == avcSequenceParameterSet)
            return true;
        if (type >= 1 && type <= avcLastSliceType)
            return false;
    }
    return false;
}

/// Names the place of the damage in the file, not in the stream of headers that the analyser was given.
void PictureHeaderIndex::noteDamage(const std::wstring& failure)
{
    std::wstring reason = failure;
    if (m_analyzer && !m_fedPictures.empty()) {
        const std::uint64_t offset = m_analyzer->streamOffset();
        auto fed = std::find_if(m_fedPictures.rbegin(), m_fedPictures.rend(),
                                [&](const Fed& candidate) { return candidate.streamOffset <= offset; });
        if (fed == m_fedPictures.rend())
            fed = std::prev(m_fedPictures.rend());
        const std::wstring stated = L"near byte " + std::to_wstring(offset);
        const std::wstring named = L"near byte " + std::to_wstring(fed->fileOffset + offset - fed->streamOffset) +
                                   L" of the file, in the picture of edit unit " + std::to_wstring(fed->unit);
        if (const std::size_t at = reason.find(stated); at != std::wstring::npos)
            reason.replace(at, stated.size(), named);
        else
            reason = L"The picture of edit unit " + std::to_wstring(fed->unit) + L", whose element begins at byte " +
                     std::to_wstring(fed->fileOffset) + L" of the file, cannot be read: " + reason;
    }
    m_analyzer.reset();
    m_restart.reset();
    m_restartedAt.reset();
    if (!m_damage)
        m_damage = Damage{m_indexed, std::move(reason)};
}

/// The edit units up to `end` stand in the index with entries that tell no order, and cannot be read.
void PictureHeaderIndex::endDamage(Entries& entries, std::int64_t end)
{
    using namespace GenericContainer::EditUnitFlags;
    const Damage damage = *std::exchange(m_damage, std::nullopt);
    std::wstring reason = damage.reason;
    if (!reason.empty() && reason.back() == L'.')
        reason.pop_back();
    reason += L"; without an index that describes them, the order of edit units " +
              std::to_wstring(damage.firstUnordered) + L" to " + std::to_wstring(end - 1) +
              L" is not known, and none of them can be read.";
    m_index.markUnordered(damage.firstUnordered, end, std::move(reason));
    for (; m_indexed < end; ++m_indexed)
        entries.push_back({.temporalOffset = 0, .keyFrameOffset = 0, .flags = pPicture | forwardPrediction});
}

} // namespace MXF::SDK::MXFIO

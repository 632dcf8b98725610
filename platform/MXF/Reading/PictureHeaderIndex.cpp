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

} // namespace

PictureHeaderIndex::PictureHeaderIndex(ContentStorageReader& container, const ContainerTrack& track,
                                       std::uint32_t indexSID)
    : m_container(container), m_track(track),
      m_index(container.reader(), indexSID,
              [this](IndexTables::IndexTable& table, std::int64_t editUnit) { return extend(table, editUnit); }),
      m_cursor(std::make_unique<FrameCursor>(container, nullptr)),
      m_pictures(std::make_shared<DataIO::BufferSliceSource>()), m_analyzer(analyzerOf(track.headerCoding, m_pictures))
{
}

PictureHeaderIndex::~PictureHeaderIndex() = default;

bool PictureHeaderIndex::extend(IndexTables::IndexTable& table, std::int64_t editUnit)
{
    const std::int64_t before = m_indexed;
    std::vector<IndexTables::IndexEntry> entries;
    try {
        for (;;) {
            GenericContainer::EditUnit unit;
            while (m_analyzer->nextEditUnit(unit)) {
                entries.push_back({.temporalOffset = unit.temporalOffset,
                                   .keyFrameOffset = unit.keyFrameOffset,
                                   .flags = unit.flags});
                ++m_indexed;
            }
            if (m_ended || m_indexed > editUnit + entriesAhead || !feedPicture())
                break;
        }
    } catch (const Exceptions::NotEnoughData&) {
        // Not written yet.
    } catch (const Exceptions::IOError&) {
        throw;
    } catch (const Exceptions::BaseException&) {
        // Pictures that cannot be read as their coding, or damage that no index tells the way past.
        m_ended = true;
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

/// False where no picture is there to give.
bool PictureHeaderIndex::feedPicture()
{
    while (!m_pictures->closed()) {
        const std::optional<ElementCursor::Element> element = m_cursor->next();
        if (!element) {
            m_pictures->close();
            return true;
        }
        if (element->track != &m_track)
            continue;
        // An edit unit without a picture would give the next one's entry in its place.
        if (element->unit != m_fed) {
            m_pictures->close();
            return true;
        }
        const KLV::Value& value = element->packet.value();
        const bool isMPEG2 = m_track.headerCoding == ContainerTrack::HeaderCoding::MPEG2Video;
        m_pictures->writeUnit(DataIO::Chain(isMPEG2 ? mpeg2HeadersOf(value) : value.readSlice()));
        ++m_fed;
        return true;
    }
    m_ended = m_analyzer->done();
    return false;
}

} // namespace MXF::SDK::MXFIO

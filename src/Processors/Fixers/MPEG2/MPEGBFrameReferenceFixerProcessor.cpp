#include "Processors/Fixers/MPEG2/MPEGBFrameReferenceFixerProcessor.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Processors/Fixers/MPEG2/HeaderFields.h"
#include "platform/MXF/DataIO/BufferSliceSource.h"
#include "platform/MXF/DataIO/SyncWordFinder.h"

#include <deque>

namespace Vantrel::Processors {
namespace {

using namespace MPEG2Fields;
using DataIO::Chain;
using DataIO::Slice;
using MXF::SDK::DataIO::BufferSliceSource;
using MXF::SDK::DataIO::SyncWordFinder;

const PictureTrackInfo_const_ptr& validated(const PictureTrackInfo_const_ptr& track)
{
    KIV_ENFORCE(track != nullptr, InvalidValue, L"Empty source track info handler is not expected.");
    KIV_ENFORCE(PictureTrackInfoHandler::isLongGOP(*track), InvalidValue, L"LongGOP source track is expected.");
    return track;
}

} // namespace

/// Follows the picture headers of the stream's start, wherever the units divide it.
class MPEGBFrameReferenceFixerProcessor::FirstGOP {
public:
    /// False when nothing is left to fix; all that was written has then left.
    bool write(const Chain& bytes, const DataIO::ElementUnit::Metadata& metadata, DataIO::ElementUnitSink& sink)
    {
        m_units.push_back({bytes.size(), metadata});
        for (const Slice& slice : bytes) {
            if (!slice.empty())
                m_source->write(slice);
        }
        if (!scan()) {
            flush(sink);
            return false;
        }
        writeFinishedUnits(sink);
        return true;
    }

    /// Lets everything go as it is.
    void flush(DataIO::ElementUnitSink& sink)
    {
        if (m_heldHeader)
            releaseHeld(std::move(m_heldHeader));
        m_processed.push_back(m_reader.readChain(unreadSize()));
        writeFinishedUnits(sink);
    }

private:
    /// False when nothing is left to fix.
    bool scan()
    {
        for (;;) {
            (m_heldHeader ? m_heldData : m_processed).push_back(m_finder.find().skipped);
            if (unreadSize() <= pictureHeaderSize)
                return true;
            Slice header = m_reader.readAligned(pictureHeaderSize);
            if (!(m_firstReference != 0 ? fix(std::move(header)) : discover(std::move(header))))
                return false;
        }
    }

    bool discover(Slice header)
    {
        if (!m_heldHeader && temporalReference.read(header.bytes()) != 0) {
            m_heldHeader = std::move(header);
            return true;
        }
        if (m_heldHeader && pictureCodingType.read(header.bytes()) != BPicture) {
            m_firstReference = temporalReference.read(m_heldHeader.bytes());
            releaseHeld(renumbered(std::move(m_heldHeader)));
            // The second picture may already open the next GOP, where the first was alone in its own.
            return fix(std::move(header));
        }

        if (m_heldHeader)
            releaseHeld(std::move(m_heldHeader));
        m_processed.push_back(std::move(header));
        return false;
    }

    bool fix(Slice header)
    {
        const std::uint32_t type = pictureCodingType.read(header.bytes());
        const bool opensNextGOP = type == IPicture || type == DPicture;
        m_processed.push_back(opensNextGOP ? std::move(header) : renumbered(std::move(header)));
        return !opensNextGOP;
    }

    // Takes the header, so that renumbering the held one lets it go.
    Slice renumbered(Slice header) const
    {
        const std::uint32_t reference = temporalReference.read(header.bytes());
        KIV_ENFORCE(reference >= m_firstReference, IOError,
                    L"Temporal reference frame should be greater than the first frame header one.");
        Slice copy = Slice::copyOf(header.bytes());
        temporalReference.write(copy.bytes(), reference - m_firstReference);
        return copy;
    }

    void releaseHeld(Slice firstHeader)
    {
        m_processed.push_back(std::move(firstHeader));
        m_processed.push_back(std::move(m_heldData));
    }

    void writeFinishedUnits(DataIO::ElementUnitSink& sink)
    {
        while (!m_units.empty() && m_processed.size() >= m_units.front().size) {
            Chain unit;
            m_processed.chopBegin(m_units.front().size, unit);
            sink.write(DataIO::ElementUnit(std::move(unit), m_units.front().metadata));
            m_units.pop_front();
        }
    }

    std::uint64_t unreadSize() const { return m_reader.cachedSize() + m_source->accessible(); }

    static constexpr std::uint32_t allFourBytes = 0xFFFFFFFF;

    const std::shared_ptr<BufferSliceSource> m_source = std::make_shared<BufferSliceSource>();
    MXF::SDK::DataIO::SliceReader m_reader{m_source};
    SyncWordFinder m_finder{m_reader, SyncWordFinder::startCodePrefix, allFourBytes};

    /// The first picture header and what follows it, until the second shows whether it must change.
    Slice m_heldHeader;
    Chain m_heldData;
    /// What is taken off the temporal references; 0 until it is known that they need it.
    std::uint32_t m_firstReference = 0;

    Chain m_processed; ///< Final bytes that do not yet make up a unit.
    struct HeldUnit {
        std::uint64_t size;
        DataIO::ElementUnit::Metadata metadata;
    };
    std::deque<HeldUnit> m_units; ///< Those whose bytes have not all left.
};

MPEGBFrameReferenceFixerProcessor::MPEGBFrameReferenceFixerProcessor(const MediaSessionInternal& session,
                                                                     const wchar_t* name,
                                                                     const UpstreamControls& controls,
                                                                     const PictureTrackInfo_const_ptr& track)
    : SingleTrackProcessor(
          session, name, controls, validated(track),
          {L"_pushInput", L"_pushOutput", L"MPEGBFrameReferenceFixerProcessor doesn't have outputTrackSink connected"}),
      m_firstGOP(std::make_unique<FirstGOP>())
{
}

MPEGBFrameReferenceFixerProcessor::~MPEGBFrameReferenceFixerProcessor() = default;

void MPEGBFrameReferenceFixerProcessor::write(DataIO::ElementUnit&& unit)
{
    DataIO::ElementUnitSink& sink = *outputSink();
    if (!m_firstGOP)
        sink.write(std::move(unit));
    else if (!sink.closed() && !m_firstGOP->write(unit.extractChainData(), unit.metadata(), sink))
        m_firstGOP.reset();
}

void MPEGBFrameReferenceFixerProcessor::close()
{
    if (m_firstGOP)
        m_firstGOP->flush(*outputSink());
    SingleTrackProcessor::close();
}

void MPEGBFrameReferenceFixerProcessor::notifyRefresh(std::size_t trackIndex, EssenceTrackInfo_const_ptr track)
{
    // What is still held belongs to the position before the seek.
    m_firstGOP = std::make_unique<FirstGOP>();
    SingleTrackProcessor::notifyRefresh(trackIndex, std::move(track));
}

} // namespace Vantrel::Processors

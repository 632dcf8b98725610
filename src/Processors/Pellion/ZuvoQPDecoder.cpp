/*
 * Turns compressed units into uncompressed pictures through the Pellion channel inherited from
 * ZuvoQPProcessor. ZuvoQPDecoder forwards its calls to Impl, which sets formats and buffer sizes
 * when built and leaves threads and preset to the first unit of a stream. Intra-coded units go
 * through Execute and come out at once; long-GOP units go through ExecuteStream, which may hold
 * pictures back until flush fetches them. A refresh drains and discards what is held before the
 * base class hears of the new input.
 */
#include "Processors/Pellion/ZuvoQPDecoder.h"

#include "DataFormats/QPDataFormatManager.h"
#include "DataIO/ElementUnit.h"
#include "DataIO/QVMemoryBlockFactory.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"

#include <deque>
#include <optional>

namespace Vantrel::Processors {

namespace {

using namespace Pellion;
using DataIO::ElementUnit;
using Handler = PictureTrackInfoHandler;

// Runs inside the base initialiser of ZuvoQPDecoder, so a null input is refused before BaseDecoder
// receives it.
PictureTrackInfo_const_ptr requireInput(PictureTrackInfo_const_ptr input)
{
    KIV_ENFORCE(input != nullptr, InvalidValue, L"Empty input picture track info handler is not expected.");
    return input;
}

// With any other status the callers report that there is no picture.
bool holdsPicture(std::uint32_t status)
{
    return status == kStatus_Complete || status == kStatus_CompleteAtEnd;
}

// The size must match exactly, because the whole block is passed on as the picture, without
// trimming. ZuvoQPEncoder refuses input that is not aligned to 16 bytes, so a lower alignment here
// could make it reject these pictures.
DataIO::Slice newPictureBlock(std::uint32_t size)
{
    DataIO::Slice block(DataIO::QVMemoryBlockFactory::instance().create(size, 16));
    KIV_ENFORCE(block.data() != nullptr, BadAlloc, L"Couldn't allocate output buffer.");
    KIV_ENFORCE(block.size() == size, BadAlloc, L"Allocated output buffer doesn't have correct size.");
    return block;
}

} // namespace

class ZuvoQPDecoder::Impl {
public:
    // Runs while the owner is still being built. The owner's bases, with the channel and
    // descriptors, exist by then, but its m_impl is not set yet, so configure must not call owner
    // methods that go through it, such as trackInfo.
    Impl(ZuvoQPDecoder& owner, const PictureTrackInfo_const_ptr& input, const PictureTrackInfo_const_ptr& output)
        : m_owner(owner)
    {
        configure(input, output);
    }

    PictureTrackInfo_const_ptr trackInfo() const { return m_outputTrackInfo; }
    std::uint32_t maxThreadsCount() const { return m_maxThreadsCount; }
    void setMaxThreadsCount(std::uint32_t count) { m_maxThreadsCount = count; }

    void decode(ElementUnit&& unit)
    {
        // The source may go on to the end of a GOP beyond the duration.
        if (m_owner.finished())
            return;
        m_metadataQueue.push_back(unit.metadata());
        if (std::optional<ElementUnit> picture = decodeUnit(unit))
            m_owner.writeSingleUncompressedFrame(std::move(*picture));
    }

    // Writes held pictures until the owner is finished or drainOne has none left. Testing finished
    // first avoids taking out a picture that would not be written. An intra-coded stream ends at
    // the first drainOne.
    void flush()
    {
        while (!m_owner.finished()) {
            std::optional<DataIO::Slice> picture = drainOne();
            if (!picture)
                return;
            ElementUnit::Metadata metadata;
            if (!m_metadataQueue.empty()) {
                metadata = m_metadataQueue.front();
                m_metadataQueue.pop_front();
            }
            m_owner.writeSingleUncompressedFrame(ElementUnit(std::move(*picture), metadata));
        }
    }

    // Empties the channel without writing; each drained block is released at once. Setting
    // m_firstFrame makes the next unit configure the threads and, for a long GOP, preset the
    // channel again. The data formats from configure stay as they are.
    void dropHeldPictures()
    {
        while (!m_owner.finished() && drainOne()) {
        }
        m_owner.m_channel->Flush(nullptr);
        m_firstFrame = true;
    }

private:
    void configure(const PictureTrackInfo_const_ptr& input, const PictureTrackInfo_const_ptr& desiredOutput)
    {
        VANTREL_LOG_INFO(L"Initializing ZuvoQPDecoder...");
        KIV_ENFORCE(input != nullptr, InvalidFormat, L"Invalid input picture track info handler.");
        KIV_ENFORCE(desiredOutput != nullptr, InvalidFormat, L"Invalid desired output picture track info handler.");

        const QPPictureMapping_ptr mapping =
            QPDataFormatManager::instance().createDecodeMapping(*input, *desiredOutput);
        KIV_ENFORCE(mapping != nullptr, OperationNotAllowed, L"Could not create valid decode mapping.");

        const PictureTrackInfo_ptr output = mapping->filledTargetTrackInfo();
        Handler::transformActiveAreaRectangle(*input, *output);
        Handler::transformGeometryBoxes(*input, *output, true);
        Handler::transformVideoLineMap(*input, *output);
        Handler::transformColorLevels(*input, *output);
        output->m_boundedEditUnitSize = 0;
        m_outputTrackInfo = output;

        m_compressedDataFormat = mapping->compressedDataFormat();
        m_uncompressedDataFormat = mapping->uncompressedDataFormat();
        // Computed after the transforms, from the finished output description. Each output block
        // gets this size, whatever the unit that is decoded into it.
        m_bytesPerLine = Handler::bytesPerLine(*output);
        m_outputBufferSize = Handler::uncompressedBufferSize(*output);

        IBufferDescriptor& uncompressed = *m_owner.m_uncompressedBufferDescriptor;
        const bool configured = QPSUCCEEDED(uncompressed.SetParameter(kRowBytes, m_bytesPerLine)) &&
                                QPSUCCEEDED(uncompressed.SetParameter(kInterFieldGapBytes, 0));
        KIV_ENFORCE(configured, IOError, L"Unable to configure Uncompressed Buffer Descriptor");

        // The source format comes first, so for decoding it is the compressed one; the encoder
        // passes the pair the other way round.
        const QPResult result = m_owner.m_channel->SetDataFormats(*m_compressedDataFormat, *m_uncompressedDataFormat);
        KIV_ENFORCE(QPSUCCEEDED(result), InvalidFormat,
                    L"Set Input and Output formats in decoder failed with error " << result);

        m_isLongGOP = QPDataFormatManager::isLongGOP(*m_compressedDataFormat);
        VANTREL_LOG_INFO(L"ZuvoQPDecoder is initialized.");
    }

    // Lets pellionThreadsCount combine the channel's own limit with the requested count. A failure
    // is returned, not raised, so decodeUnit reports either call with one message.
    QPResult configureThreads()
    {
        std::uint32_t threads = 1;
        if (const QPResult result = m_owner.m_channel->GetParameter(kMaxNumThreads, threads); !QPSUCCEEDED(result))
            return result;
        threads = pellionThreadsCount(threads, m_maxThreadsCount);
        VANTREL_LOG_INFO(L"Setting decoder to use " << threads << L" threads.");
        return m_owner.m_channel->SetParameter(kNumThreads, threads);
    }

    /// Attaches a new block as the output; the caller keeps the block.
    DataIO::Slice attachOutputBlock()
    {
        // The descriptor receives a bare address and size, so the slice must live until the
        // channel has written the picture.
        DataIO::Slice block = newPictureBlock(m_outputBufferSize);
        KIV_ENFORCE(QPSUCCEEDED(m_owner.m_uncompressedBufferDescriptor->AttachBuffer(block.data(), block.size())),
                    IOError, L"Error attaching memory block to the uncompressed descriptor.");
        return block;
    }

    std::uint32_t outputStatus() const
    {
        std::uint32_t status = 0;
        const QPResult result = m_owner.m_uncompressedBufferDescriptor->GetParameter(kBufferStatus, status);
        KIV_ENFORCE(QPSUCCEEDED(result), IOError, L"Error while getting output buffer status: " << result << L".");
        return status;
    }

    QPResult code(IBufferDescriptor& compressed, IBufferDescriptor& uncompressed)
    {
        return m_isLongGOP ? m_owner.m_channel->ExecuteStream(compressed, uncompressed)
                           : m_owner.m_channel->Execute(compressed, uncompressed);
    }

    std::optional<ElementUnit> decodeUnit(const ElementUnit& unit)
    {
        IBufferDescriptor& compressed = *m_owner.m_compressedBufferDescriptor;
        IBufferDescriptor& uncompressed = *m_owner.m_uncompressedBufferDescriptor;
        const DataIO::Slice input = unit.contiguousBuffer();
        DataIO::Slice block = attachOutputBlock();
        KIV_ENFORCE(QPSUCCEEDED(compressed.AttachBuffer(input.data(), input.size())), IOError,
                    L"Error attaching buffer to the compressed buffer descriptor.");

        // Set-up waits for the first unit because Preset takes the descriptor to which that unit
        // is attached. m_firstFrame is cleared last, so if a step throws, the next unit tries the
        // set-up again.
        if (m_firstFrame) {
            const QPResult threads = configureThreads();
            KIV_ENFORCE(QPSUCCEEDED(threads), IOError,
                        L"Configuring decoder used number of threads failed with error " << threads);
            if (m_isLongGOP) {
                const QPResult preset = m_owner.m_channel->Preset(compressed, *m_compressedDataFormat);
                KIV_ENFORCE(QPSUCCEEDED(preset), InvalidFormat,
                            L"Failed to configure decoder. The following error occurred while presetting first frame "
                            L"in decoder: "
                                << preset << L".");
            }
            VANTREL_LOG_INFO(L"Decoder is preloaded.");
            m_firstFrame = false;
        }

        const QPResult result = code(compressed, uncompressed);
        // The input is only lent for the call.
        compressed.ClearBuffer();
        uncompressed.Reset();
        if (m_isLongGOP) {
            KIV_ENFORCE(QPSUCCEEDED(result), IOError,
                        L"Error in IChannel::ExecuteStream decoder operation: " << result << L".");
            if (!holdsPicture(outputStatus())) {
                ++m_delayedFramesCount;
                return std::nullopt;
            }
        } else {
            KIV_ENFORCE(QPSUCCEEDED(result), IOError,
                        L"Error in IChannel::Execute decoder operation: " << result << L".");
        }
        return ElementUnit(std::move(block));
    }

    // Asks for one held picture by running ExecuteStream with no compressed input. From a count of
    // 2, two calls that give a picture bring it to 0, and a third returns without touching the
    // channel. The zero test also keeps the unsigned count from wrapping.
    std::optional<DataIO::Slice> drainOne()
    {
        if (!m_isLongGOP || m_delayedFramesCount == 0)
            return std::nullopt;
        IBufferDescriptor& compressed = *m_owner.m_compressedBufferDescriptor;
        IBufferDescriptor& uncompressed = *m_owner.m_uncompressedBufferDescriptor;
        DataIO::Slice block = attachOutputBlock();
        compressed.ClearBuffer();
        const QPResult result = m_owner.m_channel->ExecuteStream(compressed, uncompressed);
        KIV_ENFORCE(QPSUCCEEDED(result), IOError,
                    L"Error in IChannel::ExecuteStream decoder operation: " << result << L".");
        const std::uint32_t status = outputStatus();
        uncompressed.Reset();
        if (!holdsPicture(status))
            return std::nullopt;
        --m_delayedFramesCount;
        return block;
    }

    ZuvoQPDecoder& m_owner;
    bool m_firstFrame = true;
    bool m_isLongGOP = false;
    // Read when m_firstFrame is set, so a change in mid-stream waits for the next refresh.
    std::uint32_t m_maxThreadsCount = 0;
    std::uint64_t m_delayedFramesCount = 0;
    UzoPtr<IDataFormat> m_compressedDataFormat;
    UzoPtr<IDataFormat> m_uncompressedDataFormat;
    std::uint32_t m_bytesPerLine = 0;
    std::uint32_t m_outputBufferSize = 0;
    PictureTrackInfo_ptr m_outputTrackInfo;
    std::deque<ElementUnit::Metadata> m_metadataQueue;
};

// The input is copied into the base initialiser, not moved, because Impl still needs it. A null
// name is replaced first, since building a std::wstring from a null pointer is undefined.
ZuvoQPDecoder::ZuvoQPDecoder(const MediaSessionInternal& session, const wchar_t* name, PictureTrackInfo_const_ptr input,
                             PictureTrackInfo_const_ptr desiredOutput)
    : BaseDecoder(session, requireInput(input)),
      VantrelObjectHelper(std::wstring(name ? name : L"") + L"_ZuvoQPDecoder"),
      m_impl(std::make_unique<Impl>(*this, input, desiredOutput))
{
}

// Defined here because destroying the unique_ptr needs the complete Impl, which the header merely
// declares.
ZuvoQPDecoder::~ZuvoQPDecoder() = default;

EssenceTrackInfo_const_ptr ZuvoQPDecoder::trackInfo() const
{
    return m_impl->trackInfo();
}

void ZuvoQPDecoder::setMaxThreadsCount(std::uint32_t count)
{
    m_impl->setMaxThreadsCount(count);
}

std::uint32_t ZuvoQPDecoder::maxThreadsCount() const
{
    return m_impl->maxThreadsCount();
}

void ZuvoQPDecoder::decode(DataIO::ElementUnit&& unit)
{
    m_impl->decode(std::move(unit));
}

void ZuvoQPDecoder::flush()
{
    m_impl->flush();
}

// The held pictures belong to the old stream, so they have to leave the channel before the base
// class takes the new input.
void ZuvoQPDecoder::notifyRefresh(EssenceTrackInfo_const_ptr newInputTrackInfo)
{
    m_impl->dropHeldPictures();
    BaseDecoder::notifyRefresh(std::move(newInputTrackInfo));
}

// An input that the toggles do not leave to Pellion gets an empty list, so no target is offered
// for it. The goal does not narrow the answer.
std::list<PictureTrackInfo_ptr> ZuvoQPDecoderFactory::targetCapabilities(const PictureTrackInfo& input,
                                                                         const PictureTrackInfo*) const
{
    if (!isLeftToPellion(input, /*decoding=*/true))
        return {};
    return QPDataFormatManager::instance().queryDecodeTargetCapabilities(input);
}

// The constructor configures the channel, so a pair without a valid mapping throws here and not at
// the first unit.
Processor_ptr ZuvoQPDecoderFactory::createTransformProcessor(const MediaSessionInternal& session, const wchar_t* name,
                                                             const UpstreamControls&, PictureTrackInfo_const_ptr input,
                                                             PictureTrackInfo_const_ptr output) const
{
    VANTREL_LOG_INFO(L"ZuvoQPDecoderFactory created ZuvoQPDecoder.");
    return std::make_shared<ZuvoQPDecoder>(session, name, std::move(input), std::move(output));
}

PictureTrackInfo_ptr ZuvoQPDecoderFactory::nativeCompressedFormat(const PictureTrackInfo& compressed) const
{
    return QPDataFormatManager::instance().queryNativeCompressedTrackInfo(compressed);
}

} // namespace Vantrel::Processors

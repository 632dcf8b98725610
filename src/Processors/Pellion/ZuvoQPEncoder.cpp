/*
 * Compresses pictures through a Pellion channel and writes them on as units. The constructor
 * settles formats, buffer size and threads, after which encode makes one channel call per picture,
 * with a new output block. An intra-coded target yields one unit per call, cut to the size that
 * the descriptor reports. A long-GOP target may yield none, one or several, so encode and flush
 * share writeLongGOPOutput, which splits the block by the list in m_frameInfoBuffer. Descriptors
 * and list are reused, so the output has to be written before the next call.
 */
#include "Processors/Pellion/ZuvoQPEncoder.h"

#include "DataFormats/QPDataFormatManager.h"
#include "DataIO/ElementUnit.h"
#include "DataIO/QVMemoryBlockFactory.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Model/PictureTrackInfo.h"

#include <algorithm>

namespace Vantrel::Processors {

namespace {

using namespace Pellion;
using DataIO::ElementUnit;
using Handler = PictureTrackInfoHandler;

/// Room for the list of the pictures that one call gives.
constexpr std::size_t frameInfoSize = 0x690;
/// Of the buffers that travel between processors.
constexpr std::uintptr_t bufferAlignment = 16;
/// A long-GOP call may give several pictures.
constexpr std::uint32_t longGOPOutputPictures = 4;

constexpr std::uint32_t tag_ByteCount = kTag_ByteCount;
// Tags that pictureOffsets steps over within an entry. A tag that is neither here nor
// kTag_ByteOffset ends the reading of that entry, so a tag that can come before the offset has to
// be listed.
constexpr std::uint32_t passedOverTags[] = {16, 17, tag_ByteCount};

PictureTrackInfo_const_ptr requireTarget(PictureTrackInfo_const_ptr target)
{
    KIV_ENFORCE(target != nullptr, InvalidValue, L"Empty target picture track info handler is not expected.");
    return target;
}

std::uint32_t totalSizeOf(const IBufferDescriptor& descriptor, const wchar_t* failure)
{
    std::uint32_t size = 0;
    const QPResult result = descriptor.GetParameter(kTotalSize, size);
    KIV_ENFORCE(QPSUCCEEDED(result), IOError, failure << result << L".");
    return size;
}

} // namespace

// The source is copied twice, not moved, because both the base and the member take it. Set-up runs
// in the body, when the default initialisers of the later members are done and can no longer
// overwrite its results.
ZuvoQPEncoder::ZuvoQPEncoder(const MediaSessionInternal& session, PictureTrackInfo_const_ptr source,
                             PictureTrackInfo_const_ptr desiredTarget)
    : BaseEncoder(session, source), VantrelObjectHelper(L"ZuvoQPEncoder"), m_sourcePictureTrackInfo(source),
      m_desiredTargetPictureTrackInfo(requireTarget(std::move(desiredTarget)))
{
    initialize();
    m_initialized = true;
}

ZuvoQPEncoder::~ZuvoQPEncoder() = default;

EssenceTrackInfo_const_ptr ZuvoQPEncoder::trackInfo() const
{
    return m_targetPictureTrackInfo;
}

void ZuvoQPEncoder::initialize()
{
    VANTREL_LOG_INFO(L"Initializing encoder...");
    const PictureTrackInfo& source = *m_sourcePictureTrackInfo;
    const QPPictureMapping_ptr mapping =
        QPDataFormatManager::instance().createEncodeMapping(source, *m_desiredTargetPictureTrackInfo);
    KIV_ENFORCE(mapping != nullptr, OperationNotAllowed, L"Could not create valid QPDataFormatMapping.");
    const UzoPtr<IDataFormat> uncompressed = mapping->uncompressedDataFormat();
    KIV_ENFORCE(!uncompressed.isNull(), OperationNotAllowed, L"Could not create uncompressed data format.");
    const UzoPtr<IDataFormat> compressed = mapping->compressedDataFormat();
    KIV_ENFORCE(!compressed.isNull(), OperationNotAllowed, L"Could not create compressed data format.");

    const PictureTrackInfo_ptr target = mapping->filledTargetTrackInfo();
    Handler::transformActiveAreaRectangle(source, *target);
    Handler::transformGeometryBoxes(source, *target, true);
    Handler::transformColorLevels(source, *target);
    m_targetPictureTrackInfo = target;

    QPResult result = m_channel->SetDataFormats(*uncompressed, *compressed);
    KIV_ENFORCE(QPSUCCEEDED(result), OperationNotAllowed,
                L"Setting data formats to Pellion failed failed with error: " << result << L".");

    // flush takes a non-empty list buffer as the sign of a long-GOP target, so the buffer must
    // stay empty for an intra-coded one.
    m_isLongGOP = QPDataFormatManager::isLongGOP(*compressed);
    if (m_isLongGOP)
        m_frameInfoBuffer.assign(frameInfoSize, 0);

    std::uint32_t maxFrameSize = 0;
    KIV_ENFORCE(QPSUCCEEDED(compressed->GetParameter(kMaxCompressedFrameSize, maxFrameSize)), OperationNotAllowed,
                L"Could not get maximum compressed frame size.");
    // An intra-coded call needs room for one picture of the largest size, a long-GOP call for
    // four: a maximum of 500000 bytes gives a block of 2000000.
    m_outputBufferSize = m_isLongGOP ? longGOPOutputPictures * maxFrameSize : maxFrameSize;

    std::uint32_t threads = 1;
    result = m_channel->GetParameter(kMaxNumThreads, threads);
    KIV_ENFORCE(QPSUCCEEDED(result), OperationNotAllowed,
                L"Failed to configure number of encoding threads with error: " << result << L".");
    // setMaxThreadsCount cannot run before the constructor ends, so there is no requested count
    // yet and 0 is passed in its place.
    threads = pellionThreadsCount(threads, 0);
    VANTREL_LOG_INFO(L"Setting encoder to use " << threads << L" threads.");
    result = m_channel->SetParameter(kNumThreads, threads);
    KIV_ENFORCE(QPSUCCEEDED(result), OperationNotAllowed,
                L"Failed to configure number of encoding threads with error: " << result << L".");
    VANTREL_LOG_INFO(L"Encoder is initialized.");
}

// Takes a new block for each channel call, because the units written on are slices of it. The
// descriptor gets a bare address, so the caller must hold the returned slice until the output is
// written.
DataIO::Slice ZuvoQPEncoder::attachOutputBlock()
{
    DataIO::Slice block(DataIO::QVMemoryBlockFactory::instance().create(m_outputBufferSize, bufferAlignment));
    const QPResult result = m_compressedBufferDescriptor->AttachBuffer(block.data(), block.size());
    KIV_ENFORCE(QPSUCCEEDED(result), IOError,
                (m_isLongGOP ? L"Error in encoder operation (LGOP): " : L"Error in encoder operation: ")
                    << result << L".");
    return block;
}

void ZuvoQPEncoder::attachFrameList()
{
    m_compressedBufferDescriptor->SetFrameInfo(m_frameInfoBuffer);
}

void ZuvoQPEncoder::encode(DataIO::ElementUnit&& unit)
{
    KIV_ENFORCE(m_initialized, OperationNotAllowed, L"Encoder must be initialized before encoding.");
    // The units written below are built from their bytes alone, so an offset in the metadata would
    // be lost; any value but 0 is refused.
    KIV_ENFORCE(unit.metadata().m_posTableOffsetInSeconds == 0, NotImplemented,
                L"posTableOffset not supported by ZuvoQPEncoder.");
    const DataIO::Slice input = unit.contiguousBuffer();
    // An address that ends in hexadecimal 0 passes, and one that ends in 8 is refused. The size
    // must then match exactly, so a longer buffer is refused as well as a shorter one.
    KIV_ENFORCE(reinterpret_cast<std::uintptr_t>(input.data()) % bufferAlignment == 0, BadAlloc,
                L"Input buffer misaligned.");
    KIV_ENFORCE(input.size() == Handler::uncompressedBufferSize(*m_sourcePictureTrackInfo), BadAlloc,
                L"Input buffer size is too small.");

    const DataIO::Slice block = attachOutputBlock();
    QPResult result = m_uncompressedBufferDescriptor->AttachBuffer(input.data(), input.size());
    if (m_isLongGOP) {
        KIV_ENFORCE(QPSUCCEEDED(result), IOError, L"Error in encoder operation (LGOP): " << result << L".");
        attachFrameList();
        result = m_channel->ExecuteStream(*m_uncompressedBufferDescriptor, *m_compressedBufferDescriptor);
        // Comes before the check, so the descriptor is reset even when the call failed and the
        // next line throws.
        m_uncompressedBufferDescriptor->Reset();
        KIV_ENFORCE(QPSUCCEEDED(result), IOError, L"Error in encoder operation (LGOP): " << result << L".");
        writeLongGOPOutput(block);
        return;
    }

    KIV_ENFORCE(QPSUCCEEDED(result), IOError, L"Error in encoder operation: " << result << L".");
    result = m_channel->Execute(*m_uncompressedBufferDescriptor, *m_compressedBufferDescriptor);
    m_uncompressedBufferDescriptor->Reset();
    KIV_ENFORCE(QPSUCCEEDED(result), IOError, L"Error in encoder operation: " << result << L".");
    const std::uint32_t size = totalSizeOf(*m_compressedBufferDescriptor, L"Error in encoder operation: ");
    m_compressedBufferDescriptor->Reset();
    // Keeps the slice inside the block: with a block of 500000 bytes, a reported size of 120000
    // gives a unit of 120000 bytes, while 500001 throws.
    KIV_ENFORCE(size <= block.size(), IOError, L"Error in encoder operation: the picture exceeds its buffer.");
    writeSingleCompressedFrame(ElementUnit(block.subSlice(0, size)));
}

// Pellion gives what it holds in one call.
bool ZuvoQPEncoder::flush()
{
    // An empty list buffer means an intra-coded target, whose pictures were already written by
    // encode.
    if (m_frameInfoBuffer.empty())
        return false;
    KIV_ENFORCE(m_initialized, OperationNotAllowed, L"Encoder must be initialized before encoding.");
    const DataIO::Slice block = attachOutputBlock();
    attachFrameList();
    const QPResult result = m_channel->Flush(m_compressedBufferDescriptor.inArg());
    KIV_ENFORCE(QPSUCCEEDED(result), IOError, L"Error in encoder operation (LGOP): " << result << L".");
    writeLongGOPOutput(block);
    return false;
}

// Splits the output of the last call into units. A total of 0 is no error: Pellion has kept the
// picture back, and nothing is written. With a count below two the list is not read, and the whole
// output becomes one unit.
void ZuvoQPEncoder::writeLongGOPOutput(const DataIO::Slice& block)
{
    const std::uint32_t totalSize = totalSizeOf(*m_compressedBufferDescriptor, L"Error in encoder operation (LGOP): ");
    std::uint32_t pictures = 0;
    const QPResult result = m_compressedBufferDescriptor->GetParameter(kNumFrameInfo, pictures);
    m_compressedBufferDescriptor->Reset();
    KIV_ENFORCE(QPSUCCEEDED(result), IOError, L"Error in encoder operation (LGOP): " << result << L".");
    KIV_ENFORCE(totalSize <= block.size(), IOError,
                L"Error in encoder operation (LGOP): the pictures exceed their buffer.");
    if (totalSize == 0)
        return;
    if (pictures < 2) {
        writeSingleCompressedFrame(ElementUnit(block.subSlice(0, totalSize)));
        return;
    }
    const std::vector<std::uint32_t> offsets = pictureOffsets(pictures, totalSize);
    // Offsets 0, 400 and 650 with a total of 900 arrive as 0, 400, 650, 900 and give units of 400,
    // 250 and 250 bytes. There is one entry more than there are pictures, hence the bound on i +
    // 1.
    for (std::size_t i = 0; i + 1 < offsets.size(); ++i)
        writeSingleCompressedFrame(ElementUnit(block.subSlice(offsets[i], offsets[i + 1] - offsets[i])));
}

/// The start of each picture in the output, and its end.
std::vector<std::uint32_t> ZuvoQPEncoder::pictureOffsets(std::uint32_t pictures, std::uint32_t totalSize)
{
    ISampleDescription& list = *m_sampleDescription;
    list.SetData(m_frameInfoBuffer);
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t picture = 0; picture < pictures; ++picture) {
        const QPResult entry = list.NextEntry();
        KIV_ENFORCE(QPSUCCEEDED(entry), IOError, L"Error in encoder operation (LGOP): " << entry << L".");
        std::uint32_t offset = 0;
        std::uint32_t tag = 0;
        std::uint32_t value = 0;
        while (QPSUCCEEDED(list.NextTag(tag, value))) {
            if (tag == kTag_ByteOffset)
                offset = value;
            else if (std::ranges::count(passedOverTags, tag) == 0)
                break;
        }
        offsets.push_back(offset);
    }
    list.Reset();
    // The total ends the last picture and, being part of the order check, also limits every offset
    // to the output. Without that check, a falling pair would wrap the unsigned subtraction in
    // writeLongGOPOutput into a huge length.
    offsets.push_back(totalSize);
    // A picture is never cut outside the output.
    KIV_ENFORCE(std::ranges::is_sorted(offsets), IOError,
                L"Error in encoder operation (LGOP): the pictures are listed out of order.");
    return offsets;
}

// Works back from the compressed output to the sources that can feed it. The list is empty when
// the toggles do not leave this output to Pellion.
std::list<PictureTrackInfo_ptr> ZuvoQPEncoderFactory::sourceCapabilities(const PictureTrackInfo& output) const
{
    if (!isLeftToPellion(output, /*decoding=*/false))
        return {};
    return QPDataFormatManager::instance().queryEncodeSourceCapabilities(output);
}

// The name is not used, as the encoder gives its helper base a fixed one. Construction includes
// the whole set-up, so a pair that Pellion refuses throws here.
Processor_ptr ZuvoQPEncoderFactory::createTransformProcessor(const MediaSessionInternal& session, const wchar_t*,
                                                             const UpstreamControls&, PictureTrackInfo_const_ptr input,
                                                             PictureTrackInfo_const_ptr output) const
{
    VANTREL_LOG_INFO(L"ZuvoQPEncoderFactory created ZuvoQPEncoder.");
    return std::make_shared<ZuvoQPEncoder>(session, std::move(input), std::move(output));
}

PictureTrackInfo_ptr ZuvoQPEncoderFactory::nativeCompressedFormat(const PictureTrackInfo& compressed) const
{
    return QPDataFormatManager::instance().queryNativeCompressedTrackInfo(compressed);
}

} // namespace Vantrel::Processors

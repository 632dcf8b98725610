/*
 * Builds the Pellion components that a processor holds, and decides which formats and how many
 * threads go to the Pellion codecs. Construction asks one component factory for two buffer
 * descriptors, a channel and a sample description, and throws if one is refused; destruction lets
 * them go in reverse. The two free functions at the end use no processor: one filters formats by
 * feature toggles, the other caps a thread count.
 */
#include "Processors/Pellion/ZuvoQPProcessor.h"

#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Model/PictureTrackInfo.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/UzoUtils.h"
#include "platform/Components/ComponentFactory.h"
#include "platform/Machine/Cpus.h"

#include <Vantrel/Features.h>

#include <algorithm>

namespace Vantrel::Processors {

namespace {

// Fills one member or throws. The member is emptied first, so a failed creation leaves no earlier
// component in it.
template <class Interface>
void create(UzoPtr<Interface>& component, IUzoComponentFactory& factory, const _uzoUID& classId, const wchar_t* what)
{
    component.reset();
    component = Jovix::Uzo::createComponent<Interface>(factory, classId);
    KIV_ENFORCE(!component.isNull(), OperationNotAllowed, L"Error creating " << what << L" component!");
}

} // namespace

ZuvoQPProcessor::ZuvoQPProcessor()
{
    // No destructor runs for an object whose constructor threw, so what was made before the
    // failure is released here.
    try {
        initZuvoPellion();
    } catch (...) {
        release();
        throw;
    }
}

ZuvoQPProcessor::~ZuvoQPProcessor()
{
    release();
}

void ZuvoQPProcessor::initZuvoPellion()
{
    using namespace Pellion;
    const UzoPtr<IUzoComponentFactory> factory = Utilities::uzoComponentFactory();
    KIV_ENFORCE(!factory.isNull(), IOError, L"Error instantiating IID_IVornComponentFactory!");
    create(m_compressedBufferDescriptor, *factory, VornCompID_BufferDescriptor, L"compressed buffer descriptor");
    create(m_uncompressedBufferDescriptor, *factory, VornCompID_BufferDescriptor, L"uncompressed buffer descriptor");
    create(m_channel, *factory, VornCompID_Channel, L"channel");
    create(m_sampleDescription, *factory, UzoCompID_SampleDescription, L"sample description");
}

void ZuvoQPProcessor::release()
{
    // Reverse of the creation order. After a failed construction some of these were never filled.
    m_sampleDescription.reset();
    m_channel.reset();
    m_uncompressedBufferDescriptor.reset();
    m_compressedBufferDescriptor.reset();
}

void ZuvoQPProcessor::setNumWorkers(std::uint32_t count)
{
    // Nothing is stored, as `numWorkers` is a constant 1; 0 is refused like 2.
    KIV_ENFORCE(count == 1, NotImplemented, L"Pellion processors can only have 1 worker internally.");
}

} // namespace Vantrel::Processors

namespace Vantrel::Processors {

bool isLeftToPellion(const PictureTrackInfo& compressed, bool decoding)
{
    using Handler = PictureTrackInfoHandler;
    using Utilities::isFeatureActive;
    namespace Features = Utilities::Features;
    const auto encoding = compressed.m_pictureEssenceEncoding;
    // A range test, so it relies on the order of the enumerators between these two.
    const bool isRP2027 = encoding >= PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_AVC_INTRA_50 &&
                          encoding <= PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_XAVC_INTRA_100;
    const bool isMPEG2 = decoding ? Handler::essenceEncodingFamily(compressed) == PICTUREESSENCEENCODINGFAMILY_MPEG_2
                                  : Handler::isMPEG2(compressed);
    if (isFeatureActive(Features::KX_AVC_RP2027) && isRP2027)
        return false;
    if (Handler::isQvxHD(compressed))
        return false;
    if (isFeatureActive(Features::KX_DV) && Handler::isDV(compressed))
        return false;
    if (Handler::isH264(compressed) || Handler::isJ2K(compressed))
        return false;
    if (isFeatureActive(Features::KX_JFIF) && Handler::isJFIF(compressed))
        return false;
    if (isFeatureActive(Features::KX_MPEG2) && isMPEG2)
        return false;
    // A compressed format that no test above claimed is left to Pellion, such as MPEG-2 while
    // `KX_MPEG2` is off; an uncompressed one gives false.
    return Handler::isCompressed(compressed);
}

std::uint32_t pellionThreadsCount(std::uint32_t codecMaximum, std::uint32_t limit)
{
    std::uint32_t threads = codecMaximum;
    threads = std::min(threads, Machine::usableCpuCount());
    // With a codec maximum of 16 and 12 usable CPUs, limits 0, 4 and 20 give 12, 4 and 12.
    if (limit != 0 && limit < threads)
        threads = limit;
    return threads;
}

} // namespace Vantrel::Processors

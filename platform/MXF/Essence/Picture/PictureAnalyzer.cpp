/*
 * Keeps the first acceptable picture format and makes it the reference for the track. Later
 * formats are compared with it but never replace it, and the stream's edit rate and the descriptor
 * are both derived from it. Until a format is accepted, `format` throws and the stream's rate is
 * 0.
 */
#include "platform/MXF/Essence/Picture/PictureAnalyzer.h"

#include "platform/MXF/Metadata/PartitionMetadata.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"
#include "platform/MXF/Types/Enforce.h"

#include <utility>

namespace MXF::SDK::GenericContainer {
namespace {

std::string toText(const Templates::Rational32& rate)
{
    return std::to_string(rate.numerator()) + "/" + std::to_string(rate.denominator());
}

} // namespace

using namespace Metadata::Structural;

PictureAnalyzer::PictureAnalyzer(DataIO::SliceSource_ptr source, const char* codingName)
    : EssenceAnalyzer(std::move(source)), m_codingName(codingName)
{
}

const PictureFormat& PictureAnalyzer::format() const
{
    MXF_ENFORCE(m_format.has_value(), Exceptions::OperationNotAllowed, "The analyser has not been preloaded.");
    return *m_format;
}

void PictureAnalyzer::acceptFormat(const PictureFormat& found)
{
    constexpr std::uint32_t maxSide = 1 << 17;
    if (m_format) {
        if (validates() && !m_format->hasSameSamples(found))
            reject("the raster or the sampling changes");
        // Without validation a differing format is ignored silently, and the first one stays in
        // force.
        return;
    }
    if (found.width == 0 || found.height == 0 || found.width > maxSide || found.height > maxSide)
        reject("the picture size is impossible");

    // A rate of 0 means none on either side, so one of the two suffices. Given 25 and found
    // 30000/1001 throws, while given 25 and found 0 passes and leaves the stored rate at 0.
    const Templates::Rational32 given = editRate();
    if (given <= 0 && found.frameRate <= 0)
        reject("it states no frame rate, and none is given");
    if (given != 0 && found.frameRate != 0 && given != found.frameRate) {
        throw Exceptions::EditRateMismatch("The edit rate " + toText(given) + " differs from the rate " +
                                           toText(found.frameRate) + " of the " + m_codingName + " stream.");
    }
    // Stored only after all checks, so a refused format leaves the analyser without one.
    m_format = found;
}

FileDescriptor* PictureAnalyzer::createDescriptor(Metadata::PartitionMetadata& metadata)
{
    GenericPictureEssenceDescriptor* descriptor = nullptr;
    // Whatever is not YCbCr, XYZ included, takes the RGBA descriptor.
    if (format().components == PictureFormat::Components::YCbCr)
        descriptor = &metadata.create<CDCIEssenceDescriptor>();
    else
        descriptor = &metadata.create<RGBAEssenceDescriptor>();
    describe(*descriptor);
    return descriptor;
}

void PictureAnalyzer::describe(GenericPictureEssenceDescriptor& descriptor) const
{
    format().describe(descriptor);
    // Must follow `format().describe`, which sets the coding from the format alone and would
    // overwrite this choice.
    descriptor.pictureEssenceCoding(codingOr(format().coding));
}

Templates::Rational32 PictureAnalyzer::streamEditRate() const
{
    return m_format ? m_format->frameRate : 0;
}

void PictureAnalyzer::reject(const std::string& reason) const
{
    throw Exceptions::InvalidFormat("The essence is not valid " + std::string(m_codingName) + " near byte " +
                                    std::to_string(m_reader.absoluteOffset()) + ": " + reason + ".");
}

} // namespace MXF::SDK::GenericContainer

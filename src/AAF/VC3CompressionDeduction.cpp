/*
 * Reads the compression ID from the first sample of the media and turns it into the picture's
 * encoding, for VC-3 whose encoding is still unknown.
 */
#include "AAF/VC3CompressionDeduction.h"

#include "Kiv/Assert.h"
#include "Utilities/Media/QvxUtils.h"
#include "platform/AAF/Descriptors/MediaInfo.h"
#include "platform/AAF/Media/MediaIF.h"
#include "platform/MXF/Essence/Picture/VC3EssenceAnalyzer.h"

#include <optional>

namespace Vantrel::AAF {

namespace Moravel = Moravel14::Zuvo::Generic;

void deduceVC3Compression(PictureTrackInfo& picture, const Moravel::Descriptors::FileDescriptor& descriptor,
                          const std::function<Moravel::MediaIF&()>& media, const std::wstring& path)
{
    if (picture.m_pictureEssenceEncoding != PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_UNKNOWN ||
        !Moravel::Descriptors::MediaInfoComputeVisitor(descriptor).isQvxHD())
        return;
    Moravel::MediaIF& read = media();
    // Sample 0 is read only if there is one; otherwise an empty slice goes through the same steps
    // and ends in the throw below.
    const MXF::SDK::DataIO::Slice frame = read.GetSampleCount() > 0 ? read.ReadSample(0) : MXF::SDK::DataIO::Slice();
    const std::optional<std::uint32_t> compressionID = MXF::SDK::GenericContainer::VC3::compressionIDOf(frame.bytes());
    // Empty in two cases: the frame gave no ID, or its ID maps to no encoding. Both throw before
    // the picture is changed.
    const auto encoding = compressionID ? Utilities::encodingOfCompressionID(*compressionID) : std::nullopt;
    if (!encoding)
        KIV_THROW(InvalidFormat, L"The VC-3 of '" << path
                                                  << L"' names no compression ID, and its first frame gives none that "
                                                     L"is known.");
    picture.m_pictureEssenceEncoding = *encoding;
    // Has to follow the assignment, because the picture is all this call gets to work from.
    Utilities::updateQvxHDChromaSubSampling(picture);
}

} // namespace Vantrel::AAF

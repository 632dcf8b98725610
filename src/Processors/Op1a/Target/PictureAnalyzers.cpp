// The picture analysers of the codings that need no flavour of the target processor.
#include "Processors/Op1a/MXFTargetProcessor.h"

#include "DataIO/ElementUnitSliceSource.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "IMF/Validation/IMFApplicationProResValidator.h"
#include "Kiv/Assert.h"
#include "Processors/Op1a/Customizers/PictureAnalyzerCustomizer.h"
#include "Processors/Op1a/Target/AnalyzerFailover.h"
#include "Utilities/Media/EssenceUtilities.h"
#include "Utilities/Media/PictureEssenceCodingMapping.h"
#include "platform/MXF/Essence/Picture/DVEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/MPEG2VideoEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/ProResEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/QvxUncompressedEssenceAnalyzer.h"
#include "platform/MXF/Essence/Picture/VC3EssenceAnalyzer.h"
#include "platform/MXF/Metadata/Structural/PictureDescriptors.h"

namespace Vantrel::Processors::Op1a {

using namespace MXF::SDK::GenericContainer;

namespace {

using MXF::SDK::DataIO::SliceSource_ptr;

/// Takes it from the track whether pictures are predicted, which the start of a stream does not tell.
class MPEG2VideoEssenceAnalyzerCustomized final
    : public PictureAnalyzerCustomizer<MPEG::MPEG2Video::MPEG2VideoEssenceAnalyzer> {
public:
    // The source is moved into the base class, but the track is only referenced, so it can still
    // be read afterwards for the member below. Every track that is not D-10 compatible counts as
    // having temporal dependencies.
    MPEG2VideoEssenceAnalyzerCustomized(SliceSource_ptr source, const PictureTrackInfo_const_ptr& track,
                                        const ConstraintFlags& flags)
        : PictureAnalyzerCustomizer(std::move(source), track, flags),
          m_containsTemporalDependencies(!PictureTrackInfoHandler::isD10Compatible(*track))
    {
    }

    // Answers from the track's value fixed at construction, so the result is the same before and
    // after the stream has been parsed.
    bool containsTemporalDependencies() const override { return m_containsTemporalDependencies; }

private:
    const bool m_containsTemporalDependencies;
};

/// Names the track's profile, and holds an IMF track file to its application.
class ProResEssenceAnalyzerCustomized final : public PictureAnalyzerCustomizer<ProRes::ProResEssenceAnalyzer> {
public:
    // The depth goes straight to the base class, so the caller must have replaced an unknown depth
    // already.
    ProResEssenceAnalyzerCustomized(SliceSource_ptr source, const PictureTrackInfo_const_ptr& track,
                                    const ConstraintFlags& flags, std::uint32_t componentDepth)
        : PictureAnalyzerCustomizer(std::move(source), track, flags, componentDepth)
    {
        // The track is checked here, before a descriptor exists; the finished descriptor is
        // checked later in customizePictureDescriptor.
        if (customizer().applyIMFConstraint())
            m_validator.validatePictureTrackInfo(*track);
        // The mapping may give no coding for a track. The analyzer's own coding is then left as it
        // is.
        if (const auto coding = Utilities::Media::PictureEssenceCodingMapping::computeEssenceCoding(*track))
            essenceCoding(*coding);
    }

private:
    void customizePictureDescriptor(Structural::GenericPictureEssenceDescriptor& descriptor) override
    {
        // The base class must run first, so that the validator sees the descriptor with the
        // customizer's changes already made.
        PictureAnalyzerCustomizer::customizePictureDescriptor(descriptor);
        if (!customizer().applyIMFConstraint())
            return;

        // The descriptor is only read here. The validator has a separate check for each of the two
        // kinds, so the kind is found by casting; a descriptor of neither kind is refused rather
        // than passed unchecked.
        if (const auto* cdci = dynamic_cast<const Structural::CDCIEssenceDescriptor*>(&descriptor)) {
            m_validator.validateCDCIEssenceDescriptor(*cdci);
        } else if (const auto* rgba = dynamic_cast<const Structural::RGBAEssenceDescriptor*>(&descriptor)) {
            m_validator.validateRGBAEssenceDescriptor(*rgba);
        } else {
            KIV_THROW(InvalidFormat, L"GenericPictureEssenceDescriptor for the provided ProRes IMF track file is "
                                     L"neither of CDCI nor RGBA descriptor kind.");
        }
    }

    IMF::IMFApplicationProResValidator m_validator;
};

// One match is enough. Both requirePictureAnalyzer and createMPEG2Analyzer depend on this test
// through requireWrappedMPEG2, so a new MPEG-2 flavour has to be admitted here.
bool isWrappedMPEG2(const PictureTrackInfo& track)
{
    return PictureTrackInfoHandler::isD10Compatible(track) || PictureTrackInfoHandler::isXDCAMLike(track) ||
           PictureTrackInfoHandler::isXDCAM(track);
}

/// Says what the pictures are where their coding is not read, as "Unknown" alone would not.
[[noreturn]] void refuseFamily(const PictureTrackInfo& track)
{
    // Stays empty when the track has no unread coding, and the message then ends after the
    // family's name.
    std::wstring unread;
    if (track.m_unreadCoding) {
        const std::wstring name =
            Utilities::Media::PictureEssenceCodingMapping::nameOfUnreadCoding(*track.m_unreadCoding);
        // The parentheses limit the choice to the end of the sentence. A name starting with
        // "MPEG-2" gets the list of accepted flavours, any other name just the full stop.
        unread =
            L" The input's pictures are " + name + L", a coding that the library does not read" +
            (name.starts_with(L"MPEG-2") ? L": OP1a files take MPEG-2 as D-10, XDCAM and long GOP of high level only."
                                         : L".");
    }
    KIV_THROW(NotImplemented, L"No analyzer implemented for this picture essence family: "
                                  << Kiv::Basic::enumToWString(track.m_pictureEssenceEncoding) << L"." << unread);
}

/// Names the coding, which "Unknown" is for MPEG-2 of profiles and levels that are not read.
void requireWrappedMPEG2(const PictureTrackInfo& track)
{
    if (!isWrappedMPEG2(track))
        KIV_THROW(NotImplemented, L"No analyzer implemented for provided MPEG2 bitstream ("
                                      << Kiv::Basic::enumToWString(track.m_pictureEssenceEncoding)
                                      << L"): OP1a files take MPEG-2 as D-10, XDCAM and long GOP of high level only.");
}

} // namespace

// Answers from the track alone, without a source, whether createAnalyzerForPictureTrack has a
// branch for it. The two switches must list the same families: one added only there would still be
// refused here, and one added only here would be accepted and then fail when its analyzer is made.
void MXFTargetProcessor::requirePictureAnalyzer(const PictureTrackInfo& track)
{
    switch (PictureTrackInfoHandler::essenceEncodingFamily(track)) {
    case PICTUREESSENCEENCODINGFAMILY_VC3:
    case PICTUREESSENCEENCODINGFAMILY_QVX_UNCOMPRESSED:
    case PICTUREESSENCEENCODINGFAMILY_DV:
    case PICTUREESSENCEENCODINGFAMILY_PRORES: return;
    case PICTUREESSENCEENCODINGFAMILY_MPEG_2: requireWrappedMPEG2(track); return;
    default: refuseFamily(track);
    }
}

// Besides returning the analyzer, this can change m_kagSize: VC-3 and D-10 pictures set it to the
// sector size, the other codings leave it alone.
EssenceAnalyzer_ptr MXFTargetProcessor::createAnalyzerForPictureTrack(PictureTrackInfo_const_ptr track,
                                                                      DataIO::ElementUnitSource_ptr source)
{
    const auto slices = std::make_shared<DataIO::ElementUnitSliceSource>(std::move(source));
    switch (PictureTrackInfoHandler::essenceEncodingFamily(*track)) {
    case PICTUREESSENCEENCODINGFAMILY_VC3: m_kagSize = sectorKAGSize; return createVC3Analyzer(track, slices);
    case PICTUREESSENCEENCODINGFAMILY_QVX_UNCOMPRESSED:
        // The edit rate is a constructor argument for this analyzer, as it is for VC-3, whereas
        // ProRes has it set after construction.
        return std::make_shared<PictureAnalyzerCustomizer<QvxUncompressed::QvxUncompressedEssenceAnalyzer>>(
            slices, track, m_constraintFlags, track->m_editRate);
    case PICTUREESSENCEENCODINGFAMILY_DV: {
        const auto analyzer =
            std::make_shared<PictureAnalyzerCustomizer<DV::DVEssenceAnalyzer>>(slices, track, m_constraintFlags);
        // Validation is turned off for DV at once, without a first attempt that validates, unlike
        // VC-3.
        analyzer->validate(false);
        return analyzer;
    }
    case PICTUREESSENCEENCODINGFAMILY_MPEG_2: return createMPEG2Analyzer(track, slices);
    case PICTUREESSENCEENCODINGFAMILY_PRORES: return createProResAnalyzer(track, slices);
    // refuseFamily never returns, so no return statement is needed after the switch.
    default: refuseFamily(*track);
    }
}

EssenceAnalyzer_ptr MXFTargetProcessor::createMPEG2Analyzer(PictureTrackInfo_const_ptr track, SliceSource_ptr source)
{
    // Built for each MPEG-2 track before its flavour is looked at; a track that is neither D-10
    // nor XDCAM-like then leaves by the exception below.
    const auto analyzer =
        std::make_shared<MPEG2VideoEssenceAnalyzerCustomized>(std::move(source), track, m_constraintFlags);
    if (PictureTrackInfoHandler::isD10Compatible(*track)) {
        // D-10 gets an upper bound for its edit units, worked out from coding and edit rate. Other
        // MPEG-2 gets no bound here, as long GOP pictures differ in size.
        analyzer->boundedEditUnitSize(static_cast<std::uint32_t>(
            Utilities::EssenceUtilities::GetMaximumIMXFrameSize(track->m_pictureEssenceEncoding, track->m_editRate)));
        m_kagSize = sectorKAGSize;
    } else {
        requireWrappedMPEG2(*track);
    }
    return analyzer;
}

EssenceAnalyzer_ptr MXFTargetProcessor::createProResAnalyzer(PictureTrackInfo_const_ptr track, SliceSource_ptr source)
{
    // Stands in when the track reports a depth of 0: a depth of 10 is passed on as 10, a depth of
    // 0 becomes 8.
    constexpr std::uint32_t defaultDepth = 8;
    const std::uint32_t depth = PictureTrackInfoHandler::componentDepth(*track);

    // The lambda captures the track and depth by reference, so it must not be kept beyond this
    // call. It builds from the source it is handed, not from the one given to this method, which
    // has been moved away.
    return tryCreateAnalyzerSettingEditRate(std::move(source), [&](SliceSource_ptr recorded) {
        auto analyzer = std::make_shared<ProResEssenceAnalyzerCustomized>(std::move(recorded), track, m_constraintFlags,
                                                                          depth != 0 ? depth : defaultDepth);
        analyzer->editRate(track->m_editRate);
        return analyzer;
    });
}

EssenceAnalyzer_ptr MXFTargetProcessor::createVC3Analyzer(PictureTrackInfo_const_ptr track, SliceSource_ptr source)
{
    const auto create = [&](SliceSource_ptr recorded) {
        // The track is copied, not moved, into each analyzer, so that the lambda can be run again
        // for a second attempt.
        auto analyzer = std::make_shared<PictureAnalyzerCustomizer<VC3::VC3EssenceAnalyzer>>(
            std::move(recorded), track, m_constraintFlags, track->m_editRate);
        // An unknown colour model leaves the analyzer's own finding in place. Any known model
        // overrides it, with true for RGB and false for all others.
        if (const ColorModel model = PictureTrackInfoHandler::colorModel(*track); model != COLORMODEL_UNKNOWN)
            analyzer->rgb(model == COLORMODEL_RGB);
        return analyzer;
    };
    // Handed to failoverCreateAnalyzer as the step that prepares another attempt: the new analyzer
    // accepts a bitstream without validating it, and the log records that.
    const auto stopValidating = [](EssenceAnalyzer& analyzer) {
        VANTREL_LOG_WARN(L"Setting the validation of bitstream to false and attempting again...");
        analyzer.validate(false);
    };
    return failoverCreateAnalyzer<MXF::SDK::Exceptions::BaseException>(std::move(source), create, stopValidating);
}

} // namespace Vantrel::Processors::Op1a

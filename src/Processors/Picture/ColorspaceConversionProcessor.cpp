/*
 * Converts raw picture frames from one fixed image format to another as they are pushed through.
 * The constructor validates source and template, derives the target track info and looks up an
 * image format for each side in one table, the same that `canHandle` consults. A frame enters
 * through `InputSink`, is measured, converted into a new buffer by `convertCore` and written to
 * the connected output before the write returns. Closing and the closed state pass straight
 * through to that output, so it must be connected before the input is used.
 */
#include "Processors/Picture/ColorspaceConversionProcessor.h"

#include "DataIO/ElementUnitSink.h"
#include "Handlers/PictureTrackInfoHandler.h"
#include "Kiv/Assert.h"
#include "Processors/Picture/PictureFrames.h"
#include "Utilities/Media/Labels.h"
#include "platform/Components/UzoPtr.h"
#include "platform/Pixels/ImageLibrary.h"

namespace Vantrel::Processors {
namespace {

using Handler = PictureTrackInfoHandler;
using namespace ImageLibrary;
namespace Labels = Utilities::EssenceUtilities::Labels;

struct ImageFormatRow {
    ColorModel model;
    ColorRec rec;
    ComponentType type;
    ComponentOrder order;
    ImageFormat format;
};

// YUV in Rec. 601 and 709, RGB in 709 only. "short" UYVY has no format of its own and is refused rather than read as
// bytes.
constexpr ImageFormatRow imageFormats[] = {
    {COLORMODEL_YUV, ColorRec::Rec601, COMPONENTTYPE_8BIT, COMPONENTORDER_UYVY_4220, IMGFMT_CbYCrY_16},
    {COLORMODEL_YUV, ColorRec::Rec601, COMPONENTTYPE_8BIT, COMPONENTORDER_YUYV_4220, IMGFMT_YCC_422_16},
    {COLORMODEL_YUV, ColorRec::Rec601, COMPONENTTYPE_USHORT_10_6, COMPONENTORDER_UYVY_4220, IMGFMT_CbYCrY_10_6},
    {COLORMODEL_YUV, ColorRec::Rec601, COMPONENTTYPE_SHORT_2_14, COMPONENTORDER_UYVY_4220, IMGFMT_CbYCrY_S2_14},
    {COLORMODEL_YUV, ColorRec::Rec601, COMPONENTTYPE_FLOAT, COMPONENTORDER_UYVY_4220, IMGFMT_CbYCrY_FLOAT},
    {COLORMODEL_YUV, ColorRec::Rec601, COMPONENTTYPE_V210, COMPONENTORDER_UYVY_4220, IMGFMTX_CbYCrY_V210},
    {COLORMODEL_YUV, ColorRec::Rec709, COMPONENTTYPE_8BIT, COMPONENTORDER_UYVY_4220, IMGFMT_CbYCrY709_16},
    {COLORMODEL_YUV, ColorRec::Rec709, COMPONENTTYPE_8BIT, COMPONENTORDER_YUYV_4220, IMGFMT_YCC709_422_16},
    {COLORMODEL_YUV, ColorRec::Rec709, COMPONENTTYPE_USHORT_10_6, COMPONENTORDER_UYVY_4220, IMGFMT_CbYCrY709_10_6},
    {COLORMODEL_YUV, ColorRec::Rec709, COMPONENTTYPE_SHORT_2_14, COMPONENTORDER_UYVY_4220, IMGFMT_CbYCrY709_S2_14},
    {COLORMODEL_YUV, ColorRec::Rec709, COMPONENTTYPE_FLOAT, COMPONENTORDER_UYVY_4220, IMGFMT_CbYCrY709_FLOAT},
    {COLORMODEL_YUV, ColorRec::Rec709, COMPONENTTYPE_V210, COMPONENTORDER_UYVY_4220, IMGFMTX_CbYCrY709_V210},
    {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTTYPE_8BIT, COMPONENTORDER_BGRA_4444, IMGFMT_BGRA_RAW_32_VIDEO},
    {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTTYPE_8BIT, COMPONENTORDER_RGBA_4444, IMGFMT_RGBA_RAW_32_VIDEO},
    {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTTYPE_8BIT, COMPONENTORDER_RGB_4440, IMGFMT_RGB_RAW_INDEX_8},
    {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTTYPE_USHORT_10_6, COMPONENTORDER_BGRA_4444, IMGFMT_BGRA_10_6},
    {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTTYPE_USHORT_10_6, COMPONENTORDER_RGBA_4444, IMGFMT_RGBA_10_6},
    {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTTYPE_USHORT_10_6, COMPONENTORDER_RGB_4440, IMGFMTX_RGB_10_6},
    {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTTYPE_SHORT_2_14, COMPONENTORDER_BGRA_4444, IMGFMT_BGRA_S2_14},
    {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTTYPE_SHORT_2_14, COMPONENTORDER_RGBA_4444, IMGFMT_RGBA_S2_14},
    {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTTYPE_SHORT_2_14, COMPONENTORDER_RGB_4440, IMGFMT_RGB_S2_14},
    {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTTYPE_SHORT, COMPONENTORDER_BGRA_4444, IMGFMTX_BGRA_16_QTVIDEO},
    {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTTYPE_SHORT, COMPONENTORDER_RGBA_4444, IMGFMTX_RGBA_16BE},
    {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTTYPE_SHORT, COMPONENTORDER_ARGB_4444, IMGFMTX_ARGB_16BE_QTVIDEO},
    {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTTYPE_SHORT, COMPONENTORDER_RGB_4440, IMGFMTX_RGB_16BE_QTVIDEO},
    {COLORMODEL_RGB, ColorRec::Rec709, COMPONENTTYPE_FLOAT, COMPONENTORDER_RGBA_4444, IMGFMT_RGBA_FLOAT},
};

// Takes the first row whose model, recommendation, component type and order all match. No match
// gives `IMGFMT_GENERIC`, which the callers take as unsupported: 8-bit BGRA in RGB finds a row
// under Rec. 709 and none under Rec. 601.
ImageFormat ilImageFormat(ColorRec rec, const IPixelFormat& pixelFormat)
{
    for (const ImageFormatRow& row : imageFormats) {
        if (row.model == pixelFormat.colorModel() && row.rec == rec && row.type == pixelFormat.componentType() &&
            row.order == pixelFormat.componentOrder())
            return row.format;
    }
    return IMGFMT_GENERIC;
}

// Runs before `Impl` exists. The null tests come first because the rest dereferences both infos.
// `canHandle` tests size and component type again, but here each mismatch gets its own message;
// its `InvalidFormat` is left for such cases as differing alpha or a layout without a format.
void validate(const PictureTrackInfo_const_ptr& source, const PictureTrackInfo_const_ptr& target)
{
    KIV_ENFORCE(source != nullptr, InvalidValue, L"Empty source track info handler is not expected.");
    KIV_ENFORCE(target != nullptr, InvalidValue, L"Empty target track info handler is not expected.");
    KIV_ENFORCE(!Handler::isCompressed(*source), InvalidValue,
                L"Source track info handler is expected to be uncompressed.");
    KIV_ENFORCE(!Handler::isCompressed(*target), InvalidValue,
                L"Target track info handler is expected to be uncompressed.");
    KIV_ENFORCE(source->m_storedWidth == target->m_storedWidth, InvalidValue,
                L"Source stored width should be equal to target one.");
    KIV_ENFORCE(source->m_storedHeight == target->m_storedHeight, InvalidValue,
                L"Source stored height should be equal to target one.");
    KIV_ENFORCE(Handler::componentType(*source) == Handler::componentType(*target), InvalidValue,
                L"Source component type should be equal to target one.");
    KIV_ENFORCE(ColorspaceConversionProcessor::canHandle(*source, *target), InvalidFormat,
                L"Colorspace conversion is not supported for specified source/target picture track infos.");
}

/// Images that are released on every path.
using Image = UzoPtr<IImage>;

Image createImage()
{
    // A negative result and a null image both throw, so callers use the image without a test.
    IImage* image = nullptr;
    KIV_ENFORCE(imgCreateImage(&image) >= 0 && image != nullptr, OperationNotAllowed,
                L"ColorspaceConverter: imgCreateImage failed.");
    return Image::adopt(image);
}

} // namespace

void applyColorPrimariesToTargetRGB(PictureTrackInfo& target, const PictureTrackInfo& targetTemplate)
{
    // Labels already present win. `setupTargetTrackInfo` has copied the template's by now, so only
    // a template without primaries gets derived ones.
    if (target.m_colorPrimaries)
        return;
    switch (const ColorRec rec = Handler::colorRec(targetTemplate)) {
    case ColorRec::Rec2020: target.m_colorPrimaries = Labels::COLOR_PRIMARIES_ITU2020; return;
    case ColorRec::Rec709: target.m_colorPrimaries = Labels::COLOR_PRIMARIES_ITU709; return;
    case ColorRec::Rec601:
        // The edit rate tells the two Rec. 601 systems apart: 30000/1001 gives the SMPTE 170M
        // primaries, 25/1 the PAL ones.
        target.m_colorPrimaries = targetTemplate.m_editRate.denominator() == 1001 ? Labels::COLOR_PRIMARIES_SMPTE170M
                                                                                  : Labels::COLOR_PRIMARIES_ITU470_PAL;
        return;
    default: KIV_THROW(NotImplemented, L"Target colorspace '" << rec << L"' is not supported.");
    }
}

PictureTrackInfo_ptr setupTargetTrackInfo(const PictureTrackInfo_const_ptr& source,
                                          const PictureTrackInfo_const_ptr& targetTemplate)
{
    // Starting from a clone keeps what the template is not asked for, such as the stored size, as
    // the source has it.
    PictureTrackInfo_ptr target = source->clone();
    target->m_pixelFormat = targetTemplate->m_pixelFormat;
    // Overwrites the clone's primaries even with an empty value; otherwise the source's labels
    // would stop `applyColorPrimariesToTargetRGB` from deriving those of the template.
    target->m_colorPrimaries = targetTemplate->m_colorPrimaries;
    if (Handler::colorModel(*targetTemplate) == COLORMODEL_RGB) {
        applyColorPrimariesToTargetRGB(*target, *targetTemplate);
        // Coding equations say how YUV is derived from RGB, so an RGB target carries none and must
        // not inherit the source's.
        target->m_codingEquations.reset();
    } else {
        target->m_codingEquations = targetTemplate->m_codingEquations;
    }
    Handler::transformColorLevels(*source, *target);
    return target;
}

// Holds the push ends and everything fixed at construction. The input's sink and the refresh
// listener refer back into this object, so it must stay where it was built and outlive their use.
class ColorspaceConversionProcessor::Impl {
public:
    class InputSink final : public DataIO::ElementUnitSink {
    public:
        explicit InputSink(Impl& impl) : m_impl(impl) {}

        void write(DataIO::ElementUnit&& unit) override
        {
            // Dropped, as the queue itself drops it: a cut or an abort may close it while a picture is on its way.
            if (!closed())
                m_impl.processElementUnit(std::move(unit));
        }
        void close() override { m_impl.connectedSink().close(); }
        bool closed() const override { return m_impl.connectedSink().closed(); }

    private:
        Impl& m_impl;
    };

    Impl(const std::wstring& name, const PictureTrackInfo_const_ptr& source,
         const PictureTrackInfo_const_ptr& targetTemplate)
        : m_sourceTrackInfo(source), m_targetTrackInfo(setupTargetTrackInfo(source, targetTemplate)),
          m_ilSourceFormat(ilImageFormat(Handler::identifyColorRec(*source), *source->m_pixelFormat)),
          m_ilTargetFormat(
              ilImageFormat(Handler::identifyColorRec(*m_targetTrackInfo), *m_targetTrackInfo->m_pixelFormat)),
          m_sourceFrameSize(Handler::uncompressedBufferSize(*source)),
          m_targetFrameSize(Handler::uncompressedBufferSize(*m_targetTrackInfo)),
          m_pushOutput(name + L"_pushOutput", m_targetTrackInfo),
          m_refreshListener(m_pushOutput, L"ColorspaceConversionProcessor",
                            [targetTemplate](const PictureTrackInfo_const_ptr& input) {
                                // The lambda holds its own pointer to the template, so later
                                // refreshes can still use it; each new input is combined with it
                                // by the same rule as at construction.
                                return setupTargetTrackInfo(input, targetTemplate);
                            }),
          m_pushInput(name + L"_pushInput", source, std::make_shared<InputSink>(*this), &m_refreshListener)
    {
        // Tested again here because the target's format comes from the derived info, not from the
        // template that `validate` looked at.
        KIV_ENFORCE(m_ilSourceFormat != IMGFMT_GENERIC, InvalidFormat,
                    L"Couldn't deduce source IL ImageFormat for given Colorspace/ComponentOrder/ComponentType.");
        KIV_ENFORCE(m_ilTargetFormat != IMGFMT_GENERIC, InvalidFormat,
                    L"Couldn't deduce target IL ImageFormat for given Colorspace/ComponentOrder/ComponentType.");
    }

    // Throws while no sink is connected, so `close` and `closed` of the input throw then too. The
    // returned reference relies on the output still holding the sink.
    DataIO::ElementUnitSink& connectedSink()
    {
        const DataIO::ElementUnitSink_ptr sink = m_pushOutput.outputTrackSink(0);
        KIV_ENFORCE(sink != nullptr, InvalidState, L"ColorspaceConversionProcessor has unconnected output sinks");
        return *sink;
    }

    void processElementUnit(DataIO::ElementUnit&& unit)
    {
        const Rational64& offset = unit.metadata().m_posTableOffsetInSeconds;
        KIV_ENFORCE(offset.numerator() == 0 && offset.denominator() == 1, NotImplemented,
                    L"posTableOffset not supported by ColorspaceConversionProcessor.");
        // Held as a pointer through the conversion, so the sink lasts until the write below. A
        // missing one is noticed before a buffer is allocated.
        const DataIO::ElementUnitSink_ptr sink = m_pushOutput.outputTrackSink(0);
        KIV_ENFORCE(sink != nullptr, InvalidState,
                    L"ColorspaceConversionProcessor doesn't have outputTrackSink connected");
        // A unit must be exactly one frame. The image library gets only pointers and dimensions,
        // never the buffer's length, so a shorter unit would be read past its end.
        KIV_ENFORCE(unit.size() == m_sourceFrameSize, InvalidValue,
                    L"ColorspaceConversionProcessor::process - input slice's size doesn't match expected frame size");
        DataIO::Slice target = allocateFrame(m_targetFrameSize);
        KIV_REQUIRE(target.size() == m_targetFrameSize, BadAlloc,
                    L"ColorspaceConversionProcessor::nextIteration - couldn't allocate enough memory for output "
                    L"buffer");
        const DataIO::Slice source = unit.contiguousBuffer();
        convertCore(source.data(), target.data());
        sink->write(DataIO::ElementUnit(std::move(target)));
    }

    // Lays an image over each buffer and lets the library convert between them. The result lands
    // in `output` itself, as nothing is copied back afterwards. The images are made anew for each
    // frame, so no image state passes from one frame to the next.
    void convertCore(const std::uint8_t* input, std::uint8_t* output) const
    {
        const std::uint32_t height = Handler::uncompressedBufferHeight(*m_sourceTrackInfo);
        const std::uint32_t width = m_sourceTrackInfo->m_storedWidth;
        const Image source = createImage();
        const Image target = createImage();
        KIV_ENFORCE(source->SetPixelArray(width, height, m_ilSourceFormat, input) >= 0, OperationNotAllowed,
                    L"ColorspaceConverter: IImage::SetPixelArray for source image failed.");
        KIV_ENFORCE(target->SetPixelArray(width, height, m_ilTargetFormat, output) >= 0, OperationNotAllowed,
                    L"ColorspaceConverter: IImage::SetPixelArray for target image failed.");
        KIV_ENFORCE(imgConvertImage(*source, *target) >= 0, OperationNotAllowed,
                    L"ColorspaceConverter: imgConvertImage failed.");
    }

    // Declaration order matters: fields are initialised top down, so the target info must precede
    // its format, size and output, and the output must precede the listener, which the input in
    // turn points to. Destruction runs the other way, so the input goes before what it refers to.
    const PictureTrackInfo_const_ptr m_sourceTrackInfo;
    const PictureTrackInfo_const_ptr m_targetTrackInfo;
    const ImageFormat m_ilSourceFormat;
    const ImageFormat m_ilTargetFormat;
    const std::uint64_t m_sourceFrameSize;
    const std::uint64_t m_targetFrameSize;
    SingleTrackPushOutput m_pushOutput;
    DerivingRefreshListener m_refreshListener;
    SingleTrackPushInput m_pushInput;
};

// The comma expression runs `validate` before `Impl` is built, whose initialisers would otherwise
// dereference null infos.
ColorspaceConversionProcessor::ColorspaceConversionProcessor(const MediaSessionInternal& session,
                                                             const std::wstring& name, const UpstreamControls& controls,
                                                             const PictureTrackInfo_const_ptr& sourceTrackInfo,
                                                             const PictureTrackInfo_const_ptr& targetTrackInfoTemplate)
    : PushPushProcessor(session, controls), VantrelObjectHelper(name),
      m_impl((validate(sourceTrackInfo, targetTrackInfoTemplate),
              std::make_unique<Impl>(name, sourceTrackInfo, targetTrackInfoTemplate)))
{
}

// Defined here because `Impl` is incomplete in the header and `unique_ptr` needs the whole type to
// delete it.
ColorspaceConversionProcessor::~ColorspaceConversionProcessor() = default;

// Serves both `validate` and the factory, so an offer and a construction are judged alike. Plain
// comparisons come first and end the test early; a missing pixel format gives false, not an
// exception. Alpha must be present on both sides or on neither.
bool ColorspaceConversionProcessor::canHandle(const PictureTrackInfo& source, const PictureTrackInfo& target)
{
    if (!source.m_pixelFormat || !target.m_pixelFormat || source.m_storedWidth != target.m_storedWidth ||
        source.m_storedHeight != target.m_storedHeight ||
        source.m_pixelFormat->componentType() != target.m_pixelFormat->componentType() ||
        Handler::hasAlpha(source) != Handler::hasAlpha(target))
        return false;
    const ColorRec sourceRec = Handler::identifyColorRec(source);
    const ColorRec targetRec = Handler::identifyColorRec(target);
    // Below 9 bits a change of layout alone is left to the raster converter.
    if (sourceRec == targetRec && Handler::componentDepth(source) < 9)
        return false;
    const ImageFormat from = ilImageFormat(sourceRec, *source.m_pixelFormat);
    const ImageFormat to = ilImageFormat(targetRec, *target.m_pixelFormat);
    // A format on both sides is not enough: the library is also asked about the pair, in this
    // direction. 8-bit UYVY to YUYV within Rec. 601 has a row for each side, yet has already
    // returned false above.
    return from != IMGFMT_GENERIC && to != IMGFMT_GENERIC && imgIsConversionSupported(from, to);
}

PushInput& ColorspaceConversionProcessor::pushInput()
{
    return m_impl->m_pushInput;
}

PushOutput& ColorspaceConversionProcessor::pushOutput()
{
    return m_impl->m_pushOutput;
}

} // namespace Vantrel::Processors

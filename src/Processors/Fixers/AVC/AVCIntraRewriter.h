#pragma once

#include "DataIO/ElementUnit.h"
#include "Model/Forward.h"
#include "Processors/Fixers/AVC/ConsecutiveIdrRepair.h"

#include <optional>

namespace Vantrel::Processors {

/// Brings the edit units of an AVC-Intra stream, one after the other, into the form that a writer needs: with or
/// without their header of parameter sets, with alternating idr_pic_ids and, in the classes of RP 2027, of exactly
/// the class's size. Units that disagree with the first in their slice count or raster throw `InvalidFormat`.
class AVCIntraRewriter {
public:
    AVCIntraRewriter(const PictureTrackInfo& track, AVCIntraNormalizerMode mode,
                     AVCIntraBufferHandlingMode bufferHandlingMode, bool countSlices);

    AVCEditUnitInfo analyze(const DataIO::Slice& editUnit) { return m_analyzer.analyze(editUnit); }

    enum class HeaderKind { Standard, WithoutStopBit, Other };

    /// Compares the start of a unit with the headers that RP 2027 has for the track.
    HeaderKind classifyHeader(const DataIO::Slice& editUnit) const;

    /// Both hold for the units processed from now on.
    void replaceHardCodedHeaders() { m_replaceHardCodedHeader = true; }
    void setMode(AVCIntraNormalizerMode mode) { m_normalizerMode = mode; }

    /// Nothing for a unit without a picture that is dropped, or held back to go in front of the next.
    std::optional<DataIO::ElementUnit> processNextSlice(DataIO::Slice editUnit);

    /// The next unit does not follow the last.
    void restart() { m_idrRepair.reset(); }

private:
    /// A unit on its way through; its bytes are null once it is dropped or held back.
    struct Frame {
        DataIO::Slice bytes;
        AVCEditUnitInfo info;
        bool hasHeader;

        bool hasPicture() const { return info.m_pictureDataOffset >= 0; }
    };

    struct CodedSize {
        std::uint32_t width = 0;
        std::uint32_t height = 0;
    };

    void ensureHeader(Frame& frame);
    void replaceHardCodedHeader(Frame& frame);
    DataIO::Slice prependAVCIHeader(DataIO::Slice bytes);
    void rememberHeader(const Frame& frame);
    static void stripHeader(Frame& frame);

    void learnRP2027FrameSize(const AVCEditUnitInfo& info);
    std::optional<std::uint64_t> fixedSize(bool withHeader) const;
    DataIO::Chain assemble(Frame& frame);
    void checkConsistency(const AVCEditUnitInfo& info);

    bool keepsHeadersOnAll() const;

    const Rational32 m_editRate;
    const bool m_countSlices;
    const bool m_rp2027Constrained;
    const std::vector<DataIO::Slice> m_headerVariants;
    AVCIntraNormalizerMode m_normalizerMode;
    bool m_replaceHardCodedHeader = false;

    AVCStreamAnalyzer m_analyzer;
    ConsecutiveIdrRepair m_idrRepair;
    DataIO::Slice m_sps_ppsHeader; ///< For units that have none: the standard one, or the last met.
    DataIO::Slice m_pendingHeader; ///< A unit of nothing but a header, which waits for a picture.

    std::uint64_t m_editUnitCount = 0;
    std::uint32_t m_firstSliceCount = 0;
    CodedSize m_firstSize;
    std::uint64_t m_rp2027FrameSize = 0; ///< Without the header; 0 until an SPS has told the class.
    bool m_noScalingMatrixLogged = false;
};

} // namespace Vantrel::Processors

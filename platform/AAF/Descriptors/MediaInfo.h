#pragma once

#include "platform/AAF/Descriptors/Descriptors.h"

namespace Moravel14::Zuvo::Generic::Descriptors {

namespace FileDescriptorUtils {

/// The video compression id that is stored, or else the one that the coding label implies; 0 if there is none.
std::uint32_t computeVCID(const FileDescriptor& descriptor);

} // namespace FileDescriptorUtils

/// Tells what essence a descriptor describes: by its coding label or, where that says nothing, by its video
/// compression id and then its container label.
class MediaInfoComputeVisitor {
public:
    enum class Family {
        Unknown,
        AVC,
        D10,
        DV,
        H264Proxy,
        J2K,
        JFIF,
        MJPEG,
        MPEG2,
        ProRes,
        QvxHD,
        QvxHR,
        QvxUncompressed,
        QvxUncompressedFixedPoint,
        UncompressedPicture,
        PCM, ///< Also data that is carried in PCM samples.
        MPEG1Layer2,
        OtherMPEGAudio,
        ANC,
        VBI,
    };

    explicit MediaInfoComputeVisitor(const FileDescriptor& descriptor);

    Family family() const { return m_family; }

    bool isH264Proxy() const { return m_family == Family::H264Proxy; }
    bool isMPEG4Part10() const { return m_family == Family::AVC || isH264Proxy(); }
    bool isQvxHD() const { return m_family == Family::QvxHD; }
    bool isQvxHR() const { return m_family == Family::QvxHR; }
    bool isDV() const { return m_family == Family::DV; }
    bool isD10() const { return m_family == Family::D10; } ///< Also any other intra-coded MPEG-2.
    bool isMPEG2() const { return m_family == Family::MPEG2 || isD10(); }
    bool isLongGOP() const { return m_isLongGOP; }
    bool isJ2K() const { return m_family == Family::J2K; }
    bool isJFIF() const { return m_family == Family::JFIF || isMJPEG(); }
    bool isMJPEG() const { return m_family == Family::MJPEG; }
    bool isProRes() const { return m_family == Family::ProRes; }
    bool isUncompressedPicture() const { return m_family == Family::UncompressedPicture; }
    bool isQvxUncompressed() const
    {
        return m_family == Family::QvxUncompressed || isQvxUncompressedFixedPointFormat();
    }
    bool isQvxUncompressedFixedPointFormat() const { return m_family == Family::QvxUncompressedFixedPoint; }
    bool isANCData() const { return m_family == Family::ANC; }
    bool isVBIData() const { return m_family == Family::VBI; }
    bool isMPEG1Layer2Sound() const { return m_family == Family::MPEG1Layer2; }

private:
    Family m_family = Family::Unknown;
    bool m_isLongGOP = false;
};

} // namespace Moravel14::Zuvo::Generic::Descriptors

#pragma once

#include "platform/MXF/DataIO/BitReader.h"
#include "platform/MXF/Essence/Picture/PictureFormat.h"
#include "platform/MXF/Types/TimeCode.h"

#include <cstdint>
#include <optional>
#include <span>

/// The headers of ISO/IEC 13818-2. Each is read from just after its start code.
namespace MXF::SDK::GenericContainer::MPEG::MPEG2Video {

enum StartCode : std::uint8_t {
    PictureStartCode = 0x00,
    LastSliceStartCode = 0xAF,
    UserDataStartCode = 0xB2,
    SequenceHeaderCode = 0xB3,
    ExtensionStartCode = 0xB5,
    SequenceEndCode = 0xB7,
    GroupStartCode = 0xB8,
};

enum ExtensionID : std::uint8_t { SequenceExtension = 1, SequenceDisplayExtension = 2, PictureCodingExtension = 8 };

/// The sequence header with its extensions.
struct Sequence {
    void readHeader(DataIO::BitReader& reader);
    void readExtension(DataIO::BitReader& reader);
    void readDisplayExtension(DataIO::BitReader& reader);

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Templates::Rational32 aspectRatio; ///< 0 for square pixels.
    Templates::Rational32 frameRate;
    std::uint64_t bitRate = 0;
    std::optional<std::uint8_t> profileAndLevel; ///< None without the extension, that is in MPEG-1.
    bool progressive = true;
    std::uint8_t chromaFormat = 1;
    bool lowDelay = false;
    PictureFormat::Color color;
};

struct GroupHeader {
    static GroupHeader read(DataIO::BitReader& reader);

    Utils::TimeCode::Fields timeCode;
    bool dropFrame = false;
    bool closed = false;
};

/// The picture header with its coding extension.
struct PictureHeader {
    enum CodingType : std::uint8_t { I = 1, P = 2, B = 3 };
    enum Structure : std::uint8_t { TopField = 1, BottomField = 2, Frame = 3 };

    void readHeader(DataIO::BitReader& reader);
    void readCodingExtension(DataIO::BitReader& reader);

    std::uint8_t codingType = 0;
    std::uint8_t structure = Frame;
    bool topFieldFirst = false;
    bool progressiveFrame = true;
};

/// The active format of user data in the form of ETSI TS 101 154, if that is what the data is.
std::optional<std::uint8_t> readActiveFormat(DataIO::BitSliceReader& reader);

/// The sequence header with which a coded picture begins, as one that starts a GOP does, and its sequence extension
/// where it follows within the bytes; nothing where the bytes begin otherwise or end within the header.
std::optional<Sequence> sequenceAtStartOf(std::span<const std::uint8_t> bytes);

} // namespace MXF::SDK::GenericContainer::MPEG::MPEG2Video

#pragma once

#include "platform/IMF/Types/Types.h"

#include <string>

namespace IMF::SDK::Delivery {

/// What a composition and a packing list say of one IMF track file.
struct TrackFile {
    Types::UUID id;            ///< The material number of the top-level file package's UMID (ST 2067-2).
    Types::Rational editRate;  ///< That of its essence track: the frame rate, or the sampling rate of sound.
    std::int64_t duration = 0; ///< In edit units.
    Types::UUID descriptorId;
    std::string descriptorRegXML; ///< The file descriptor and its sub-descriptors.
};

/// Reads the header metadata (the footer's, where it is the later). Throws `IMFSDKException` unless the file is
/// MXF with one file package of one essence track of known rate and duration.
TrackFile readTrackFile(const std::wstring& path);

/// The SHA-1 digest of the whole file, in base64, and its size; throws `IMFSDKException` if it cannot be read.
struct FileDigest {
    std::wstring sha1Base64;
    std::uint64_t size = 0;
};
FileDigest digestFile(const std::wstring& path);

} // namespace IMF::SDK::Delivery

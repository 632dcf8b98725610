#pragma once

// A media-access plug-in over the test clip container, built from the public headers alone.
//
// A clip file is "VTC1", the track count, a record of each track, the sample table of each track, the AAF of the clip
// and then the media: each track's coded samples back to back and, for pictures, the decoded pictures. All integers
// are little-endian.

#include <Vantrel/AAFFile.h>
#include <Vantrel/Components/IUzoComponentFactory.h>

#include <cstdint>

#define VOSK_TEST_PLUGIN_API extern "C" __attribute__((visibility("default")))

/// The class ID of the stream handler, which the clips' descriptors carry as media-container GUID.
inline constexpr _uzoUID CLSID_VoskTestStreamHandler = uzoUid("0A3F7C21-5E94-4B6D-8C02-7D1E9F4A6B31");
inline constexpr _uzoUID CLSID_VoskTestVolumeHandler = uzoUid("0A3F7C21-5E94-4B6D-8C02-7D1E9F4A6B32");

struct VoskTestTrackRecord {
    std::uint32_t kind; ///< 0 picture, 1 sound
    std::int32_t editRate[2];
    std::int32_t sampleRate[2];
    std::uint64_t sampleCount;
    std::uint64_t decodedOffset; ///< Of the decoded pictures; 0 for sound, whose coded samples are decoded ones.
    std::uint32_t decodedSampleSize;
    std::uint32_t width;    ///< Or the channel count.
    std::uint32_t height;   ///< Or the bits of a channel sample.
    std::uint32_t reserved; ///< Zero.
};

/// One sample, in stored order.
struct VoskTestSampleRecord {
    std::uint64_t offset;
    std::uint32_t size;
    std::uint32_t flags; ///< `VoskTestSampleKey` for a sample that decoding can start at.
};

inline constexpr std::uint32_t VoskTestSampleKey = 1;

struct VoskTestClipHeader {
    char magic[4];
    std::uint32_t trackCount;
    AAFMobID packageMobID; ///< Of the file package whose streams the tracks are, in AAF's order.
    std::uint64_t aafOffset;
    std::uint64_t aafSize;
};

using VoskTestAAFCreator = IAAFFile* (*)(const void* bytes, std::size_t size);

/// A factory that lists the plug-in's classes under their component types; one reference for the caller. The clips
/// hand out their AAF through `createAAF`.
VOSK_TEST_PLUGIN_API IUzoComponentFactory* voskTestPluginFactory(VoskTestAAFCreator createAAF);

/// The access modes that every stream offers from now on; 7 at first.
VOSK_TEST_PLUGIN_API void voskTestPluginSetAccessModes(std::uint32_t modes);

/// The components of the plug-in that are alive; shows leaks.
VOSK_TEST_PLUGIN_API int voskTestPluginLiveObjects();

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Small MXF files by writers other than ours, each made once and given by its path. Every picture differs from the
/// others, and so does the tone of every channel.
namespace TestSupport {

enum class ClipCoding {
    MPEG2OpenGOP,   ///< 4:2:0, 352x288, GOPs of 12 with two B pictures.
    MPEG2ClosedGOP, ///< The same with closed GOPs.
    MPEG2HD422,     ///< 4:2:2, 1920x1080 interlaced, 50 Mb/s, open GOPs of 12.
    D10,            ///< 625 lines at 30 Mb/s, with all sound in one AES3 track.
    DV25,           ///< 625 lines, 4:2:0.
    DV50,           ///< 625 lines, 4:2:2.
    AVCLongGOP,     ///< High profile, 320x240, an IDR picture every 12 and no B pictures.
    AVCIntra100,    ///< 1920x1080.
    VC3,            ///< 1920x1080 at 36 Mb/s.
    ProRes,         ///< 4:2:2, 320x240.
    JPEG2000,       ///< 4:2:2, 320x240.
};

struct Clip {
    ClipCoding coding = ClipCoding::MPEG2OpenGOP;
    int frames = 10;
    std::string rate = "25";
    int soundTracks = 1; ///< Of PCM at 48 kHz.
    int channels = 1;    ///< In each of them.
    int bits = 16;
    std::string timecode = "10:00:00:00";
    std::string options = ""; ///< Further output options for ffmpeg.
    std::string size = "";    ///< Of the pictures, where not the coding's.
    /// Of long-GOP MPEG-2, which ffmpeg gives a sequence header at every GOP: the GOPs, counted from 0 in stored order,
    /// that keep theirs; all of them where empty.
    std::vector<int> sequenceHeaderGOPs = {};
};

/// By ffmpeg. The OP-Atom files hold one track each and name the tape "Reel 1".
std::string op1aClip(const Clip& clip);
std::string opAtomPictureClip(const Clip& clip);
std::string opAtomSoundClip(const Clip& clip);

enum class GStreamerClip {
    UncompressedWithPCM, ///< 64x48 RGB and 16-bit stereo.
    MPEGWithMPEGAudio,   ///< 352x288 and layer II, whose frames keep a pace of their own.
    PCMOnly,             ///< 16-bit stereo in elements of a tenth of a second.
    JPEG2000WithPCM,     ///< 1920x1080 progressive 4:2:0 and 16-bit stereo.
};

/// 25 frames a second, by GStreamer's muxer.
std::string gstreamerClip(GStreamerClip kind, int frames);

/// The bytes of an atom file whose descriptor names the legacy container of AAF, as some writers of OP-Atom have it;
/// the preface and the partitions still name the mapping.
std::string withLegacyDescriptorContainer(std::string atom);

/// The bytes of an atom file of VC-3 given the private labels that some writers use, in place of the standard ones:
/// for its essence container, in the preface and in the descriptor, and for its picture coding, which then names
/// no compression ID.
std::string withPrivateVC3Labels(std::string atom);

/// The bytes of an atom file of MPEG pictures whose preface and partitions name a private essence container, and
/// whose descriptor names the legacy one of AAF, as some writers of OP-Atom have it.
std::string withPrivateMPEGContainer(std::string atom);

/// The bytes of an OP1a file of ProRes pictures whose container is given, in the partitions, the preface and the
/// descriptor, as the generic uncompressed mapping (SMPTE ST 384): a picture track that is described but not read.
std::string withGenericUncompressedContainer(std::string file);

/// The bytes of a file whose index table segments are turned into fill, each key overwritten: a file without an index.
std::string withoutIndex(std::string file);
/// The bytes of a file of one index table segment, whose entries are cut to the first edit units; what they leave is
/// fill.
std::string withIndexOfFirstUnits(std::string file, std::uint32_t units);

/// The bytes of one stream of any file as ffmpeg demultiplexes them: all together, and packet by packet.
std::string streamBytes(const std::string& path, int stream);
std::vector<std::string> streamPackets(const std::string& path, int stream);
/// Where such a packet first lies in the bytes of a file, or npos, in time that the file's length bounds. A picture of
/// a constant rate ends in zeros, as much of the file is: std::string::find compares the whole packet at every zero,
/// and the thread sanitizer checks each byte of each comparison, which takes minutes for a file of a few megabytes.
std::size_t placeOfPacket(const std::string& bytes, const std::string& packet);

/// Of each picture that ffmpeg decodes. It ignores a track's origin, so the pre-charge is among them.
std::vector<std::string> pictureChecksums(const std::string& path);

/// Each decoded picture as 180x144 grey samples, by which pictures that were coded anew can still be told apart.
std::vector<std::string> greyPictures(const std::string& path);
/// For each picture, the index of the candidate that differs least from it.
std::vector<std::size_t> nearestPictures(const std::vector<std::string>& pictures,
                                         const std::vector<std::string>& candidates);

} // namespace TestSupport

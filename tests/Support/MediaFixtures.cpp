/*
 * Builds command lines for ffmpeg and GStreamer that write small test clips, patches the bytes of
 * such clips into variants, and reads streams and pictures back for comparison. A `Clip` is turned
 * into input, coding and muxer arguments by small helpers, which end in a cached command that
 * writes to "$OUT". The patching functions take and return whole files as strings; they overwrite
 * in place and keep the length, so that offsets stored elsewhere in the file still hold. Most of
 * them throw when the expected bytes are not found, so a test cannot pass on an unchanged file.
 */
#include "tests/Support/MediaFixtures.h"

#include "tests/Support/Command.h"
#include "tests/Support/FfmpegNames.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/TempDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <unistd.h>

namespace TestSupport {
namespace {

// What a coding needs of ffmpeg: a picture size, which a clip may override, and the output options
// that select and set up the encoder.
struct Recipe {
    std::string size;
    std::string options;
};

// The table is built once, and the reference stays valid for the whole run. A new coding needs an
// entry here, or at() throws. The buffer of D10, 1200000 bits, is the share of one frame at 30
// Mb/s and 25 frames a second.
const Recipe& recipeFor(ClipCoding coding)
{
    using enum ClipCoding;
    // The huge scene change threshold keeps the encoder from starting a GOP early, so that GOPs
    // stay at 12 pictures and tests can count on where they begin.
    const std::string mpeg2 = "-c:v mpeg2video -g 12 -bf 2 -sc_threshold 1000000000 ";
    static const std::map<ClipCoding, Recipe> recipes = {
        {MPEG2OpenGOP, {"352x288", mpeg2 + "-pix_fmt yuv420p -q:v 6"}},
        {MPEG2ClosedGOP, {"352x288", mpeg2 + "-pix_fmt yuv420p -q:v 6 -flags +cgop"}},
        {MPEG2HD422,
         {"1920x1080", mpeg2 + "-pix_fmt yuv422p -b:v 50M -minrate 50M -maxrate 50M -bufsize 17825792 "
                               "-flags +ildct+ilme -top 1"}},
        // ffmpeg's encoder of one thread overruns the buffer of a constant rate ("stuffing too large"), as it runs
        // on a single CPU.
        {D10,
         {"720x608",
          "-c:v mpeg2video -threads 2 -pix_fmt yuv422p -g 1 -b:v 30M -minrate 30M -maxrate 30M -bufsize 1200000 "
          "-rc_init_occupancy 1200000 -flags +ildct+low_delay -top 1 -dc 10 -intra_vlc 1 "
          "-non_linear_quant 1 -qmax 28 -aspect 4:3"}},
        {DV25, {"720x576", "-c:v dvvideo -pix_fmt yuv420p -aspect 4:3"}},
        {DV50, {"720x576", "-c:v dvvideo -pix_fmt yuv422p -aspect 4:3"}},
        {AVCLongGOP, {"320x240", "-c:v libx264 -preset fast -pix_fmt yuv420p -g 12 -bf 0 -sc_threshold 0"}},
        {AVCIntra100, {"1920x1080", "-c:v libx264 -preset superfast -pix_fmt yuv422p10le -avcintra-class 100"}},
        {VC3, {"1920x1080", "-c:v " + Ffmpeg::vc3 + " -pix_fmt yuv422p -b:v 36M"}},
        {ProRes, {"320x240", "-c:v prores -pix_fmt yuv422p10le"}},
        {JPEG2000, {"320x240", "-c:v jpeg2000 -format j2k -pix_fmt yuv422p"}},
    };
    return recipes.at(coding);
}

// The length of the clip, with the rate as a whole number or a fraction. For 10 frames at
// "30000/1001", stod stops at the slash and gives 30000, so the result is 10 * 1001 / 30000, or
// "0.333667".
std::string seconds(const Clip& clip)
{
    const std::size_t slash = clip.rate.find('/');
    const double denominator = slash == std::string::npos ? 1 : std::stod(clip.rate.substr(slash + 1));
    return std::to_string(clip.frames * denominator / std::stod(clip.rate));
}

// The end_frame of trim is exclusive: 10 frames are the pictures 0 to 9.
std::string pictureInput(const Clip& clip)
{
    const std::string& size = clip.size.empty() ? recipeFor(clip.coding).size : clip.size;
    return " -f lavfi -i testsrc2=s=" + size + ":r=" + clip.rate + ",trim=end_frame=" + std::to_string(clip.frames);
}

// Every channel is a sine at half of full scale, in steps of 101 Hz over all tracks. With two
// channels a track, track 0 has 307 and 408 Hz, track 1 has 509 and 610 Hz.
std::string soundInput(const Clip& clip, int track)
{
    std::string tones;
    for (int channel = 0; channel < clip.channels; ++channel) {
        const int frequency = 307 + 101 * (track * clip.channels + channel);
        // aevalsrc takes one expression per channel, parted by bars; the shell would read a bar as
        // a pipe, hence the quoting below.
        tones += (channel ? "|" : "") + ("0.5*sin(2*PI*" + std::to_string(frequency) + "*t)");
    }
    return " -f lavfi -i " + shellQuoted("aevalsrc=" + tones + ":s=48000,atrim=end=" + seconds(clip));
}

// The bit depth becomes part of the encoder's name: 24 gives "pcm_s24le".
std::string soundCodec(const Clip& clip)
{
    return " -c:a pcm_s" + std::to_string(clip.bits) + "le";
}

// The clip's own options come after those of the coding, so that they can override them. `muxer`
// may carry further options behind the name of the format, as `opAtomMuxer` does.
std::string byFfmpeg(const std::string& arguments, const Clip& clip, const std::string& muxer)
{
    return cachedFixture("clip.mxf", "ffmpeg -v error -y" + arguments + " -timecode " + shellQuoted(clip.timecode) +
                                         " " + clip.options + " -f " + muxer + " \"$OUT\"");
}

/// The stream without the sequence headers, and the extensions and user data that follow each, of the GOPs that are
/// not listed. Each of ffmpeg's GOPs starts with one.
std::string keepingSequenceHeaders(const std::string& stream, const std::vector<int>& gops)
{
    // The length is given because the text starts with zero bytes, at which a plain C string would
    // end.
    const std::string prefix("\0\0\1", 3);
    std::string kept = stream.substr(0, stream.find(prefix));
    int gop = -1;
    bool dropping = false;
    for (std::size_t at = stream.find(prefix); at + 3 < stream.size();) {
        // The unit reaches to the next start code, or to the end of the stream for the last one,
        // where find gives npos.
        const std::size_t next = std::min(stream.find(prefix, at + 3), stream.size());
        const auto code = static_cast<unsigned char>(stream[at + 3]);
        // A sequence header opens the next GOP and decides whether to drop; extensions and user
        // data share its fate, and any other start code ends the dropping. With GOPs 0 and 2
        // listed, GOP 1 loses its header and what follows it, but keeps its pictures. Their own
        // extensions stay, as dropping has ended by then.
        if (code == 0xB3)
            dropping = std::find(gops.begin(), gops.end(), ++gop) == gops.end();
        else if (code != 0xB5 && code != 0xB2)
            dropping = false;
        if (!dropping)
            kept += stream.substr(at, next - at);
        at = next;
    }
    return kept;
}

/// The clip's pictures as an elementary stream, with the sequence headers of the listed GOPs only, and its path.
std::string pictureStream(const Clip& clip)
{
    const std::string whole =
        cachedFixture("pictures.m2v", "ffmpeg -v error -y" + pictureInput(clip) + " " + recipeFor(clip.coding).options +
                                          " " + clip.options + " -f mpeg2video \"$OUT\"");
    // The list becomes part of the name, so that each choice of GOPs has its own file: 0 and 2
    // give an ending of ".gops-0-2.m2v".
    std::string path = whole + ".gops";
    for (const int gop : clip.sequenceHeaderGOPs)
        path += "-" + std::to_string(gop);
    path += ".m2v";
    if (!std::filesystem::exists(path)) {
        // Made whole under another name first, as other test processes may ask for it at the same time.
        const std::string partial = path + "." + std::to_string(getpid());
        writeFile(partial, keepingSequenceHeaders(readFile(whole), clip.sequenceHeaderGOPs));
        // Within one folder the rename happens in a single step, so another process sees either no
        // file or a complete one. If two processes get here, the later replaces the file with
        // equal bytes.
        std::filesystem::rename(partial, path);
    }
    return path;
}

/// The pictures as ffmpeg takes them in, and the options that code them.
std::string pictureSource(const Clip& clip)
{
    return clip.sequenceHeaderGOPs.empty() ? pictureInput(clip) : " -i " + shellQuoted(pictureStream(clip));
}

std::string pictureCoding(const Clip& clip)
{
    return clip.sequenceHeaderGOPs.empty() ? recipeFor(clip.coding).options : "-c:v copy";
}

/// What `byFfmpeg` adds for the output, where the pictures were coded before.
Clip forOutput(Clip clip)
{
    if (!clip.sequenceHeaderGOPs.empty())
        clip.options.clear();
    return clip;
}

const std::string opAtomMuxer = "mxf_opatom -metadata reel_name='Reel 1'";

} // namespace

// Input 0 holds the pictures and each sound track is an input of its own, so track 0 is mapped
// from input 1. Two tracks give "-map 0 -map 1 -map 2". All inputs have to come before the maps
// and codecs, which ffmpeg applies to the output that follows.
std::string op1aClip(const Clip& clip)
{
    std::string inputs = pictureSource(clip);
    std::string maps = " -map 0";
    for (int track = 0; track < clip.soundTracks; ++track) {
        inputs += soundInput(clip, track);
        maps += " -map " + std::to_string(track + 1);
    }
    return byFfmpeg(inputs + maps + " " + pictureCoding(clip) + soundCodec(clip), forOutput(clip),
                    clip.coding == ClipCoding::D10 ? "mxf_d10" : "mxf");
}

std::string opAtomPictureClip(const Clip& clip)
{
    return byFfmpeg(pictureSource(clip) + " " + pictureCoding(clip), forOutput(clip), opAtomMuxer);
}

// Keeps the clip's options even where sequence headers are listed, as the sound is not coded
// beforehand. The edit rate is set to the picture rate, so that sound is counted in frames.
std::string opAtomSoundClip(const Clip& clip)
{
    return byFfmpeg(soundInput(clip, 0) + soundCodec(clip) + " -mxf_audio_edit_rate " + clip.rate, clip, opAtomMuxer);
}

namespace {

// Built from a range, so zero bytes within a label are kept.
std::string label(std::initializer_list<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Has to stay above `legacyContainer`, which is made from it: constants of one source file are
// initialized in the order of their definitions.
const std::string labelPrefix = label({0x06, 0x0e, 0x2b, 0x34});
const std::string legacyContainer =
    labelPrefix + label({0x01, 0x01, 0x01, 0xff, 0x4b, 0x46, 0x41, 0x41, 0x00, 0x0d, 0x4d, 0x4f});

/// The preface lists the container after a batch header; the descriptor holds it alone, under its local tag.
bool isInDescriptor(const std::string& atom, std::size_t at)
{
    // The four bytes before the label are the tag 3004 and the length 0010, which is 16, the size
    // of a label. The first test keeps at - 4 from wrapping around near the start.
    return at >= 4 && atom.compare(at - 4, 4, label({0x30, 0x04, 0x00, 0x10})) == 0;
}

} // namespace

// Both keys have 16 bytes and the length field is left alone, so readers skip each former segment
// as fill and nothing moves. A file without segments comes back unchanged.
std::string withoutIndex(std::string file)
{
    const std::string segmentKey =
        labelPrefix + label({0x02, 0x53, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x10, 0x01, 0x00});
    const std::string fillKey =
        labelPrefix + label({0x01, 0x01, 0x01, 0x02, 0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00});
    for (std::size_t at = file.find(segmentKey); at != std::string::npos; at = file.find(segmentKey, at))
        file.replace(at, segmentKey.size(), fillKey);
    return file;
}

// Rewrites the segment with fewer entries and fills the bytes this frees with a fill item, so that
// the file keeps its size and everything after the segment its place.
std::string withIndexOfFirstUnits(std::string file, std::uint32_t units)
{
    const std::string segmentKey =
        labelPrefix + label({0x02, 0x53, 0x01, 0x01, 0x0d, 0x01, 0x02, 0x01, 0x01, 0x10, 0x01, 0x00});
    const std::string fillKey =
        labelPrefix + label({0x01, 0x01, 0x01, 0x02, 0x03, 0x01, 0x02, 0x10, 0x01, 0x00, 0x00, 0x00});
    const std::size_t at = file.find(segmentKey);
    constexpr std::size_t lengthSize = 4; // A long form of three bytes, as writers give a segment.
    if (at == std::string::npos || file.find(segmentKey, at + 1) != std::string::npos || file[at + 16] != '\x83')
        throw std::runtime_error("the file has no single index table segment of a length in three bytes");
    // Reads a big-endian number. The cast to unsigned char matters: a byte such as 0x83 would
    // otherwise be sign-extended and spoil the higher bits.
    const auto number = [&](std::size_t place, int bytes) {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | static_cast<unsigned char>(file[place + i]);
        return value;
    };
    // The inverse of `number`, keeping only the lowest bytes: 300 in two bytes gives 01 2C.
    const auto bigEndian = [](std::uint64_t value, int bytes) {
        std::string out(bytes, '\0');
        for (int i = bytes - 1; i >= 0; --i, value >>= 8)
            out[i] = static_cast<char>(value & 0xFF);
        return out;
    };
    // The value starts after the 16 bytes of the key and the 4 of the length.
    const std::size_t start = at + 16 + lengthSize;
    const std::size_t end = start + number(at + 17, 3);
    std::string items;
    // Each item is a tag of two bytes, a length of two bytes and the value. Items other than the
    // duration and the entries are copied as they are.
    for (std::size_t item = start; item < end;) {
        const auto tag = number(item, 2);
        const std::size_t length = number(item + 2, 2);
        std::string value = file.substr(item + 4, length);
        if (tag == 0x3F0D) // IndexDuration
            value = bigEndian(units, 8);
        if (tag == 0x3F0A) // IndexEntryArray
            value = bigEndian(units, 4) + value.substr(4, 4 + units * number(item + 8, 4));
        items += bigEndian(tag, 2) + bigEndian(value.size(), 2) + value;
        item += 4 + length;
    }
    // What the dropped entries leave: cutting 10 entries of 11 bytes to 3 frees 77 bytes. Fill
    // needs at least 20 of them for its key and length, so asking for all the entries, which frees
    // none, throws.
    const std::size_t left = end - start - items.size();
    if (left < fillKey.size() + lengthSize)
        throw std::runtime_error("too few entries are left out to make fill of them");
    // Of 77 free bytes, 16 go to the key and 4 to the length, which leaves a fill value of 57
    // zeros.
    const std::string fill = fillKey + "\x83" + bigEndian(left - fillKey.size() - lengthSize, 3);
    file.replace(at, end - at,
                 segmentKey + "\x83" + bigEndian(items.size(), 3) + items + fill +
                     std::string(left - fill.size(), '\0'));
    return file;
}

// Finds container labels by their first 7 bytes and replaces all 16, whatever mapping they name,
// but only where the descriptor holds them.
std::string withLegacyDescriptorContainer(std::string atom)
{
    const std::string mapping = labelPrefix + label({0x04, 0x01, 0x01});
    int replaced = 0;
    for (std::size_t at = atom.find(mapping); at != std::string::npos; at = atom.find(mapping, at + 1)) {
        if (isInDescriptor(atom, at)) {
            atom.replace(at, 16, legacyContainer);
            ++replaced;
        }
    }
    if (replaced == 0)
        throw std::runtime_error("the atom has no descriptor that names its container");
    return atom;
}

// A container label becomes the legacy one in the descriptor and the private one elsewhere. The
// label of the picture coding has another tag before it, so it gets its private replacement even
// within the descriptor.
std::string withPrivateVC3Labels(std::string atom)
{
    const std::string& prefix = labelPrefix;
    // Each standard label is known by its first 13 bytes, the rest being version, wrapping or compression.
    const std::pair<std::string, std::string> replacements[] = {
        {prefix + label({0x04, 0x01, 0x01, 0x0a, 0x0d, 0x01, 0x03, 0x01, 0x02}),
         prefix + label({0x04, 0x01, 0x01, 0x01, 0x0e, 0x04, 0x03, 0x01, 0x02, 0x06, 0x01, 0x02})},
        {prefix + label({0x04, 0x01, 0x01, 0x0a, 0x04, 0x01, 0x02, 0x02, 0x71}),
         prefix + label({0x04, 0x01, 0x01, 0x01, 0x0e, 0x04, 0x02, 0x01, 0x02, 0x04, 0x01, 0x00})},
    };
    int replaced = 0;
    for (const auto& [standard, replacement] : replacements) {
        for (std::size_t at = atom.find(standard); at != std::string::npos; at = atom.find(standard, at + 1)) {
            // The new label differs from the searched one within the first 13 bytes, so the search
            // does not find it again.
            atom.replace(at, 16, isInDescriptor(atom, at) ? legacyContainer : replacement);
            ++replaced;
        }
    }
    // Three at least: the container in the preface and in the descriptor, and the picture coding.
    if (replaced < 3)
        throw std::runtime_error("the atom lacks the labels of VC-3");
    return atom;
}

std::string withPrivateMPEGContainer(std::string atom)
{
    // The MPEG mapping, known by all but the version byte and the wrapping.
    const std::string mapping = labelPrefix + label({0x04, 0x01, 0x01});
    const std::string mpeg = label({0x0d, 0x01, 0x03, 0x01, 0x02, 0x04});
    const std::string privateContainer =
        labelPrefix + label({0x04, 0x01, 0x01, 0x01, 0x0e, 0x04, 0x03, 0x01, 0x02, 0x03, 0x00, 0x00});
    int replaced = 0;
    for (std::size_t at = atom.find(mapping); at != std::string::npos; at = atom.find(mapping, at + 1)) {
        // Skips the byte at index 7, the version, and compares the six that follow. Labels of
        // other mappings are left as they are.
        if (atom.compare(at + 8, mpeg.size(), mpeg) == 0) {
            atom.replace(at, 16, isInDescriptor(atom, at) ? legacyContainer : privateContainer);
            ++replaced;
        }
    }
    // Two at least: one in the descriptor and one outside it.
    if (replaced < 2)
        throw std::runtime_error("the atom lacks the container label of MPEG");
    return atom;
}

std::string withGenericUncompressedContainer(std::string file)
{
    // ffmpeg's frame-wrapped ProRes, and the uncompressed mapping of 625 lines, frame-wrapped.
    const std::string proRes = labelPrefix + label({0x04, 0x01, 0x01, 0x0d, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x1c, 0x01});
    const std::string uncompressed =
        labelPrefix + label({0x04, 0x01, 0x01, 0x01, 0x0d, 0x01, 0x03, 0x01, 0x02, 0x05, 0x01, 0x05});
    int replaced = 0;
    for (std::size_t at = file.find(proRes); at != std::string::npos; at = file.find(proRes, at + 1)) {
        // The search matches 15 bytes, and the replacement covers the sixteenth as well, whatever
        // it is.
        file.replace(at, 16, uncompressed);
        ++replaced;
    }
    if (replaced < 3)
        throw std::runtime_error("the file lacks the container label of ProRes");
    return file;
}

// Each branch ends in an open link, which the "mux." added at the end closes. Where there are
// pictures, they are linked to the muxer by name before the sound source starts.
std::string gstreamerClip(GStreamerClip kind, int frames)
{
    const std::string buffers = " num-buffers=" + std::to_string(frames);
    const std::string pictures = " videotestsrc pattern=ball" + buffers + " ! video/x-raw,framerate=25/1,";
    // 1920 samples are one frame at 48000 / 25, so equal buffer counts make sound and pictures
    // equally long: 50 buffers are two seconds of either.
    const std::string sound = " audiotestsrc freq=307 samplesperbuffer=1920" + buffers +
                              " ! audio/x-raw,rate=48000,channels=2,format=S16LE ! ";
    const std::map<GStreamerClip, std::string> branches = {
        {GStreamerClip::UncompressedWithPCM, pictures + "width=64,height=48,format=RGB ! mux." + sound},
        {GStreamerClip::MPEGWithMPEGAudio,
         pictures + "width=352,height=288 ! mpeg2enc format=3 bitrate=2000 ! mpegvideoparse ! mux." + sound +
             "twolamemp2enc ! mpegaudioparse ! "},
        {GStreamerClip::PCMOnly, sound},
        {GStreamerClip::JPEG2000WithPCM, pictures + "width=1920,height=1080,format=I420 ! openjpegenc ! mux." + sound},
    };
    return cachedFixture("clip.mxf",
                         "gst-launch-1.0 -q" + branches.at(kind) + "mux. mxfmux name=mux ! filesink location=\"$OUT\"");
}

// Copies without decoding. Without -copyinkf, ffmpeg would leave out the packets before the first
// key frame.
std::string streamBytes(const std::string& path, int stream)
{
    return outputOf("ffmpeg -v fatal -i " + shellQuoted(path) + " -map 0:" + std::to_string(stream) +
                    " -c copy -copyinkf -f data -");
}

// Cuts the joined bytes by the packet sizes that ffprobe lists in the same order: sizes 5 and 3
// give the bytes from 0 to 4 and from 5 to 7.
std::vector<std::string> streamPackets(const std::string& path, int stream)
{
    const std::string bytes = streamBytes(path, stream);
    std::istringstream sizes(outputOf("ffprobe -v fatal -select_streams " + std::to_string(stream) +
                                      " -show_entries packet=size -of default=nw=1:nk=1 " + shellQuoted(path)));
    std::vector<std::string> packets;
    for (std::size_t offset = 0, size = 0; sizes >> size; offset += size)
        packets.push_back(bytes.substr(offset, size));
    return packets;
}

std::size_t placeOfPacket(const std::string& bytes, const std::string& packet)
{
    const void* found = memmem(bytes.data(), bytes.size(), packet.data(), packet.size());
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : std::string::npos;
}

// Passthrough keeps ffmpeg from repeating or dropping pictures to even out the rate. Of each line
// of framemd5, sed leaves what follows the last space, the checksum; grep removes the header
// lines.
std::vector<std::string> pictureChecksums(const std::string& path)
{
    std::istringstream lines(outputOf("ffmpeg -v fatal -i " + shellQuoted(path) +
                                      " -map 0:v -fps_mode passthrough -f framemd5 - | grep -v '^#' | sed 's/.* //'"));
    return {std::istream_iterator<std::string>(lines), {}};
}

std::vector<std::string> greyPictures(const std::string& path)
{
    constexpr std::size_t size = 180 * 144;
    const std::string bytes =
        outputOf("ffmpeg -v error -i " + shellQuoted(path) + " -map 0:v:0 -vf scale=180:144,format=gray -f rawvideo -");
    std::vector<std::string> pictures;
    // One byte a sample makes 25920 bytes a picture; an incomplete rest at the end is not taken
    // for a picture.
    for (std::size_t at = 0; at + size <= bytes.size(); at += size)
        pictures.push_back(bytes.substr(at, size));
    return pictures;
}

// Compares by the sum of absolute sample differences, and the first of equally near candidates
// wins: distances of 900, 40 and 40 give 1. It needs at least one candidate, and each must be as
// long as the picture.
std::vector<std::size_t> nearestPictures(const std::vector<std::string>& pictures,
                                         const std::vector<std::string>& candidates)
{
    std::vector<std::size_t> nearest;
    for (const std::string& picture : pictures) {
        std::vector<long> distances;
        for (const std::string& candidate : candidates) {
            long distance = 0;
            // Samples are compared as unsigned, since a bright one such as 200 would be negative
            // in a signed char.
            for (std::size_t sample = 0; sample < picture.size(); ++sample)
                distance += std::abs(static_cast<unsigned char>(picture[sample]) -
                                     static_cast<unsigned char>(candidate[sample]));
            distances.push_back(distance);
        }
        nearest.push_back(static_cast<std::size_t>(std::ranges::min_element(distances) - distances.begin()));
    }
    return nearest;
}

} // namespace TestSupport

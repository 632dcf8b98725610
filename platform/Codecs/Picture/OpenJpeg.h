/*
 * Owns an OpenJPEG codec and turns its failures into exceptions: the library reports errors
 * through a callback that stores the text in the object, and `check`, given a call's result,
 * throws with that text.
 */
#pragma once

#include "platform/Codecs/Engine/Transform.h"

#include "platform/Codecs/Picture/ImageLibraries.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <string_view>

namespace codecs {

using OpenJpegImage = std::unique_ptr<opj_image_t, decltype(&opj_image_destroy)>;
using OpenJpegStream = std::unique_ptr<opj_stream_t, decltype(&opj_stream_destroy)>;

/// A compressor or decompressor of OpenJPEG for one codestream, which remembers why it failed.
class OpenJpegCodec {
public:
    explicit OpenJpegCodec(opj_codec_t* codec) : m_codec(codec, openJpeg().opj_destroy_codec)
    {
        if (!codec)
            throw std::bad_alloc();
        openJpeg().opj_set_error_handler(codec, remember, m_reason);
    }

    // The library keeps a pointer to `m_reason`, so the object must stay at its address; these
    // declarations rule out moves too.
    OpenJpegCodec(const OpenJpegCodec&) = delete;
    OpenJpegCodec& operator=(const OpenJpegCodec&) = delete;

    operator opj_codec_t*() const { return m_codec.get(); }

    void check(bool succeeded) const
    {
        if (!succeeded)
            throw CodecError(std::string("JPEG 2000 coding failed: ") + m_reason);
    }

private:
    static constexpr std::size_t reasonSize = 200;

    static void remember(const char* message, void* reason) noexcept
    {
        const std::string_view line(message);
        // Once a character is stored, later messages are dropped. Without a newline `find` gives
        // `npos`, so 199 characters at most are copied and the zero-filled buffer's last byte
        // still ends the string.
        if (char* first = static_cast<char*>(reason); *first == 0)
            line.copy(first, std::min(line.find('\n'), reasonSize - 1));
    }

    // Declared before `m_codec`, so it is destroyed after the codec whose handler writes to it.
    char m_reason[reasonSize] = {};
    std::unique_ptr<opj_codec_t, decltype(&opj_destroy_codec)> m_codec;
};

} // namespace codecs

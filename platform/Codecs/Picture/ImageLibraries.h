/*
 * Declares the functions of two image libraries as tables of pointers, in place of calls that the
 * linker would resolve. Two lists name the functions once, and a helper macro, handed to a list as
 * its X, turns each name into a pointer member of the same name and signature. The two structs are
 * what comes out. Callers go through an accessor, as in openJpeg().opj_decode(...), so that their
 * code reads almost like a direct call. The accessors give out const references: users share one
 * table and cannot repoint it.
 */
#pragma once

#include <openjpeg.h>
#include <turbojpeg.h>

namespace codecs {

// Every function of OpenJPEG and of TurboJPEG that the library calls.
#define VANTREL_OPENJPEG_FUNCTIONS(X)                                                                                  \
    X(opj_create_compress)                                                                                             \
    X(opj_create_decompress)                                                                                           \
    X(opj_decode)                                                                                                      \
    X(opj_decoder_set_strict_mode)                                                                                     \
    X(opj_destroy_codec)                                                                                               \
    X(opj_encode)                                                                                                      \
    X(opj_end_compress)                                                                                                \
    X(opj_end_decompress)                                                                                              \
    X(opj_image_create)                                                                                                \
    X(opj_image_destroy)                                                                                               \
    X(opj_read_header)                                                                                                 \
    X(opj_set_default_decoder_parameters)                                                                              \
    X(opj_set_default_encoder_parameters)                                                                              \
    X(opj_set_error_handler)                                                                                           \
    X(opj_setup_decoder)                                                                                               \
    X(opj_setup_encoder)                                                                                               \
    X(opj_start_compress)                                                                                              \
    X(opj_stream_default_create)                                                                                       \
    X(opj_stream_destroy)                                                                                              \
    X(opj_stream_set_read_function)                                                                                    \
    X(opj_stream_set_seek_function)                                                                                    \
    X(opj_stream_set_skip_function)                                                                                    \
    X(opj_stream_set_user_data)                                                                                        \
    X(opj_stream_set_user_data_length)                                                                                 \
    X(opj_stream_set_write_function)

// A name added here becomes a member of TurboJpegFunctions at once, and one that turbojpeg.h does
// not declare fails to compile. The list takes its X from outside, so the same names can also be
// expanded into something else, such as the strings for a lookup by name.
#define VANTREL_TURBOJPEG_FUNCTIONS(X)                                                                                 \
    X(tjBufSize)                                                                                                       \
    X(tjCompress2)                                                                                                     \
    X(tjCompressFromYUVPlanes)                                                                                         \
    X(tjDecompressHeader3)                                                                                             \
    X(tjDecompressToYUVPlanes)                                                                                         \
    X(tjDestroy)                                                                                                       \
    X(tjFree)                                                                                                          \
    X(tjGetErrorStr)                                                                                                   \
    X(tjGetErrorStr2)                                                                                                  \
    X(tjInitCompress)                                                                                                  \
    X(tjInitDecompress)

// X(tjDestroy) becomes a member tjDestroy of type int (*)(tjhandle). The type comes from the
// library's own header, so a changed signature shows up as a compile error at the callers and not
// as a wrong call. decltype does not evaluate its operand, so naming the function here creates no
// need to link against the library. The leading :: picks the global function, not the member that
// is being declared under the same name.
#define VANTREL_IMAGE_LIBRARY_POINTER(name) decltype(&::name) name;

/// The functions of OpenJPEG, reached through the library that `openJpeg` opens.
struct OpenJpegFunctions {
    // One pointer for each name, in the order of the list. The members have no initialisers, so
    // whoever creates the struct must fill all of them before it is used.
    VANTREL_OPENJPEG_FUNCTIONS(VANTREL_IMAGE_LIBRARY_POINTER)
};

/// The functions of TurboJPEG, reached through the library that `turboJpeg` opens.
struct TurboJpegFunctions {
    // The members are ordinary values too: tjDestroy, for one, is handed to a unique_ptr as its
    // deleter.
    VANTREL_TURBOJPEG_FUNCTIONS(VANTREL_IMAGE_LIBRARY_POINTER)
};

#undef VANTREL_IMAGE_LIBRARY_POINTER

/// Each opens its library on the first call, from any thread, and keeps it open until the process ends: only jobs
/// that code JPEG 2000, or write or read a head frame, use them, and every process would pay for their loading.
/// Throws `CodecError` when the library cannot be opened; a later call tries again.
const OpenJpegFunctions& openJpeg();
// Users may keep copies of the pointers beyond the call, as the deleters of handles, streams and
// images do. That holds only because the library is not closed before the process ends: unloading
// it earlier would leave those deleters pointing at nothing.
const TurboJpegFunctions& turboJpeg();

} // namespace codecs

/*
 * Declares a table of pointers through which libavcodec and libavutil are called, as in
 * `libav().av_frame_alloc()`. The libraries' own headers supply the types, constants and
 * prototypes, while the addresses come at run time from the libraries that `libav` opens. One list
 * of functions drives both halves: here it is expanded into the members of the table, and in
 * `load` into the lookups that fill them. To call a further function, add its row, with the
 * library that exports it, and include the header that declares it. A call that bypasses the table
 * would need the library when the program is linked.
 */
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libavutil/rational.h>
}

namespace codecs {

// Every function of libavcodec and libavutil that this layer calls: the library it lies in, and its name.
#define VANTREL_LIBAV_FUNCTIONS(X)                                                                                     \
    X(avcodec, av_new_packet)                                                                                          \
    X(avcodec, av_packet_alloc)                                                                                        \
    X(avcodec, av_packet_free)                                                                                         \
    X(avcodec, av_packet_unref)                                                                                        \
    X(avcodec, av_parser_close)                                                                                        \
    X(avcodec, av_parser_init)                                                                                         \
    X(avcodec, av_parser_parse2)                                                                                       \
    X(avcodec, avcodec_alloc_context3)                                                                                 \
    X(avcodec, avcodec_find_decoder_by_name)                                                                           \
    X(avcodec, avcodec_find_encoder_by_name)                                                                           \
    X(avcodec, avcodec_free_context)                                                                                   \
    X(avcodec, avcodec_get_class)                                                                                      \
    X(avcodec, avcodec_is_open)                                                                                        \
    X(avcodec, avcodec_open2)                                                                                          \
    X(avcodec, avcodec_receive_frame)                                                                                  \
    X(avcodec, avcodec_receive_packet)                                                                                 \
    X(avcodec, avcodec_send_frame)                                                                                     \
    X(avcodec, avcodec_send_packet)                                                                                    \
    X(avutil, av_channel_layout_copy)                                                                                  \
    X(avutil, av_channel_layout_default)                                                                               \
    X(avutil, av_dict_count)                                                                                           \
    X(avutil, av_dict_free)                                                                                            \
    X(avutil, av_dict_parse_string)                                                                                    \
    X(avutil, av_frame_alloc)                                                                                          \
    X(avutil, av_frame_free)                                                                                           \
    X(avutil, av_frame_get_buffer)                                                                                     \
    X(avutil, av_frame_is_writable)                                                                                    \
    X(avutil, av_frame_make_writable)                                                                                  \
    X(avutil, av_frame_ref)                                                                                            \
    X(avutil, av_frame_unref)                                                                                          \
    X(avutil, av_log_default_callback)                                                                                 \
    X(avutil, av_log_format_line2)                                                                                     \
    X(avutil, av_log_set_callback)                                                                                     \
    X(avutil, av_mul_q)                                                                                                \
    X(avutil, av_opt_copy)                                                                                             \
    X(avutil, av_pix_fmt_desc_get)                                                                                     \
    X(avutil, av_strerror)

/// The functions of libavcodec and libavutil, reached through the libraries that `libav` opens.
struct LibavFunctions {
// Turns a row into a pointer member with the function's own name and exact type: `X(avutil,
// av_strerror)` becomes `decltype(&::av_strerror) av_strerror;`. The operand of `decltype` is not
// evaluated, so naming the function here does not make the linker look for it. The `::` picks the
// global prototype, not the member of the same name that is being declared. `library` is not used,
// since the type does not depend on where the function lies. The type comes from the header at
// compile time, whereas the lookup goes by name alone, so the headers must match the libraries
// that are opened.
#define VANTREL_LIBAV_POINTER(library, name) decltype(&::name) name;
    // The members have no initializers, so a table is usable only once `load` has set them all.
    // Since `load` expands the same list, a new row gets both its member and its lookup, and
    // neither can be forgotten. A row whose function no included header declares fails to compile,
    // as does a function listed twice, which would declare its member twice.
    VANTREL_LIBAV_FUNCTIONS(VANTREL_LIBAV_POINTER)
#undef VANTREL_LIBAV_POINTER
};

/// Opens libavcodec and libavutil on the first call, from any thread, and keeps them open until the process ends.
/// Debian's builds of them map some ninety further libraries, so a job that codes nothing never calls this.
/// Throws `CodecError` when they cannot be opened; a later call tries again.
const LibavFunctions& libav();

} // namespace codecs

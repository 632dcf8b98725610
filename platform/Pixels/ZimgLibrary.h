#pragma once

#include <zimg.h>

namespace Pixels {

// Every function of zimg that the library calls.
#define VANTREL_ZIMG_FUNCTIONS(X)                                                                                      \
    X(zimg_filter_graph_build)                                                                                         \
    X(zimg_filter_graph_free)                                                                                          \
    X(zimg_filter_graph_get_tmp_size)                                                                                  \
    X(zimg_filter_graph_process)                                                                                       \
    X(zimg_get_last_error)                                                                                             \
    X(zimg_graph_builder_params_default)                                                                               \
    X(zimg_image_format_default)

/// The functions of zimg, reached through the library that `zimg` opens.
struct ZimgFunctions {
#define VANTREL_ZIMG_POINTER(name) decltype(&::name) name;
    VANTREL_ZIMG_FUNCTIONS(VANTREL_ZIMG_POINTER)
#undef VANTREL_ZIMG_POINTER
};

/// Opens zimg on the first call, from any thread, and keeps it open until the process ends: only jobs that convert
/// pictures use it, and every process would pay for its loading. Throws `std::runtime_error` when it cannot be
/// opened; a later call tries again.
const ZimgFunctions& zimg();

} // namespace Pixels

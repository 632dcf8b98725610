#pragma once

// The casts of the library's macros then check nothing, and so call nothing that the table below does not hold.
#ifndef G_DISABLE_CAST_CHECKS
#define G_DISABLE_CAST_CHECKS
#endif
#include <gsf/gsf.h>

namespace Moravel14::Zuvo::Generic::Storage {

// Every function of libgsf, and of the GLib libraries behind it, that this layer calls.
#define VANTREL_GSF_FUNCTIONS(X)                                                                                       \
    X(g_log_default_handler)                                                                                           \
    X(g_log_set_handler)                                                                                               \
    X(g_object_unref)                                                                                                  \
    X(gsf_infile_child_by_name)                                                                                        \
    X(gsf_infile_msole_get_class_id)                                                                                   \
    X(gsf_infile_msole_get_type)                                                                                       \
    X(gsf_infile_msole_new)                                                                                            \
    X(gsf_infile_num_children)                                                                                         \
    X(gsf_init)                                                                                                        \
    X(gsf_input_memory_new)                                                                                            \
    X(gsf_input_read)                                                                                                  \
    X(gsf_input_size)                                                                                                  \
    X(gsf_input_stdio_new_FILE)                                                                                        \
    X(gsf_outfile_msole_get_type)                                                                                      \
    X(gsf_outfile_msole_new_full)                                                                                      \
    X(gsf_outfile_msole_set_class_id)                                                                                  \
    X(gsf_outfile_new_child)                                                                                           \
    X(gsf_output_close)                                                                                                \
    X(gsf_output_memory_get_bytes)                                                                                     \
    X(gsf_output_memory_new)                                                                                           \
    X(gsf_output_size)                                                                                                 \
    X(gsf_output_write)

/// The functions of the compound-file library, reached through the library that `gsf` opens.
struct CompoundFileFunctions {
#define VANTREL_GSF_POINTER(name) decltype(&::name) name;
    VANTREL_GSF_FUNCTIONS(VANTREL_GSF_POINTER)
#undef VANTREL_GSF_POINTER
};

/// Opens and starts the compound-file library on the first call, from any thread, and keeps it open until the
/// process ends: Debian's build of it maps a dozen libraries more (GIO, GObject, GLib, libxml2 and theirs), which
/// every process would pay for at load, and only AAF jobs read or write compound files. Throws `IOError` when the
/// library cannot be opened or started; a later call tries again.
const CompoundFileFunctions& gsf();

/// Marks the calling thread as calling the compound-file library while it lives. Some of that library's warnings
/// carry no log domain, like those of the process itself: they go to this layer's log only from a thread so marked,
/// and the process's own keep GLib's default handling.
class InsideCompoundFileLibrary {
public:
    InsideCompoundFileLibrary() noexcept { ++s_depth; }
    ~InsideCompoundFileLibrary() { --s_depth; }
    InsideCompoundFileLibrary(const InsideCompoundFileLibrary&) = delete;
    InsideCompoundFileLibrary& operator=(const InsideCompoundFileLibrary&) = delete;

    static bool active() noexcept { return s_depth > 0; }

private:
    static inline thread_local int s_depth = 0;
};

} // namespace Moravel14::Zuvo::Generic::Storage

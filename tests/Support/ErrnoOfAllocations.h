#pragma once

namespace TestSupport {

/// While one lives, allocating an exception leaves `errno` at `error` whenever it succeeds, as the C library's
/// allocator may: glibc's, where its heap cannot grow in place, maps the memory instead and keeps the ENOMEM of its
/// first try. Code that reads `errno` after it has begun to throw then gives that reason in place of its own. The
/// process's `__cxa_allocate_exception` is replaced by one that passes on to the C++ runtime's. One at a time.
class ErrnoOfAllocations final {
public:
    explicit ErrnoOfAllocations(int error);
    ~ErrnoOfAllocations();
    ErrnoOfAllocations(const ErrnoOfAllocations&) = delete;
    ErrnoOfAllocations& operator=(const ErrnoOfAllocations&) = delete;
};

} // namespace TestSupport

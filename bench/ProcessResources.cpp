#include "ProcessResources.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's runtime has it; GCC ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace Bench {

namespace {

std::size_t linesIn(const char* path)
{
    std::ifstream file(path);
    return static_cast<std::size_t>(
        std::count(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>(), '\n'));
}

long long residentKb()
{
    long long pages = 0;
    long long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

/// The totals at the end of the allocator's report, over all its arenas; `mallinfo2` only tells of the main one.
/// They count the free space at the top of each arena as in use. The address sanitizer's allocator counts exactly.
std::size_t heapInUseKb()
{
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes() / 1024;
#else
    char* text = nullptr;
    std::size_t length = 0;
    FILE* report = open_memstream(&text, &length);
    if (!report)
        return 0;
    malloc_info(0, report);
    std::fclose(report);
    const std::string xml(text, length);
    std::free(text);

    const auto lastSize = [&xml](const std::string& element) -> std::size_t {
        const std::size_t at = xml.rfind(element);
        if (at == std::string::npos)
            return 0;
        const std::size_t size = xml.find("size=\"", at) + 6;
        return std::stoull(xml.substr(size, xml.find('"', size) - size));
    };
    const std::size_t inArenas =
        lastSize("<system type=\"current\"") - lastSize("<total type=\"fast\"") - lastSize("<total type=\"rest\"");
    return (inArenas + lastSize("<total type=\"mmap\"")) / 1024;
#endif
}

} // namespace

std::size_t entriesIn(const std::string& folder)
{
    std::error_code absent;
    const std::filesystem::directory_iterator entries(folder, absent);
    return absent ? 0 : static_cast<std::size_t>(std::distance(entries, std::filesystem::directory_iterator()));
}

ProcessResources processResources()
{
    const long long resident = residentKb();
    malloc_trim(0);
    return {entriesIn("/proc/self/task"),
            entriesIn("/proc/self/fd"),
            linesIn("/proc/self/maps"),
            resident,
            residentKb(),
            heapInUseKb()};
}

} // namespace Bench

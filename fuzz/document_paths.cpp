#include "fuzz/Support/FuzzInput.h"

#include "Kiv/DataIO/DocumentPaths.h"
#include "Kiv/Utilities/StringHelper.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <sys/stat.h>

// A path that a document gives for a file of its package: it resolves inside the package's folder or is refused.
// The folder holds a file, a pipe, a folder, and links that lead in and out of it or nowhere; beside it lies a file
// that no path may reach.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace fs = std::filesystem;
    Fuzz::startLibrary();
    const fs::path root = Fuzz::freshFolder();
    const fs::path package = root / "package";
    fs::create_directories(package / "sub");
    std::ofstream(package / "v.mxf") << "inside";
    std::ofstream(root / "outside.mxf") << "outside";
    ::mkfifo((package / "pipe").c_str(), 0600);
    fs::create_symlink("v.mxf", package / "alias");
    fs::create_symlink(root / "outside.mxf", package / "out");
    fs::create_directory_symlink("..", package / "sub" / "up");
    fs::create_symlink(root / "later", package / "dangling");

    const std::wstring path = Fuzz::wideText(data, size);
    Fuzz::expectOnlyLibraryFailures([&] {
        // The result is wide text, which the file system library would take in the C locale's encoding.
        const auto confined = Kiv::DataIO::resolveInFolder(package.wstring(), path, L"fuzz.xml");
        const fs::path resolved = Kiv::Utilities::StringHelper::wcstringToUTF8(confined->path().c_str());
        // A name too long for the file system resolves, and its opener reports it.
        std::error_code error;
        const fs::path real = fs::exists(resolved, error) ? fs::canonical(resolved, error) : resolved;
        const fs::path relative = real.lexically_relative(fs::canonical(package));
        if (relative.empty() || *relative.begin() == ".." || fs::is_fifo(resolved, error) ||
            fs::is_directory(resolved, error) || fs::is_symlink(resolved, error)) {
            std::fprintf(stderr, "resolved outside the package or to no regular file: %s\n", resolved.c_str());
            std::abort();
        }
    });
    return 0;
}

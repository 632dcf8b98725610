/*
 * Gives tests a temporary folder of their own and whole-file helpers that throw on failure instead
 * of returning partial results.
 */
#include "tests/Support/TempDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace TestSupport {

TempDirectory::TempDirectory() : m_path((std::filesystem::temp_directory_path() / "vantrel-XXXXXX").string())
{
    // mkdtemp() replaces the X's within the string, so m_path then holds the real name.
    if (!mkdtemp(m_path.data()))
        throw std::runtime_error("Cannot create " + m_path);
}

TempDirectory::~TempDirectory()
{
    std::error_code ignored;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::string readFile(const std::string& path)
{
    std::string bytes(std::filesystem::file_size(path), '\0');
    // Reading fewer bytes than the size counts as a failure.
    if (!std::ifstream(path, std::ios::binary).read(bytes.data(), std::ssize(bytes)))
        throw std::runtime_error("Cannot read " + path);
    return bytes;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // Flushed before the check, so that errors in writing buffered bytes are noticed too.
    if (!std::ofstream(path, std::ios::binary).write(bytes.data(), std::ssize(bytes)).flush())
        throw std::runtime_error("Cannot write " + path);
}

std::vector<std::string> entriesBelow(const std::string& folder)
{
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        entries.push_back(std::filesystem::relative(entry.path(), folder).string());
    // The iterator gives no particular order.
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace TestSupport

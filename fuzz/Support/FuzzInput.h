#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

/// What every fuzz target shares. A target succeeds or fails with one of the library's own exceptions; anything else
/// that leaves it (another exception, a crash, a sanitizer's report) is a finding.
namespace Fuzz {

/// Starts the library once per process, with no appender, so that the log costs nothing.
void startLibrary();

/// A folder of this process's own under the temporary folder, emptied on each call.
std::filesystem::path freshFolder();

/// Writes the input to `name` in a fresh folder and returns its absolute path.
std::filesystem::path writeInput(const std::uint8_t* data, std::size_t size, const std::string& name);

/// The input as text, decoded from UTF-8 with anything undecodable replaced.
std::wstring wideText(const std::uint8_t* data, std::size_t size);

inline std::string_view bytes(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

/// Runs the work and swallows the library's own failures, of its public interface and of its platform layers.
template <class Work>
void expectOnlyLibraryFailures(Work&& work);

bool isLibraryFailure(const std::exception_ptr& failure);

template <class Work>
void expectOnlyLibraryFailures(Work&& work)
{
    try {
        work();
    } catch (...) {
        if (!isLibraryFailure(std::current_exception()))
            throw;
    }
}

} // namespace Fuzz

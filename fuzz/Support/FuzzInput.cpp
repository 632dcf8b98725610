/*
 * Gives fuzz targets their common ground: a library started once, the input as a file or as text,
 * and the verdict on an exception. The input file lives in one folder per process, which is
 * emptied for each new input, so a path from an earlier call no longer leads to its file.
 */
#include "fuzz/Support/FuzzInput.h"

#include "platform/MXF/Types/Exceptions.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Library.h>

#include "Kiv/Utilities/StringHelper.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <typeinfo>
#include <unistd.h>

namespace Fuzz {

void startLibrary()
{
    // A static is initialised once even with several threads; if initialize throws, the next call
    // tries again.
    static const bool started = [] {
        Vantrel::initialize();
        return true;
    }();
    (void)started;
}

std::filesystem::path freshFolder()
{
    // The process id keeps fuzzers that run side by side from emptying each other's folder.
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vantrel-fuzz-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::filesystem::path writeInput(const std::uint8_t* data, std::size_t size, const std::string& name)
{
    const std::filesystem::path path = freshFolder() / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    return path;
}

std::wstring wideText(const std::uint8_t* data, std::size_t size)
{
    return Kiv::Utilities::StringHelper::fromUTF8Lossy(bytes(data, size));
}

namespace {

/// With VANTREL_FUZZ_SHOW set, as when an input is replayed, the failures that are taken in stride are shown.
void show(const wchar_t* message)
{
    static const bool wanted = std::getenv("VANTREL_FUZZ_SHOW") != nullptr;
    if (wanted)
        std::wcerr << L"library failure: " << message << L'\n';
}

} // namespace

bool isLibraryFailure(const std::exception_ptr& failure)
{
    // Rethrowing recovers the type. The library's roots are tried before std::exception, and false
    // makes expectOnlyLibraryFailures throw the exception on.
    try {
        std::rethrow_exception(failure);
    } catch (const Vantrel::Exceptions::BaseException& exception) {
        show(exception.message());
        return true;
    } catch (const MXF::SDK::Templates::WideTextException& exception) {
        show(exception.what()); // the platform layers' roots: a target that drives them directly may see these
        return true;
    } catch (const std::exception& exception) {
        std::cerr << "not a library failure: " << typeid(exception).name() << ": " << exception.what() << '\n';
        return false;
    } catch (...) {
        return false;
    }
}

} // namespace Fuzz

#include "fuzz/Support/FuzzInput.h"
#include "fuzz/Support/Jobs.h"

#include <Vantrel/Features.h>
#include <Vantrel/KivInitializer.h>

#include <fstream>
#include <string_view>

// A whole package, described as a host describes it: its composition and asset map, each ended by a zero byte, which
// XML cannot hold, then its track files, each a plain file name, a zero byte and the file's bytes, ended by the mark.
// The composition's durations and rates, the asset map's paths and the track files' descriptions meet here.
namespace {

constexpr std::string_view fileMark = "\xff--vantrel track file--\xff";

/// The part of the input up to `end`, which it then leaves behind; all of the rest where `end` is not found.
std::string_view take(std::string_view& input, std::string_view end)
{
    const std::size_t at = input.find(end);
    const std::string_view part = input.substr(0, at);
    input.remove_prefix(at == std::string_view::npos ? input.size() : at + end.size());
    return part;
}

void write(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

bool isPlainName(std::string_view name)
{
    return !name.empty() && name.size() < 128 && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::startLibrary();
    static const bool imfEnabled = [] {
        Vantrel::Utilities::KivInitializer::getInstance().featureRegistry().setFeatureActive(
            Vantrel::Utilities::Features::ENABLE_IMF, true);
        return true;
    }();
    (void)imfEnabled;

    const std::filesystem::path package = Fuzz::freshFolder() / "package";
    std::filesystem::create_directories(package);
    std::string_view input = Fuzz::bytes(data, size);
    write(package / "CPL.xml", take(input, std::string_view("\0", 1)));
    write(package / "ASSETMAP.xml", take(input, std::string_view("\0", 1)));
    while (!input.empty()) {
        const std::string_view name = take(input, std::string_view("\0", 1));
        const std::string_view bytes = take(input, fileMark);
        if (isPlainName(name) && !std::filesystem::exists(package / name))
            write(package / name, bytes);
    }
    Fuzz::expectOnlyLibraryFailures(
        [&] { Fuzz::describe(Vantrel::AssetKind::IMF_MEDIA_ASSET, package / "ASSETMAP.xml", package / "CPL.xml"); });
    return 0;
}

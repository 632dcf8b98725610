/*
 * Reads from an MXF track file what a composition and a packing list say of it, and hashes the
 * bytes of a file. The two jobs are independent. `readTrackFile` walks from the essence container
 * to the file package, to its one essence track and to that track's descriptor, and checks each
 * step before the next relies on it. `digestFile` streams the raw bytes and knows nothing of MXF.
 * A failed check in either ends the call with an exception, so no partly filled result is
 * returned.
 */
#include "platform/IMF/Delivery/TrackFile.h"

#include "platform/AAF/Media/AtomFile.h"
#include "platform/AAF/Storage/RegXML.h"
#include "platform/IMF/Delivery/CryptoLibrary.h"
#include "platform/IMF/Exceptions.h"
#include "platform/MXF/Metadata/Structural/Preface.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Types/Exceptions.h"
#include "platform/MXF/Types/Platform.h"

#include <fstream>
#include <memory>
#include <vector>

namespace IMF::SDK::Delivery {
namespace {

namespace Structural = MXF::SDK::Metadata::Structural;
using Moravel14::Zuvo::Generic::AtomFile;
using Moravel14::Zuvo::Generic::File;

[[noreturn]] void refuse(const std::wstring& path, const std::wstring& problem)
{
    throw Exceptions::IMFSDKException(L"The track file '" + path + L"' " + problem + L".");
}

std::shared_ptr<AtomFile> openMXF(const std::wstring& path)
{
    std::optional<File> file = File::openForReading(path);
    if (!file)
        refuse(path, L"cannot be opened");
    try {
        if (std::shared_ptr<AtomFile> opened = AtomFile::open(std::move(*file)))
            return opened;
    } catch (const MXF::SDK::Templates::WideTextException& exception) {
        refuse(path, std::wstring(L"is not an MXF file that can be read: ") + exception.what());
    }
    // Reached when `open` gives a null pointer. The call stays outside the try block because
    // `IMFSDKException` is itself a `WideTextException`: thrown inside, it would be caught above
    // and reported as an unreadable MXF file.
    refuse(path, L"ends before its header metadata");
}

Types::UUID materialNumberOf(const MXF::SDK::Types::UMID32& umid)
{
    // A 32-byte UMID ends in its 16-byte material number, so bytes 16 to 31 become the id.
    constexpr std::size_t materialNumberOffset = 16;
    Types::UUID::Bytes bytes{};
    std::copy_n(umid.rawBuffer() + materialNumberOffset, bytes.size(), bytes.begin());
    return Types::UUID(bytes);
}

} // namespace

TrackFile readTrackFile(const std::wstring& path)
{
    // Held until the function returns, since the container, package, track and descriptor below
    // are plain pointers reached through it.
    const std::shared_ptr<AtomFile> mxf = openMXF(path);
    const Structural::EssenceContainerData* container = mxf->essenceContainer();
    const auto* package =
        container ? dynamic_cast<const Structural::SourcePackage*>(container->linkedPackage()) : nullptr;
    if (!package || !package->packageUID())
        refuse(path, L"has no file package that holds its essence");

    const std::vector<Structural::TimelineTrack*> tracks = Structural::getAllEssenceTracks(*package);
    if (tracks.size() != 1)
        refuse(path, L"has " + std::to_wstring(tracks.size()) + L" essence tracks, not one");
    const Structural::TimelineTrack& track = *tracks.front();
    const Structural::FileDescriptor* descriptor = Structural::descriptorOf(*package, track);
    if (!descriptor)
        refuse(path, L"has no descriptor of its essence track");

    // A missing edit rate becomes zero here, so the check below refuses it together with a rate
    // that is zero or negative.
    const MXF::SDK::Templates::Rational32 editRate = track.editRate().value_or(0);
    if (editRate.numerator() <= 0 || editRate.denominator() <= 0)
        refuse(path, L"gives its essence track no edit rate above zero");
    const Structural::StructuralComponent* segment = track.segment();
    std::int64_t duration = segment ? segment->duration().value_or(-1) : -1;
    // The container duration counts in units of the descriptor's sample rate, so it can stand in
    // for a missing track duration only where the two rates are equal. With a sample rate of
    // 48000/1 and an edit rate of 24/1, a container duration of 48000 is one second, or 24 edit
    // units, and is not used.
    if (duration < 0 && descriptor->sampleRate() == track.editRate())
        duration = descriptor->containerDuration().value_or(-1);
    if (duration < 0)
        refuse(path, L"does not give the duration of its essence track");

    TrackFile trackFile;
    trackFile.id = materialNumberOf(*package->packageUID());
    trackFile.editRate = Types::Rational(editRate.numerator(), editRate.denominator());
    trackFile.duration = duration;
    trackFile.descriptorId = Types::UUID(descriptor->instanceUID().bytes());
    trackFile.descriptorRegXML = Moravel14::Zuvo::Generic::Storage::writeRegXMLElement(*descriptor);
    return trackFile;
}

FileDigest digestFile(const std::wstring& path)
{
    std::ifstream file(MXF::SDK::Platform::wstringToString(path), std::ios::binary);
    if (!file)
        throw Exceptions::IMFSDKException(L"The file '" + path + L"' cannot be read to compute its hash.");

    const CryptoFunctions& library = crypto();
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> sha(library.EVP_MD_CTX_new(), library.EVP_MD_CTX_free);
    if (!sha || library.EVP_DigestInit_ex(sha.get(), library.EVP_sha1(), nullptr) != 1)
        throw Exceptions::IMFSDKException(L"Cannot compute a SHA-1 digest.");

    FileDigest digest;
    constexpr std::size_t chunk = 1 << 20;
    std::vector<char> buffer(chunk);
    // The last read usually comes up short and sets the fail and end flags, yet its bytes still
    // count, which is why `gcount` is used and the stream is tested only afterwards. A file of
    // 2,500,000 bytes gives two chunks of 1,048,576 and one of 402,848. An empty file gives one
    // update of zero bytes.
    while (file) {
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto count = static_cast<std::size_t>(file.gcount());
        if (library.EVP_DigestUpdate(sha.get(), buffer.data(), count) != 1)
            throw Exceptions::IMFSDKException(L"Cannot compute a SHA-1 digest.");
        digest.size += count;
    }
    // The loop also stops on a read error. Without this test, the hash and size of a truncated
    // read would pass for those of the whole file.
    if (file.bad())
        throw Exceptions::IMFSDKException(L"Reading the file '" + path + L"' to compute its hash failed.");

    unsigned char sha1[EVP_MAX_MD_SIZE];
    unsigned int sha1Size = 0;
    if (library.EVP_DigestFinal_ex(sha.get(), sha1, &sha1Size) != 1)
        throw Exceptions::IMFSDKException(L"Cannot compute a SHA-1 digest.");
    // Four characters for each three bytes, and the terminating null.
    char text[4 * ((EVP_MAX_MD_SIZE + 2) / 3) + 1];
    // Writes the terminating null that the conversion below relies on. A SHA-1 digest of 20 bytes
    // becomes 28 characters.
    library.EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text), sha1, static_cast<int>(sha1Size));
    digest.sha1Base64 = MXF::SDK::Platform::stringToWstring(text);
    return digest;
}

} // namespace IMF::SDK::Delivery

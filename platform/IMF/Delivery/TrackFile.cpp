#include "platform/IMF/Delivery/TrackFile.h"

#include "platform/AAF/Media/AtomFile.h"
#include "platform/AAF/Storage/RegXML.h"
#include "platform/IMF/Exceptions.h"
#include "platform/MXF/Metadata/Structural/Preface.h"
#include "platform/MXF/Metadata/Structural/Queries.h"
#include "platform/MXF/Types/Exceptions.h"
#include "platform/MXF/Types/Platform.h"

extern "C" {
#include <libavutil/base64.h>
#include <libavutil/mem.h>
#include <libavutil/sha.h>
}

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
    refuse(path, L"ends before its header metadata");
}

Types::UUID materialNumberOf(const MXF::SDK::Types::UMID32& umid)
{
    constexpr std::size_t materialNumberOffset = 16;
    Types::UUID::Bytes bytes{};
    std::copy_n(umid.rawBuffer() + materialNumberOffset, bytes.size(), bytes.begin());
    return Types::UUID(bytes);
}

} // namespace

TrackFile readTrackFile(const std::wstring& path)
{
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

    const MXF::SDK::Templates::Rational32 editRate = track.editRate().value_or(0);
    if (editRate.numerator() <= 0 || editRate.denominator() <= 0)
        refuse(path, L"gives its essence track no edit rate above zero");
    const Structural::StructuralComponent* segment = track.segment();
    std::int64_t duration = segment ? segment->duration().value_or(-1) : -1;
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

    const std::unique_ptr<AVSHA, void (*)(void*)> sha(av_sha_alloc(), av_free);
    if (!sha || av_sha_init(sha.get(), 160) < 0)
        throw Exceptions::IMFSDKException(L"Cannot compute a SHA-1 digest.");

    FileDigest digest;
    constexpr std::size_t chunk = 1 << 20;
    std::vector<char> buffer(chunk);
    while (file) {
        file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto count = static_cast<std::size_t>(file.gcount());
        av_sha_update(sha.get(), reinterpret_cast<const std::uint8_t*>(buffer.data()), count);
        digest.size += count;
    }
    if (file.bad())
        throw Exceptions::IMFSDKException(L"Reading the file '" + path + L"' to compute its hash failed.");

    std::uint8_t sha1[20];
    av_sha_final(sha.get(), sha1);
    char text[AV_BASE64_SIZE(sizeof sha1)];
    av_base64_encode(text, sizeof text, sha1, sizeof sha1);
    digest.sha1Base64 = MXF::SDK::Platform::stringToWstring(text);
    return digest;
}

} // namespace IMF::SDK::Delivery

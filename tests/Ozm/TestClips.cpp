#include "tests/Ozm/TestClips.h"

#include "Core/Rates.h"
#include "Model/AssetInfo.h"
#include "Model/PhysicalSourceTrackInfo.h"
#include "Model/PictureTrackInfo.h"
#include "Model/SoundTrackInfo.h"
#include "Utilities/UzoUtils.h"
#include "platform/AAF/Authoring/Filelist.h"
#include "platform/AAF/ContainerIF.h"
#include "platform/AAF/Descriptors/Providers.h"
#include "platform/Components/ComponentFactory.h"
#include "platform/Components/JovixHost.h"
#include "tests/Ozm/TestPlugin/VoskTestPlugin.h"
#include "tests/Support/Command.h"
#include "tests/Support/Fixture.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/AAFFile.h>
#include <Vantrel/Plugins/VoskTypes.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace TestSupport {

using namespace Vantrel;

namespace {

constexpr int frameRate = 25;
constexpr int pictureCount = 50;

std::string codedPictures()
{
    const std::string size = std::to_string(ClipMedia::width) + "x" + std::to_string(ClipMedia::height);
    return cachedFixture("ozm_pictures.m2v",
                         "ffmpeg -v error -y -f lavfi -i testsrc=size=" + size + ":rate=25 -frames:v " +
                             std::to_string(pictureCount) +
                             " -pix_fmt yuv422p -c:v mpeg2video -profile:v 0 -level:v 5 -b:v 2M -g 12 -bf 0 "
                             "-f mpeg2video \"$OUT\"");
}

} // namespace

std::string clipPictures()
{
    return cachedFixture("ozm_pictures.uyvy", "ffmpeg -v error -y -i " + shellQuoted(codedPictures()) +
                                                  " -f rawvideo -pix_fmt uyvy422 \"$OUT\"");
}

namespace {

ClipMedia makeClipMedia()
{
    const std::string coded = codedPictures();
    const std::string decoded = clipPictures();
    const std::string pcm = cachedFixture("ozm_sound.s24", "ffmpeg -v error -y -f lavfi -i "
                                                           "sine=frequency=997:sample_rate=48000:duration=2 -ac 2 "
                                                           "-c:a pcm_s24le -f s24le \"$OUT\"");

    ClipMedia media;
    const std::string stream = readFile(coded);
    std::istringstream packets(outputOf(
        "ffprobe -v error -show_packets -show_entries packet=pos,size,flags -of csv=p=0 " + shellQuoted(coded)));
    for (std::string line; std::getline(packets, line);) {
        // ffprobe keeps its own order: "size,position,flags".
        const std::size_t first = line.find(','), second = line.find(',', first + 1);
        const std::size_t bytes = std::stoul(line.substr(0, first));
        const std::size_t position = std::stoul(line.substr(first + 1, second - first - 1));
        media.pictures.push_back(stream.substr(position, bytes));
        media.keyPictures.push_back(line.substr(second + 1).starts_with("K"));
    }
    const std::string pictures = readFile(decoded);
    const std::size_t pictureSize = ClipMedia::width * ClipMedia::height * 2;
    for (std::size_t offset = 0; offset + pictureSize <= pictures.size(); offset += pictureSize)
        media.decodedPictures.push_back(pictures.substr(offset, pictureSize));
    media.pcm = readFile(pcm);
    const bool gopsAsMade = [&] {
        for (std::size_t i = 0; i < media.keyPictures.size(); ++i)
            if (media.keyPictures[i] != (i % ClipMedia::gopSize == 0) || media.pictures[i].empty())
                return false;
        return true;
    }();
    if (media.pictures.size() != pictureCount || media.decodedPictures.size() != pictureCount || !gopsAsMade)
        throw std::runtime_error("ffmpeg made other pictures than expected");
    return media;
}

/// The coded picture with the frame rate code of its sequence header, if it has one, stating `rate` instead of 25.
std::string withFrameRateCode(std::string picture, const Rational32& rate)
{
    static constexpr std::string_view sequenceHeader("\0\0\1\xb3", 4);
    if (rate != Core::RATE_25 && picture.starts_with(sequenceHeader)) {
        if (rate != Core::RATE_2997)
            throw std::invalid_argument("no frame rate code for the test clip's rate");
        picture[7] = static_cast<char>((picture[7] & 0xf0) | 4);
    }
    return picture;
}

template <class T>
void append(std::string& bytes, const T& value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

const ClipMedia& clipMedia()
{
    static const ClipMedia media = makeClipMedia();
    return media;
}

MXF::SDK::Types::UMID32 testPackageUMID(std::uint8_t number)
{
    MXF::SDK::Types::UMID32 umid(L"060a2b340101010501010d4313000000a1b2c3d4e5f60718293a4b5c6d7e8f90");
    umid[31] = number;
    return umid;
}

void writeTestClip(const std::string& path, const MXF::SDK::Types::UMID32& package, const std::string& aaf,
                   bool withPicture, std::size_t pictureCount, std::uint64_t soundSamples, const Rational32& rate)
{
    const ClipMedia& media = clipMedia();
    pictureCount = withPicture ? std::min(pictureCount, media.pictures.size()) : 0;
    soundSamples = std::min(soundSamples, media.soundSamples());
    const std::uint32_t trackCount = withPicture ? 2 : 1;

    VoskTestClipHeader header{};
    std::memcpy(header.magic, "VTC1", 4);
    header.trackCount = trackCount;
    const AAFMobID mobID = [&] {
        AAFMobID id{};
        std::memcpy(id.bytes, package.rawBuffer(), 32);
        // AAF's order: the first three fields of the material number little-endian.
        std::reverse(id.bytes + 16, id.bytes + 20);
        std::swap(id.bytes[20], id.bytes[21]);
        std::swap(id.bytes[22], id.bytes[23]);
        return id;
    }();
    header.packageMobID = mobID;

    const std::uint64_t tablesStart = sizeof header + trackCount * sizeof(VoskTestTrackRecord);
    const std::uint64_t tablesSize = (pictureCount + soundSamples) * sizeof(VoskTestSampleRecord);
    header.aafOffset = tablesStart + tablesSize;
    header.aafSize = aaf.size();

    std::string records, tables, data;
    std::uint64_t dataOffset = header.aafOffset + aaf.size();
    if (withPicture) {
        VoskTestTrackRecord picture{};
        picture.kind = 0;
        picture.editRate[0] = picture.sampleRate[0] = static_cast<std::uint32_t>(rate.numerator());
        picture.editRate[1] = picture.sampleRate[1] = static_cast<std::uint32_t>(rate.denominator());
        picture.sampleCount = pictureCount;
        picture.width = ClipMedia::width;
        picture.height = ClipMedia::height;
        picture.decodedSampleSize = static_cast<std::uint32_t>(media.decodedPictures[0].size());
        for (std::size_t i = 0; i < pictureCount; ++i) {
            const VoskTestSampleRecord sample{dataOffset + data.size(),
                                              static_cast<std::uint32_t>(media.pictures[i].size()),
                                              media.keyPictures[i] ? VoskTestSampleKey : 0};
            append(tables, sample);
            data += withFrameRateCode(media.pictures[i], rate);
        }
        picture.decodedOffset = dataOffset + data.size();
        for (std::size_t i = 0; i < pictureCount; ++i)
            data += media.decodedPictures[i];
        append(records, picture);
    }
    VoskTestTrackRecord sound{};
    sound.kind = 1;
    sound.editRate[0] = static_cast<std::uint32_t>(rate.numerator());
    sound.editRate[1] = static_cast<std::uint32_t>(rate.denominator());
    sound.sampleRate[0] = 48000;
    sound.sampleRate[1] = 1;
    sound.sampleCount = soundSamples;
    sound.width = 2;
    sound.height = 24;
    const std::uint64_t soundStart = dataOffset + data.size();
    for (std::uint64_t i = 0; i < soundSamples; ++i)
        append(tables, VoskTestSampleRecord{soundStart + 6 * i, 6, VoskTestSampleKey});
    data += media.pcm.substr(0, 6 * soundSamples);
    append(records, sound);

    std::string file;
    append(file, header);
    file += records + tables + aaf + data;
    writeFile(path, file);
}

std::string testClipAAF(const std::wstring& mediaFile, const MXF::SDK::Types::UMID32& package, bool withPicture,
                        std::int64_t tapeStart, const std::wstring& name, const Rational32& rate)
{
    namespace Moravel = Moravel14::Zuvo::Generic;
    namespace Providers = Moravel::Descriptors::Providers;
    using Moravel::TrackKind;
    const int timecodeRate = (rate.numerator() + rate.denominator() - 1) / rate.denominator();

    Moravel::PhysicalMobDescription tape{.mobName = L"TAPE",
                                         .timecode = Moravel::TimeCode(timecodeRate, false, tapeStart)};
    const Moravel::SlotID firstSound = withPicture ? 2 : 1;
    if (withPicture)
        tape.tracks.push_back({TrackKind::Picture, 1, 1});
    tape.tracks.push_back({TrackKind::Sound, firstSound, 1});
    tape.tracks.push_back({TrackKind::Sound, firstSound + 1, 2});
    tape.tracks.push_back({TrackKind::Timecode, firstSound + 2, 1});
    Moravel::Filelist clip(Moravel::TimeCode(timecodeRate, false, 0), name, rate, tape);

    const Moravel::MobID fileMob(package.rawBuffer(), 32);
    const MXF::SDK::Types::UUID container = Utilities::toMxfUuid(CLSID_VoskTestStreamHandler);
    const auto linked = [&](Moravel::MediaSegment& segment) {
        segment.mediaDescriptor->zuvoMediaContainerGUID(container);
        segment.mediaDescriptor->zuvoMediaContainer(L"Test clips");
        Moravel::Descriptors::addLocator(*segment.mediaDescriptor, mediaFile);
    };
    if (withPicture) {
        Moravel::MediaSegment picture{.length = pictureCount, .sourceMobID = tape.mobID, .sourceMobSlotID = 1};
        picture.mediaDescriptor = Providers::MPEG2LGOPDescriptorProvider(rate, Providers::MPEG2Profile::Profile422,
                                                                         Providers::MPEG2Level::High, 2'000'000,
                                                                         {ClipMedia::width, ClipMedia::height, 0});
        linked(picture);
        Moravel::MediaTrack& track = clip.insertTrack(Moravel::MediaTrack({TrackKind::Picture, 0}, rate));
        track.setOwnerMobID(fileMob);
        track.AddSegment(picture);
    }
    Moravel::MediaSegment sound{.length = pictureCount, .sourceMobID = tape.mobID};
    sound.setSourceSlotIDs({firstSound, firstSound + 1});
    sound.mediaDescriptor = Providers::PCMDescriptorProvider({48000, 1}, 24, 2);
    linked(sound);
    Moravel::MediaTrack& track = clip.insertTrack(Moravel::MediaTrack({TrackKind::Sound, 0}, rate, 2));
    track.setOwnerMobID(fileMob);
    track.AddSegment(sound);

    Moravel::ContainerIF file;
    clip.PutIntoFile(file);
    const std::vector<std::uint8_t> bytes = file.serialize();
    return {bytes.begin(), bytes.end()};
}

AssetInfo_ptr testClipAssetInfo(const std::wstring& mediaFile, const MXF::SDK::Types::UMID32& package, bool withPicture)
{
    const auto asset = std::make_shared<AssetInfo>();
    asset->m_containerKind = AssetKind::OZM_LINKED_MASTER_CLIP_MEDIA_ASSET;
    asset->m_duration = Rational64(pictureCount, frameRate);
    asset->m_startTimecode = MXF::SDK::Utils::TimeCode(frameRate, 10 * 3600 * frameRate, false);
    const auto timecode = std::make_shared<PhysicalSourceTimecodeTrackInfo>();
    timecode->m_editRate = Rational32(frameRate);
    timecode->m_timecode = asset->m_startTimecode;
    asset->m_sourceInfo.m_physicalSourceTimecodeTrack = timecode;
    const MXF::SDK::Types::UUID container = Utilities::toMxfUuid(CLSID_VoskTestStreamHandler);
    const auto common = [&](EssenceTrackInfo& track, std::uint32_t id) {
        track.m_trackID = id;
        track.m_editRate = Rational32(frameRate);
        track.m_mediaFile = mediaFile;
        track.m_packageUID = package;
        track.m_mediaContainerGUID = container;
    };
    if (withPicture) {
        const auto picture = std::make_shared<PictureTrackInfo>();
        common(*picture, 1);
        picture->m_sampleRate = Rational32(frameRate);
        picture->m_pictureEssenceEncoding = PictureTrackInfo::ASSETINFO_PICTUREESSENCEENCODING_MPEG2_422P_ML_LONG_GOP;
        picture->m_storedWidth = picture->m_sampledWidth = picture->m_displayWidth = ClipMedia::width;
        picture->m_storedHeight = picture->m_sampledHeight = picture->m_displayHeight = ClipMedia::height;
        picture->m_frameLayout = 0;
        picture->m_displayAspectRatio = Rational32(4, 3);
        asset->m_tracks.push_back(picture);
    }
    const auto sound = std::make_shared<SoundTrackInfo>();
    common(*sound, 2);
    sound->m_sampleRate = Rational32(48000);
    sound->m_audioSamplingRate = Rational32(48000);
    sound->m_channelsCount = 2;
    sound->m_quantizationBits = 24;
    sound->m_soundEssenceEncoding = SoundTrackInfo::ASSETINFO_SOUNDESSENCEENCODING_UNCOMPRESSED;
    sound->m_soundEssenceWrapping = SoundTrackInfo::ASSETINFO_SOUNDESSENCEWRAPPING_WAV_ST382;
    sound->m_waveData = WaveData{6, 288000};
    asset->m_tracks.push_back(sound);
    return asset;
}

void registerTestPlugin()
{
    static const bool registered = [] {
        startLibrary();
        const UzoPtr<IUzoComponentFactory> plugin = UzoPtr<IUzoComponentFactory>::adopt(
            voskTestPluginFactory([](const void* bytes, std::size_t size) { return createAAFFile(bytes, size); }));
        UzoPtr<IUzoComponentFactory> library;
        Jovix::Uzo::CPIUzoUnknown::Factory::Acquire(library.outArg());
        const auto registry = uzoQuery<Jovix::Uzo::IComponentRegistry>(library);
        if (!registry)
            throw std::runtime_error("the library's component factory takes no classes");
        // What a host does in its own factory: list the plug-in's classes under their component types.
        const auto add = [&](const _uzoUID& classId, const _uzoUID& componentType) {
            registry->registerClass({classId, L"Test plug-in",
                                     [plugin, classId] {
                                         UzoPtr<IUzoUnknown> component;
                                         plugin->CreateComponent(classId, nullptr, IID_IUzoUnknown,
                                                                 component.outArgUntyped());
                                         return component;
                                     },
                                     componentType});
        };
        add(CLSID_VoskTestStreamHandler, UzoCompType_VoskStreamHandler);
        add(CLSID_VoskTestVolumeHandler, UzoCompType_VoskVolumeHandler);
        return true;
    }();
    (void)registered;
}

} // namespace TestSupport

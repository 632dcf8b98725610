// Rewraps, cuts or transcodes one piece of media.

#include "ConsoleHost.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/Features.h>
#include <Vantrel/IEssenceInfo.h>
#include <Vantrel/IFeatureRegistry.h>
#include <Vantrel/IOFactory.h>
#include <Vantrel/KivInitializer.h>
#include <Vantrel/MetadataExtractor.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Example;
using Vantrel::ChainProcessing::ChainManager;

namespace {

constexpr const char* usage =
    R"(usage: convert [--from KIND] [--to KIND] [--video LABEL] [--audio LABEL] [--presets FILE]
               [--settings FILE] [--cut START:LENGTH|START:end] [--wait MS] [--verbose] INPUT... OUTPUT

KIND is op1a (the default), opatom, sequence or imf; --to takes wave too, and not sequence. INPUT is an OP1a file;
for opatom, the clip's AAF and every one of its atom files; for sequence, the composition's AAF and, if its clips
are not where it says, a map of where they lie; for imf, the package's composition and then its asset map. For
opatom and imf, OUTPUT is a folder; for wave it holds %d for the number of the channel. An IMF package, of pictures
of 720 lines or more, is made in two steps: a mezzanine OP1a file beside OUTPUT with ProRes 422-HQ pictures (unless
LABEL names others, or they are ProRes or JPEG 2000 already), colour labels (BT.709 where the input has none),
24-bit sound and a physical source, and then the package from it; --presets apply to the second. Without a LABEL the
essence is kept as it is. START and LENGTH are seconds, as 2 or 1001/500; "end" as LENGTH runs to the end. A
sequence (an AAF composition) needs both --video and --audio. Ctrl-C cancels: the output keeps what has been
converted, except that a package cancelled while its mezzanine is made is not made at all. A second Ctrl-C quits at
once and names the output, which is left unfinished (the mezzanine is removed).

Exit status: 0 converted, 1 failed, 2 bad usage, 3 cancelled, 4 quit at once.
)";

constexpr Vantrel::Core::Int64 progressIntervalMs = 100;

/// What a cancel leaves of the output, as the user is told.
constexpr const char* keepsWhatIsConverted = "the output keeps what has been converted";

/// An empty file that this process makes, with the mark that the library's jobs leave on the files that they have not
/// finished (docs/limitations.md), for a job to write over. A conversion that is killed leaves it so marked, at
/// whatever step, as a file that no job finished and no user made; a file system without such attributes keeps no
/// mark. It is known, as the library knows the files of its jobs, by device, inode and time of making: a file that
/// another program puts at its path meanwhile is not this one, and is not removed with it.
class MadeFile {
public:
    explicit MadeFile(std::string path) : m_path(std::move(path))
    {
        const int descriptor = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (descriptor < 0)
            throw std::runtime_error("cannot make " + m_path + ": " + std::strerror(errno));
        ::fsetxattr(descriptor, "user.vantrel.unfinished", "1", 1, 0);
        m_identity = identityOf(descriptor, "", AT_EMPTY_PATH);
        ::close(descriptor);
    }

    MadeFile(const MadeFile&) = delete;
    MadeFile& operator=(const MadeFile&) = delete;
    ~MadeFile() { remove(); }

    const std::string& path() const { return m_path; }

    /// Removes the file at the path if it is still the one made here. A file put there in the instant between the
    /// look and the removal goes, as with the library's own files.
    void remove() const noexcept
    {
        const std::optional<Identity> found = identityOf(AT_FDCWD, m_path.c_str(), AT_SYMLINK_NOFOLLOW);
        if (found && m_identity && *found == *m_identity)
            ::unlink(m_path.c_str());
    }

private:
    struct Identity {
        dev_t device;
        ino_t inode;
        /// Zero where the file system keeps no time of making.
        std::int64_t bornSeconds;
        std::uint32_t bornNanoseconds;

        friend bool operator==(const Identity&, const Identity&) = default;
    };

    static std::optional<Identity> identityOf(int folder, const char* path, int flags)
    {
        struct statx status;
        if (::statx(folder, path, flags, STATX_TYPE | STATX_INO | STATX_BTIME, &status) != 0 ||
            !S_ISREG(status.stx_mode))
            return std::nullopt;
        const bool born = status.stx_mask & STATX_BTIME;
        return Identity{makedev(status.stx_dev_major, status.stx_dev_minor), status.stx_ino,
                        born ? status.stx_btime.tv_sec : 0, born ? status.stx_btime.tv_nsec : 0};
    }

    std::string m_path;
    std::optional<Identity> m_identity;
};

/// Cancels the conversion on Ctrl-C, so that what has been written so far is finished properly. A second Ctrl-C
/// quits at once with a status of its own, and removes the step's temporary file first: no destructor runs then, and
/// the user's folder must not keep it. The output is not removed, as it may be all that there is of a recording: the
/// user is told that it is unfinished.
class CancelOnInterrupt {
public:
    /// Threads inherit the mask, so this comes before the first is started: the libraries start some as they load.
    /// Builds its own set: it runs before the program's static variables are set up.
    static void blockSignal()
    {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    }

    /// `outcome` says what the cancel leaves of the output, and `left` what quitting at once does; `temporary`,
    /// unless null, is removed on quitting at once.
    CancelOnInterrupt(ChainManager& manager, const char* outcome, std::string left, const MadeFile* temporary)
        : m_left("\nquit at once: " + std::move(left) + "\n"),
          m_thread(startThread<std::jthread>("that waits for Ctrl-C",
                                             [this, &manager, outcome, temporary](std::stop_token stop) {
                                                 watch(manager, outcome, m_left, temporary, stop, m_asked);
                                             }))
    {
    }

    /// Whether Ctrl-C was pressed: a run that completes all the same had ended, or all but, when the cancel came.
    bool wasAsked() const { return m_asked; }

    ~CancelOnInterrupt()
    {
        m_thread.request_stop();
        pthread_kill(m_thread.native_handle(), SIGINT);
    }

private:
    static void watch(ChainManager& manager, const char* outcome, const std::string& left, const MadeFile* temporary,
                      const std::stop_token& stop, std::atomic<bool>& asked)
    {
        int signal = 0;
        sigwait(&s_interrupt, &signal);
        if (stop.stop_requested())
            return;
        asked = true;
        std::cerr << "\ncancelling: " << outcome << "; Ctrl-C again quits at once\n";
        while (!tryToCancel(manager)) {
            // The run is still analysing its input and has no chain to stop yet.
            constexpr timespec tick{0, 10'000'000};
            if (sigtimedwait(&s_interrupt, nullptr, &tick) == SIGINT && !stop.stop_requested())
                quitAtOnce(left, temporary);
            if (stop.stop_requested())
                return;
        }
        sigwait(&s_interrupt, &signal);
        if (!stop.stop_requested())
            quitAtOnce(left, temporary);
    }

    [[noreturn]] static void quitAtOnce(const std::string& left, const MadeFile* temporary)
    {
        if (temporary)
            temporary->remove();
        // Past the stream, which another thread may hold as the process ends under it.
        [[maybe_unused]] const ssize_t told = ::write(STDERR_FILENO, left.data(), left.size());
        std::_Exit(QuitAtOnce);
    }

    static bool tryToCancel(ChainManager& manager)
    {
        try {
            manager.cancel();
            return true;
        } catch (const Vantrel::Exceptions::OperationNotAllowed&) {
            return false;
        } catch (const Vantrel::Exceptions::BaseException&) {
            return true; // The run has ended already, and reports for itself.
        }
    }

    static inline const sigset_t s_interrupt = [] {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        return signals;
    }();

    const std::string m_left;
    std::atomic<bool> m_asked = false;
    std::jthread m_thread;
};

// A Ctrl-C in the milliseconds that the libraries take to load and start must wait for the watcher, not end convert
// by the default action or, where the shell that started it ignores the signal, be discarded while the job then runs
// to its end as if nothing had been asked. This runs before any library's own start-up.
[[gnu::used, gnu::section(".preinit_array")]] constexpr void (*blockInterruptFirst)() = &CancelOnInterrupt::blockSignal;

void refuseToOverwriteAnInput(const std::vector<std::string>& inputs, const std::string& output)
{
    for (const std::string& input : inputs) {
        std::error_code notBothThere;
        if (input == output || std::filesystem::equivalent(input, output, notBothThere))
            throw UsageError("the output is one of the inputs");
    }
}

std::string readPresets(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(file), {}};
}

void setUpTarget(Vantrel::JobDefinition& job, const CommandLine& commandLine, Vantrel::AssetKind kind,
                 const std::string& output, const std::string& presets)
{
    // Every file that is written names the product that made it.
    const Vantrel::UserProductInfo product(L"Vantrel", L"convert", L"convert",
                                           {1, 0, 0, 0, Vantrel::ProductVersion::RELEASE_RELEASED},
                                           L"6f1c2a52-93d7-4b0e-8a64-1e5d7c30b9f2");

    Vantrel::FileBasedAsset& target = job.setupFileBasedTarget(product);
    target.assetKind(kind);
    target.pushBackMediaFilePath(location(output).c_str());
    // A master clip's AAF lies beside its atom files, named after the folder.
    const bool isMasterClip = kind == Vantrel::AssetKind::ZUVO_MASTER_CLIP_MEDIA_ASSET;
    if (isMasterClip)
        target.metaFilePath(location(output).c_str());
    target.videoTemplate(widen(commandLine.value("--video")).c_str());
    target.audioTemplate(widen(commandLine.value("--audio")).c_str());
    if (!presets.empty())
        target.presetsAndOverrides(presets.c_str());

    // Direct I/O, the default, spares the cache of a server that writes all day; one file is done sooner without.
    // Atom files are always written with it.
    if (isMasterClip)
        return;
    const auto policy = Vantrel::Core::makeShared<Vantrel::FileWritingPolicy>();
    policy->setUseDirectFileIO(false);
    target.setFileWritingPolicy(policy);
}

void listFiles(const Vantrel::ChainProcessing::ChainResult& result, bool onlyExisting = false)
{
    const auto list = [onlyExisting](const std::string& path) {
        std::error_code unknown;
        if (!onlyExisting || std::filesystem::exists(path, unknown))
            std::cout << path << '\n';
    };
    for (std::size_t index = 0; index < result.outputMediaAssetCount(); ++index) {
        const auto& asset = dynamic_cast<const Vantrel::FileBasedAsset&>(*result.outputMediaAsset(index));
        if (*asset.metaFilePath())
            list(narrow(asset.metaFilePath()));
        for (std::size_t file = 0; file < asset.mediaFilePathsCount(); ++file)
            list(narrow(asset.mediaFilePath(file)));
    }
}

/// What quitting at once leaves of the output that a job writes: a file, or a folder of them, that it has not finished.
std::string leftUnfinished(const std::string& output)
{
    return "the output is left unfinished: " + output;
}

/// Runs one job to its end, cancelled by Ctrl-C, and lists the files that it wrote unless they are only a step.
/// `cancelled` says what a cancel leaves, and `left` what quitting at once does; `temporary`, unless null, is a file
/// that quitting at once removes.
ExitStatus run(const Vantrel::JobDefinition& job, const CommandLine& commandLine, const std::string& left,
               bool listing = true, const char* cancelled = keepsWhatIsConverted, const MadeFile* temporary = nullptr)
{
    ConsoleNotifier notifier;
    Vantrel::IOFactory& factory = Vantrel::IOFactory::getInstance();
    const Vantrel::MediaSession_ptr session = factory.createMediaSession(job);
    const Vantrel::ChainManager_ptr manager = factory.createChainManager(*session, L"convert");
    manager->setEventNotifier(&notifier, commandLine.hangInterval(), progressIntervalMs);

    const CancelOnInterrupt cancelOnInterrupt(*manager, cancelled, left, temporary);
    ChainManager::ConversionResult outcome{};
    try {
        outcome = manager->run();
    } catch (...) {
        // A job that fails after writing keeps what it could convert (an input that ends early, say): the user is
        // told which files those are, as after a success.
        notifier.clearBar();
        try {
            if (listing)
                listFiles(manager->result(), /*onlyExisting=*/true);
        } catch (...) {
            // A job that failed before it ran has no result, and wrote nothing: its own failure is the one told.
        }
        throw;
    }

    notifier.clearBar();
    if (listing)
        listFiles(manager->result());
    // A job that is only a step, which those after it would build on, ends the conversion all the same.
    const bool isStep = !listing;
    if (outcome == ChainManager::CONVERSION_COMPLETED && !(isStep && cancelOnInterrupt.wasAsked())) {
        if (cancelOnInterrupt.wasAsked())
            std::cerr << "the cancel came as the conversion ended, which is whole\n";
        return Completed;
    }
    std::cerr << "stopped before the end\n";
    return Aborted;
}

/// The input's description, as the describe example prints it.
std::string describe(const CommandLine& commandLine)
{
    Vantrel::JobDefinition job;
    commandLine.setUpInput(job);
    const Vantrel::MediaSession_ptr session = Vantrel::IOFactory::getInstance().createMediaSession(job);
    ConsoleNotifier notifier;
    Vantrel::MetadataExtractor extractor;
    extractor.setEventNotifier(&notifier, commandLine.hangInterval());
    // The document lives as long as the description that holds it.
    const auto essenceInfo = extractor.extract(*session, /*checkOnly=*/false);
    const unsigned char* xml = nullptr;
    std::size_t size = 0;
    essenceInfo->essenceInfoXML(xml, size);
    return {reinterpret_cast<const char*>(xml), size};
}

/// What a picture track of the description gives for an element, or nothing.
std::optional<std::string> pictureValue(const std::string& description, const std::string& element)
{
    const std::string open = "<qvei:" + element + ">";
    const std::size_t at = description.find(open);
    if (at == std::string::npos)
        return std::nullopt;
    const std::size_t start = at + open.size();
    return description.substr(start, description.find('<', start) - start);
}

/// The overrides of the source's picture track that `modifier` gives.
std::string sourceOverrides(const std::string& modifier)
{
    return "<SourceOverrides xmlns=\"urn:ZUVO:Vantrel:PresetsAndOverrides\">\n  <TrackParameters>\n"
           "    <PictureTrackInfoModifier>\n" +
           modifier + "    </PictureTrackInfoModifier>\n  </TrackParameters>\n</SourceOverrides>\n";
}

/// What a package needs to know of the pictures and an ordinary file may leave out or give otherwise: the colour of
/// HD television for labels that are missing, the video range of the pictures' depth for levels that are missing,
/// and co-siting as ST 2067-21 names it. Empty where the file gives all of it as a package does.
std::string mezzanineOverrides(const std::string& description)
{
    struct Label {
        const char* element;
        const char* bt709;
    };
    static constexpr Label labels[] = {
        {"TransferCharacteristic", "06.0e.2b.34.04.01.01.01.04.01.01.01.01.02.00.00"},
        {"CodingEquations", "06.0e.2b.34.04.01.01.01.04.01.01.01.02.02.00.00"},
        {"ColorPrimaries", "06.0e.2b.34.04.01.01.06.04.01.01.01.03.03.00.00"},
    };
    std::string modifier;
    bool colourAssumed = false;
    for (const Label& label : labels) {
        if (pictureValue(description, label.element))
            continue;
        modifier += std::string("      <") + label.element + ">" + label.bt709 + "</" + label.element + ">\n";
        colourAssumed = true;
    }
    if (colourAssumed)
        std::cerr << "the input names no colour, or not all of it: its pictures are taken to be BT.709\n";

    // Levels of three values and a siting are those of colour difference samples, which RGB pictures have not.
    if (pictureValue(description, "Colorspace").value_or("").find("RGB") != std::string::npos)
        return modifier.empty() ? std::string() : sourceOverrides(modifier);
    const int depth = std::atoi(pictureValue(description, "BitDepth").value_or("8").c_str());
    if (!pictureValue(description, "MinRefLevel") && depth >= 8 && depth <= 16) {
        const int scale = 1 << (depth - 8);
        modifier += "      <MinRefLevel>" + std::to_string(16 * scale) + "</MinRefLevel>\n      <MaxRefLevel>" +
                    std::to_string(235 * scale) + "</MaxRefLevel>\n      <ColorRange>" +
                    std::to_string(224 * scale + 1) + "</ColorRange>\n";
        std::cerr << "the input names no levels: its pictures are taken to be of video range\n";
    }
    // A descriptor that gives no siting has co-siting, the default of ST 377-1. In 4:2:2 pictures the siting of
    // Rec. 601 (4), whose colour difference samples stand on the first of each pair of luma samples, and a vertical
    // midpoint (6), where no lines are subsampled, are co-siting too.
    const std::optional<std::string> siting = pictureValue(description, "ColorSiting");
    const bool sameAsCoSiting =
        pictureValue(description, "ColorSubsampling") == "4:2:2" && (siting == "4" || siting == "6");
    if (!siting || sameAsCoSiting)
        modifier += "      <ColorSiting>0</ColorSiting>\n";
    return modifier.empty() ? std::string() : sourceOverrides(modifier);
}

/// Gives the job's input the source overrides, unless there are none.
void giveOverrides(Vantrel::JobDefinition& job, const std::string& overrides)
{
    if (!overrides.empty())
        dynamic_cast<Vantrel::FileBasedAsset&>(*job.inputAsset()).presetsAndOverrides(overrides.c_str());
}

/// The channels of sound of all the tracks that the description lists.
std::size_t soundChannels(const std::string& description)
{
    constexpr std::string_view track = "<qvei:SoundTrack>", channels = "<qvei:ChannelCount>";
    std::size_t count = 0;
    for (std::size_t at = description.find(track); at != std::string::npos; at = description.find(track, at + 1)) {
        const std::size_t value = description.find(channels, at);
        if (value != std::string::npos)
            count += static_cast<std::size_t>(std::atoi(description.c_str() + value + channels.size()));
    }
    return count;
}

/// Each sound track of the mezzanine names the physical source track of its channel, from which the package's
/// channel labels are made, and its samples have the 24 bits that a package takes. It has a track for each channel
/// of the input and no more: an OP1a target would round their number up with silent ones (one channel to two, six to
/// eight, pictures without sound to two), and each would become a track file of silence in the package.
std::string mezzaninePresets(const std::string& description)
{
    return R"(<TargetPresets xmlns="urn:ZUVO:Vantrel:PresetsAndOverrides">
  <TrackParameters>
    <SoundTrackInfoModifier><QuantizationBits>24</QuantizationBits></SoundTrackInfoModifier>
  </TrackParameters>
  <ContainerConstraints>
    <ContainerConstraintTemplate><TemplateName>Encode Zuvo Physical Source</TemplateName></ContainerConstraintTemplate>
    <TargetAudioChannelStructure>
      <NumberOfAudioTracks>)" +
           std::to_string(soundChannels(description)) + R"(</NumberOfAudioTracks>
      <ChannelsPerAudioTrack>1</ChannelsPerAudioTrack>
    </TargetAudioChannelStructure>
  </ContainerConstraints>
</TargetPresets>
)";
}

/// The mezzanine of pictures of standard definition names no colour, so the package would be refused once the whole
/// mezzanine had been coded: they are refused before.
void refuseStandardDefinition(const std::string& description)
{
    constexpr std::string_view tag = "<qvei:ImageHeight>";
    const std::size_t at = description.find(tag);
    if (at == std::string::npos)
        return; // Sound alone.
    const int lines = std::atoi(description.c_str() + at + tag.size());
    if (lines > 0 && lines < 720)
        throw std::runtime_error("the pictures have " + std::to_string(lines) +
                                 " lines: a package is made of pictures of 720 lines or more, and nothing is written");
}

/// An IMF package takes JPEG 2000 or ProRes pictures that name their colour, and sound whose channels carry labels;
/// an ordinary OP1a file has none of these, so a mezzanine that has them is made first and the package from it.
ExitStatus convertToIMF(const CommandLine& commandLine, const std::string& folder)
{
    Vantrel::Utilities::IFeatureRegistry& features =
        Vantrel::Utilities::KivInitializer::getInstance().featureRegistry();
    features.setFeatureActive(Vantrel::Utilities::Features::ENABLE_IMF, true);

    const std::string description = describe(commandLine);
    refuseStandardDefinition(description);
    // Sound whose channels carry labels already, as that of a package or of a file made from one, keeps them.
    const bool labelled = description.find("<qvei:MultiChannelAudioInfo") != std::string::npos;
    features.setFeatureActive(Vantrel::Utilities::Features::SYNTHETIC_MCA_GENERATION_FOR_NAB2019, !labelled);
    CommandLine mezzanineStep = commandLine;
    const bool packageable = description.find(">ProRes</qvei:PictureEssenceEncodingFamily>") != std::string::npos ||
                             description.find(">J2K</qvei:PictureEssenceEncodingFamily>") != std::string::npos;
    if (!commandLine.has("--video") && !packageable)
        mezzanineStep.setValue("--video", "ProRes 422-HQ");

    // Named for this process too: a conversion that is refused the package's folder, as another makes a package in it,
    // must remove its own mezzanine and not the other's.
    std::filesystem::path output = std::filesystem::absolute(folder).lexically_normal();
    // "package/" and "package/." keep their closing separator when made plain: the folder is the part before it.
    if (!output.has_filename() && output.has_relative_path())
        output = output.parent_path();
    // Removed whatever ends the steps, a failure or a cancel; quitting at once removes it in `run`.
    const MadeFile mezzanine((output.parent_path() /
                              ("." + output.filename().string() + "." + std::to_string(::getpid()) + ".mezzanine.mxf"))
                                 .string());

    Vantrel::JobDefinition first;
    mezzanineStep.setUpInput(first);
    // A composition takes no overrides of its source, which its clips' own files would need: the mezzanine that it
    // is rendered into takes them in the next step instead.
    const bool composition = commandLine.kind("--from") == Vantrel::AssetKind::SIMPLE_SEQUENCE_AAF_MEDIA_ASSET;
    if (!composition)
        giveOverrides(first, mezzanineOverrides(description));
    setUpTarget(first, mezzanineStep, Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET, mezzanine.path(),
                mezzaninePresets(description));
    first.setCutInfo(commandLine.cut());
    // The package is made from the whole mezzanine, which a cancelled step leaves unfinished and is removed.
    constexpr const char* nothingMade = "no package is made, and the mezzanine is removed";
    if (const ExitStatus status = run(first, mezzanineStep, nothingMade, /*listing=*/false, nothingMade, &mezzanine);
        status != Completed)
        return status;

    CommandLine packageStep = commandLine;
    packageStep.setValue("--video", "");
    packageStep.setValue("--audio", "");
    packageStep.setValue("--from", "op1a");
    packageStep.replacePaths({mezzanine.path()});
    Vantrel::JobDefinition second;
    packageStep.setUpInput(second);
    if (composition)
        giveOverrides(second, mezzanineOverrides(describe(packageStep)));
    setUpTarget(second, packageStep, Vantrel::AssetKind::IMF_MEDIA_ASSET, folder,
                commandLine.has("--presets") ? readPresets(commandLine.value("--presets")) : "");
    return run(second, packageStep, leftUnfinished(folder), /*listing=*/true,
               "the package keeps what has been converted", &mezzanine);
}

ExitStatus convert(CommandLine commandLine)
{
    const std::string output = commandLine.takeOutput();
    refuseToOverwriteAnInput(commandLine.paths(), output);

    const Library library(commandLine);
    if (commandLine.kind("--to") == Vantrel::AssetKind::IMF_MEDIA_ASSET)
        return convertToIMF(commandLine, output);

    Vantrel::JobDefinition job;
    commandLine.setUpInput(job);
    setUpTarget(job, commandLine, commandLine.kind("--to"), output,
                commandLine.has("--presets") ? readPresets(commandLine.value("--presets")) : "");
    job.setCutInfo(commandLine.cut());
    return run(job, commandLine, leftUnfinished(output));
}

} // namespace

int main(int argc, char** argv)
{
    return reportFailures(usage, [&] {
        return convert(CommandLine(
            argc, argv,
            {"--from", "--to", "--video", "--audio", "--presets", "--settings", "--cut", "--wait", "--verbose"}));
    });
}

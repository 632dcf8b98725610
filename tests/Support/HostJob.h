#pragma once

#include "tests/Support/MediaFixtures.h"
#include "tests/Support/Probe.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/IEventNotifier.h>
#include <Vantrel/IOFactory.h>

#include <functional>
#include <string>
#include <vector>

// Whole jobs through the public interface alone, and ffmpeg's view of what they wrote.

namespace TestSupport {

/// UTF-8 to and from the library's texts.
std::wstring wide(const std::string& text);
std::string narrow(const std::wstring& text);

/// "Test Company", "Test Product", version 2.1.0.17 beta.
Vantrel::UserProductInfo testProduct();

/// A `TargetPresets` or `SourceOverrides` document around the given children; the common types have the prefix "qvct".
std::string presetsDocument(const std::string& children, const std::string& root = "TargetPresets");

/// The container constraints for a number of sound tracks, as a child of `TargetPresets`.
std::string channelStructure(int tracks, int channelsPerTrack);

/// The memory profile that every job of this run of the tests takes, so that the same tests run in each.
Vantrel::ChainProcessing::MemoryProfileMode memoryProfileOfTheRun();

/// A job and its notifier. Set it up through `job`, `input` and `target`, then run it once.
class HostJob final : public Vantrel::IEventNotifier {
public:
    using AssetKind = Vantrel::AssetKind;
    using Result = Vantrel::ChainProcessing::ChainManager::ConversionResult;

    /// Starts the library. Both assets are OP1a files until their kind is changed; an empty path sets no asset up.
    explicit HostJob(const std::string& inputPath = "", const std::string& targetPath = "");

    Vantrel::FileBasedAsset& input() { return dynamic_cast<Vantrel::FileBasedAsset&>(*job.inputAsset()); }
    Vantrel::FileBasedAsset& target() { return dynamic_cast<Vantrel::FileBasedAsset&>(*job.targetAsset()); }
    void cut(Vantrel::Core::Rational start, Vantrel::Core::Rational length);

    /// Each is made on first use.
    Vantrel::MediaSession& session();
    Vantrel::ChainProcessing::ChainManager& manager();

    /// A refusal on the way, and every warning, must be told in words: the test fails where one shows code.
    Result run();

    /// Fails the test, with the library's message, unless the job completes.
    void complete();

    /// Runs the job while a thread of the host cancels it as soon as the manager takes a cancel, as a user who cancels
    /// at once; fails the test unless the job ends as aborted.
    void cancelAtOnce();

    /// The essence-information document of the input.
    std::string describe();

    /// The media files of the resulting assets.
    std::vector<std::string> writtenFiles();

    Vantrel::JobDefinition job;
    /// The environment's VANTREL_TEST_MEMORY_PROFILE (minimal, reduced or default) unless set.
    Vantrel::ChainProcessing::MemoryProfileMode memoryProfile = memoryProfileOfTheRun();
    Vantrel::Core::Int64 hangInterval = 60'000;
    Vantrel::Core::Int64 progressInterval = 10;

    /// Called after each progress report, and each state, has been recorded.
    std::function<void()> afterProgress;
    std::function<void()> afterState;

    std::vector<std::uint64_t> progress;
    Vantrel::Core::Int64 reportedDuration = 0;
    bool sawGrowth = false;
    std::vector<std::wstring> warnings;
    std::vector<int> states;

private:
    void onProgress(const Vantrel::IProgress& report, Vantrel::Core::Int64 sourceDuration) override;
    void onWarning(const Vantrel::IWarning& warning) override;
    void onStateUpdate(const Vantrel::ProcessingState& state) override;
    void onMediaAssetLocationChanged(const Vantrel::FileBasedAsset&) override {}

    Vantrel::MediaSession_ptr m_session;
    Vantrel::ChainManager_ptr m_manager;
};

/// Rewraps `source` into `output` so that its sound tracks name their physical source tracks, from which IMF sound
/// track files take their channel labels; gives `output`.
std::string withPhysicalSource(const std::string& source, const std::string& output);

/// The text of the first element of that local name.
std::string elementText(const std::string& xml, const std::string& name);

} // namespace TestSupport

#pragma once

#include "CommandLine.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/IEventNotifier.h>

#include <functional>
#include <string>
#include <system_error>
#include <utility>

namespace Example {

/// Keeps the library started, with the settings of "--settings" and, for "--verbose", its log on standard error, and
/// ignores SIGXFSZ. Everything that came from the library must be gone before this is.
class Library {
public:
    explicit Library(const CommandLine& commandLine);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

/// Shows warnings on standard error, and a progress bar too if that is a terminal.
class ConsoleNotifier final : public Vantrel::IEventNotifier {
public:
    ~ConsoleNotifier() override { clearBar(); }

    void onProgress(const Vantrel::IProgress& progress, Vantrel::Core::Int64 sourceDuration) override;
    void onWarning(const Vantrel::IWarning& warning) override;
    void onStateUpdate(const Vantrel::ProcessingState&) override {}
    void onMediaAssetLocationChanged(const Vantrel::FileBasedAsset&) override {}

    void clearBar();

private:
    bool m_barIsShown = false;
};

/// A thread of the host's own, made of `arguments`, for `purpose`. Where the system refuses it, this says so: the
/// standard library says only "Resource temporarily unavailable". The failure is the library's `OSError`, which the
/// library passes on as it is where a listener of the host throws it.
template <class Thread, class... Arguments>
Thread startThread(const char* purpose, Arguments&&... arguments)
{
    try {
        return Thread(std::forward<Arguments>(arguments)...);
    } catch (const std::system_error& refusal) {
        const std::string message = std::string("The system refused a thread ") + purpose + " (" + refusal.what() +
                                    "): the process is at its limit of threads, or of memory for their stacks.";
        throw Vantrel::Exceptions::OSError(message.c_str());
    }
}

/// Runs an example's work, and turns whatever it throws into one message and an exit status.
int reportFailures(const char* usage, const std::function<ExitStatus()>& work);

} // namespace Example

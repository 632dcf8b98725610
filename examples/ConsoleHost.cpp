#include "ConsoleHost.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/GenericIdWarning.h>
#include <Vantrel/IProgress.h>
#include <Vantrel/IWarning.h>
#include <Vantrel/KivInitializer.h>
#include <Vantrel/Library.h>
#include <Vantrel/Logger.h>
#include <Vantrel/ModulePath.h>

#include <algorithm>
#include <csignal>
#include <dlfcn.h>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace Example {

namespace {

/// Beside the library, by its whole path: a sanitizer's dlopen, in place of the host's, would look for a bare name
/// along its own run path. Kept open until the process ends, as log4cplus must be.
void initializeWithConsoleLog()
{
    // log4cplus ends the process where the system refuses a thread of the pool that it starts as it is loaded. The
    // library's logger loads it where the process has not, saying so instead, and the module then finds it loaded.
    Vantrel::Utilities::Logger::getInstance().getLogger();
    const std::string path = narrow(Vantrel::Utilities::GlobalUtils::modulePath()) + "/libexample-console-log.so";
    void* const module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        throw std::runtime_error(std::string("--verbose needs the log's module: ") + dlerror());
    const auto initialize = reinterpret_cast<void (*)()>(dlsym(module, "exampleInitializeWithConsoleLog"));
    if (!initialize)
        throw std::runtime_error(std::string("--verbose needs the log's module: ") + dlerror());
    initialize();
}

} // namespace

Library::Library(const CommandLine& commandLine)
{
    // A write past the process's limit of file size would end the host by SIGXFSZ, its files unfinished; ignored, the
    // write fails with EFBIG, and the job fails saying so and removes what it made.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        if (commandLine.has("--verbose"))
            initializeWithConsoleLog();
        else
            Vantrel::initialize();
        if (commandLine.has("--settings"))
            Vantrel::Utilities::KivInitializer::getInstance().initializeSettings(
                location(commandLine.value("--settings")));
    } catch (...) {
        Vantrel::uninitialize();
        throw;
    }
}

Library::~Library()
{
    Vantrel::uninitialize();
}

void ConsoleNotifier::onProgress(const Vantrel::IProgress& progress, Vantrel::Core::Int64 sourceDuration)
{
    if (!isatty(STDERR_FILENO))
        return;

    constexpr std::uint64_t width = 40;
    const std::uint64_t done = progress.getCurrentPos()->getValue();
    std::cerr << '\r';
    if (sourceDuration > 0) {
        const std::uint64_t filled = std::min<std::uint64_t>(width, done * width / sourceDuration);
        std::cerr << '[' << std::string(filled, '#') << std::string(width - filled, ' ') << "] " << done << " of "
                  << sourceDuration;
    } else {
        std::cerr << done;
    }
    std::cerr << " frames";
    m_barIsShown = true;
}

void ConsoleNotifier::onWarning(const Vantrel::IWarning& warning)
{
    clearBar();
    // The library's own warnings tell their story in the detailed text, behind a heading that says nothing to a user.
    const auto* const generic = dynamic_cast<const Vantrel::GenericIdWarning*>(&warning);
    const bool told = generic && generic->getId() == Vantrel::GenericIdWarning::UNSPECIFIED_WARNING &&
                      generic->getDetailedInfo() && *generic->getDetailedInfo();
    std::cerr << "warning: " << narrow(told ? generic->getDetailedInfo() : warning.asString()) << '\n';
}

void ConsoleNotifier::clearBar()
{
    if (std::exchange(m_barIsShown, false))
        std::cerr << "\r\033[K";
}

int reportFailures(const char* usage, const std::function<ExitStatus()>& work)
{
    try {
        return work();
    } catch (const HelpRequested&) {
        std::cout << usage;
        return Completed;
    } catch (const UsageError& error) {
        std::cerr << "error: " << error.what() << "\n\n" << usage;
        return BadUsage;
    } catch (const Vantrel::Exceptions::BaseException& error) {
        std::cerr << "error: " << narrow(error.message()) << '\n';
    } catch (const std::exception& error) {
        std::cerr << "error: " << error.what() << '\n';
    }
    return Failed;
}

} // namespace Example

#include "tests/Support/LibraryTest.h"

#include <Vantrel/Exceptions.h>
#include <Vantrel/KivInitializer.h>
#include <Vantrel/Library.h>

#include <codecvt>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <iostream>
#include <locale>
#include <memory>
#include <typeinfo>
#include <utility>

namespace TestSupport {
namespace {

using Vantrel::Utilities::KivInitializer;

bool g_started = false;

/// The library's exceptions are no `std::exception`, so GoogleTest tells one that escapes a test only as "Unknown C++
/// exception". It reports that failure while it still handles the exception, so here it can be named and quoted.
class EscapedExceptionReporter final : public ::testing::EmptyTestEventListener {
public:
    void OnTestPartResult(const ::testing::TestPartResult& result) override
    {
        if (!result.failed() || !std::strstr(result.message(), "Unknown C++ exception") || !std::current_exception())
            return;
        // GoogleTest holds its lock while it reports, so this cannot add a failure of its own: it says it beside.
        try {
            std::rethrow_exception(std::current_exception());
        } catch (const Vantrel::Exceptions::BaseException& escaped) {
            std::cout << "The exception was " << typeName(typeid(escaped)) << ", of error code " << escaped.errorCode()
                      << ": " << std::wstring_convert<std::codecvt_utf8<wchar_t>>().to_bytes(escaped.what())
                      << std::endl;
        } catch (...) {
        }
    }

private:
    static std::string typeName(const std::type_info& type)
    {
        int status = 0;
        const std::unique_ptr<char, decltype(&std::free)> name(
            abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
        return status == 0 ? name.get() : type.name();
    }
};

[[maybe_unused]] const bool g_reporterAppended = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EscapedExceptionReporter);
    return true;
}();

void applySettings(const std::string& children)
{
    const std::string document = settingsDocument(children);
    KivInitializer::getInstance().initializeSettings(document.data(), document.size());
}

} // namespace

void startLibrary()
{
    if (std::exchange(g_started, true))
        return;
    Vantrel::initialize();
}

void stopLibrary()
{
    Vantrel::uninitialize();
    g_started = false;
}

ScopedFeature::ScopedFeature(std::wstring name, bool active) : m_name(std::move(name))
{
    startLibrary();
    auto& registry = KivInitializer::getInstance().featureRegistry();
    m_wasActive = registry.isFeatureActive(m_name);
    registry.setFeatureActive(m_name, active);
}

ScopedFeature::~ScopedFeature()
{
    KivInitializer::getInstance().featureRegistry().setFeatureActive(m_name, m_wasActive);
}

std::string settingsDocument(const std::string& children)
{
    return "<Config xmlns='urn:ZUVO:Vantrel:Config'>" + children + "</Config>";
}

ScopedSettings::ScopedSettings(const std::string& children)
{
    startLibrary();
    applySettings(children);
}

ScopedSettings::~ScopedSettings()
{
    // The default document does not name these two, so they would keep their values.
    applySettings("<DisableEssenceParserValidation>false</DisableEssenceParserValidation>"
                  "<AllowSilenceAudioTrackPatchInFileEdit>false</AllowSilenceAudioTrackPatchInFileEdit>");
}

} // namespace TestSupport

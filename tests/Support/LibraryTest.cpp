#include "tests/Support/LibraryTest.h"

#include <Vantrel/KivInitializer.h>
#include <Vantrel/Library.h>

#include <utility>

namespace TestSupport {
namespace {

using Vantrel::Utilities::KivInitializer;

bool g_started = false;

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

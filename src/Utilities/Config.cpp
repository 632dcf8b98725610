#include "Utilities/Config.h"

#include "Kiv/Log.h"
#include "Kiv/XML/XMLUtils.h"
#include "Utilities/AES3ChannelStatusDataBitOrdering.h"

namespace Vantrel::Utilities {
namespace {

using namespace Kiv::XML::XMLUtils;
using BitOrdering = AES3ChannelStatusDataBitOrdering;

template <class T>
void readIfPresent(const xercesc::DOMElement& parent, const wchar_t* name, T& value)
{
    value = readOptionalNodeValue<T>(parent, name).value_or(value);
}

class SoundProcessingConfigImpl final : public ISoundProcessingConfig {
public:
    BitOrdering aes3ChannelStatusDataBitOrdering() const override { return m_bitOrdering; }
    void setAES3ChannelStatusDataBitOrdering(BitOrdering ordering) override { m_bitOrdering = ordering; }
    bool preserveOpAtomDolbyEChannelStructure() const override { return m_preserveChannelPairs; }
    void setPreserveOpAtomDolbyEChannelStructure(bool preserve) override { m_preserveChannelPairs = preserve; }

    void load(const xercesc::DOMElement& element)
    {
        if (const auto name = readOptionalNodeValue<std::wstring>(element, L"AES3ChannelStatusBitOrdering"))
            m_bitOrdering = Kiv::Basic::wstringToEnum<BitOrdering>(*name);
        readIfPresent(element, L"PreserveOpAtomDolbyEChannelStructure", m_preserveChannelPairs);
    }

private:
    BitOrdering m_bitOrdering = BitOrdering::Preserve;
    bool m_preserveChannelPairs = false;
};

class MinidumpCreationConfigImpl final : public IMinidumpCreationConfig {
public:
    bool enableMinidumpCreation() const override { return m_enabled; }
    void setEnableMinidumpCreation(bool enable) override { m_enabled = enable; }
    const wchar_t* pathToStoreMinidumps() const override { return m_path.c_str(); }
    void setPathToStoreMinidumps(const wchar_t* path) override { m_path = path ? path : L""; }

    void load(const xercesc::DOMElement& element)
    {
        m_enabled = readNodeValue<bool>(element, L"EnableMinidumpCreation");
        m_path = readNodeValue<std::wstring>(element, L"PathToStoreMinidumps");
    }

private:
    bool m_enabled = false;
    std::wstring m_path;
};

} // namespace

struct Config::Impl {
    std::int32_t maxAllowedCutPrecharge = 0;
    bool disableEssenceParserValidation = false;
    bool allowSilenceAudioTrackPatchInFileEdit = false;
    SoundProcessingConfigImpl soundProcessing;
    MinidumpCreationConfigImpl minidumpCreation;
};

Config::Config() : m_impl(std::make_unique<Impl>()) {}

Config::~Config() = default;

Config& Config::instance()
{
    static Config config;
    return config;
}

ISoundProcessingConfig& Config::soundProcessing()
{
    return m_impl->soundProcessing;
}

IMinidumpCreationConfig& Config::minidumpCreation()
{
    return m_impl->minidumpCreation;
}

std::int32_t Config::maxAllowedCutPrecharge() const
{
    return m_impl->maxAllowedCutPrecharge;
}

void Config::setMaxAllowedCutPrecharge(std::int32_t editUnits)
{
    VANTREL_LOG_INFO(L"Config::setMaxAllowedCutPrecharge - " << editUnits);
    m_impl->maxAllowedCutPrecharge = editUnits;
}

bool Config::disableEssenceParserValidation() const
{
    return m_impl->disableEssenceParserValidation;
}

void Config::setDisableEssenceParserValidation(bool disable)
{
    VANTREL_LOG_INFO(L"Config::setDisableEssenceParserValidation - " << int{disable});
    m_impl->disableEssenceParserValidation = disable;
}

bool Config::allowSilenceAudioTrackPatchInFileEdit() const
{
    return m_impl->allowSilenceAudioTrackPatchInFileEdit;
}

void Config::setAllowSilenceAudioTrackPatchInFileEdit(bool allow)
{
    VANTREL_LOG_INFO(L"Config::setAllowSilenceAudioTrackPatchInFileEdit - " << int{allow});
    m_impl->allowSilenceAudioTrackPatchInFileEdit = allow;
}

void Config::clear()
{
    m_impl->soundProcessing = {};
    m_impl->minidumpCreation = {};
}

void Config::load(const xercesc::DOMElement& root)
{
    readIfPresent(root, L"MaxAllowedCutPrecharge", m_impl->maxAllowedCutPrecharge);
    if (const xercesc::DOMElement* element = findFirstElement(root, L"SoundProcessing"))
        m_impl->soundProcessing.load(*element);
    readIfPresent(root, L"DisableEssenceParserValidation", m_impl->disableEssenceParserValidation);
    if (const xercesc::DOMElement* element = findFirstElement(root, L"MinidumpCreation"))
        m_impl->minidumpCreation.load(*element);
    readIfPresent(root, L"AllowSilenceAudioTrackPatchInFileEdit", m_impl->allowSilenceAudioTrackPatchInFileEdit);
}

} // namespace Vantrel::Utilities

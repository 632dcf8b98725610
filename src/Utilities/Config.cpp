#include "Utilities/Config.h"

#include "Kiv/Log.h"

namespace Vantrel::Utilities {
namespace {

using BitOrdering = AES3ChannelStatusDataBitOrdering;

template <class T>
void takeIfPresent(const std::optional<T>& given, T& value)
{
    value = given.value_or(value);
}

class SoundProcessingConfigImpl final : public ISoundProcessingConfig {
public:
    BitOrdering aes3ChannelStatusDataBitOrdering() const override { return m_bitOrdering; }
    void setAES3ChannelStatusDataBitOrdering(BitOrdering ordering) override { m_bitOrdering = ordering; }
    bool preserveOpAtomDolbyEChannelStructure() const override { return m_preserveChannelPairs; }
    void setPreserveOpAtomDolbyEChannelStructure(bool preserve) override { m_preserveChannelPairs = preserve; }

    void load(const ConfigValues& values)
    {
        takeIfPresent(values.aes3ChannelStatusDataBitOrdering, m_bitOrdering);
        takeIfPresent(values.preserveOpAtomDolbyEChannelStructure, m_preserveChannelPairs);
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

    void load(const ConfigValues::MinidumpCreation& values)
    {
        m_enabled = values.enable;
        m_path = values.path;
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

void Config::load(const ConfigValues& values)
{
    takeIfPresent(values.maxAllowedCutPrecharge, m_impl->maxAllowedCutPrecharge);
    m_impl->soundProcessing.load(values);
    takeIfPresent(values.disableEssenceParserValidation, m_impl->disableEssenceParserValidation);
    if (values.minidumpCreation)
        m_impl->minidumpCreation.load(*values.minidumpCreation);
    takeIfPresent(values.allowSilenceAudioTrackPatchInFileEdit, m_impl->allowSilenceAudioTrackPatchInFileEdit);
}

} // namespace Vantrel::Utilities

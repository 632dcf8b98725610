/*
 * Checks how settings documents become library state: engine values, feature toggles and the
 * toggles of the Tolq framework. Most tests put a small document together from strings, apply it
 * through a loader, either as client settings or as the global file of a temporary folder, and
 * then look at the process-wide registries and the log. Applying a document starts from the
 * defaults, not from the document before it, and several tests rest on that. The last ones compare
 * the built-in defaults with the settings document of the source tree.
 */
#include "Kiv/Utilities/StringHelper.h"
#include "Kiv/XML/XMLManager.h"
#include "Kiv/XML/XMLUtils.h"
#include "Library/SettingsDocument.h"
#include "Library/SettingsLoader.h"
#include "Library/TolqFeatureRegistry.h"
#include "Utilities/Config.h"
#include "Utilities/FeatureRegistry.h"
#include "Utilities/SchemaHelper.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/LibraryTest.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

namespace {

using namespace Vantrel::Utilities;
using namespace TestSupport;
using Kiv::Utilities::StringHelper;
using Level = LogCapture::Level;
using Vantrel::Exceptions::ParseError;

// The strings go in unescaped: blanks around a value reach the parser as they stand, and markup in
// a name would change the document.
std::string toggle(const std::string& element, const std::string& name, const std::string& active)
{
    return "<" + element + "><Name>" + name + "</Name><IsActive>" + active + "</IsActive></" + element + ">";
}

// Takes the joined results of toggle(), dynamic and static ones mixed. With an empty string the
// element has no content, and a document with it is among those that must be refused.
std::string frameworkToggles(const std::string& toggles)
{
    return "<TolqFeatureToggles>" + toggles + "</TolqFeatureToggles>";
}

const std::string enableImf = "<FeatureToggles>" + toggle("FeatureToggle", "ENABLE_IMF", "1") + "</FeatureToggles>";

class Settings : public LibraryTest {
protected:
    // The size goes along with the pointer, so an empty document arrives as zero bytes.
    void applyClient(const std::string& document) { m_loader.applyClientDocument(document.data(), document.size()); }

    // The file lands in the folder that the loader was built with. It stays there, so a later
    // applyGlobalFile() in the same test reads it again, while a test that writes no such file
    // gets the defaults from that call.
    void applyGlobal(const std::string& document)
    {
        writeFile(m_folder.file("VantrelConfig.xml"), document);
        m_loader.applyGlobalFile();
    }

    // Declared first and therefore destroyed last of these members, after the loader and the
    // folder.
    ScopedSettings m_restoreDefaults;
    TempDirectory m_folder;
    // Initialized from m_folder, so it must stay declared below it. The path is passed with its
    // closing slash.
    SettingsLoader m_loader{StringHelper::stringToWstring(m_folder.path() + "/")};
    Config& m_config = Config::instance();
};

TEST_F(Settings, TheDefaultsActivateExactlyTheseToggles)
{
    using namespace Features;
    // The log lines are compared in order, so the names must stand in the order in which clear()
    // reports them, which is alphabetical. A toggle that becomes active by default needs an entry
    // at its place here.
    const std::wstring expected[] = {ALLOW_SAMEEDITRATE_INTERLACING,
                                     ENABLE_IDR_PIC_ID_ZERO_FIXER,
                                     KX_AVC_HIGHRES_PROXY,
                                     KX_AVC_RP2027,
                                     KX_DV,
                                     KX_JFIF,
                                     KX_MPEG2,
                                     KX_PRORES,
                                     OP1A_RP2027_CDCI_DESCRIPTOR,
                                     OPATOM_AVC_INTRA_HEADERS_ON_ALL_FRAMES,
                                     OPATOM_EWC_CBE_INDEX_PRECEDES_ESSENCE,
                                     OPATOM_VALIDATE_PHYSICAL_TIMECODE_IDENTITY,
                                     OZM_DISABLE_CLIPS_WITHOUT_VIDEO,
                                     RDD9_ENFORCE_SEQUENCE_ENCODE_ABSENCE,
                                     SERIALIZE_VBE_BYTE_COUNT,
                                     SUPPORT_32BIT_FLOAT_AUDIO};
    std::vector<std::wstring> lines;
    for (const std::wstring& name : expected)
        lines.push_back(L"Vantrel has deactivated feature: " + name + L".");

    // The capture has to begin before clear(), which logs one line for each toggle that was
    // active. That makes the comparison exact: an active toggle absent from the list fails it just
    // as a listed one that is inactive does.
    const LogCapture log;
    FeatureRegistry::instance().clear();
    EXPECT_EQ(log.lines(), lines);
    EXPECT_EQ(m_config.maxAllowedCutPrecharge(), 100);
}

TEST_F(Settings, ClientSettingsTakeThePlaceOfTheGlobalFile)
{
    applyGlobal(settingsDocument(enableImf));
    EXPECT_TRUE(isFeatureActive(Features::ENABLE_IMF));
    EXPECT_TRUE(isFeatureActive(Features::KX_DV));
    // Names are compared with their case, so the lower-case spelling is another toggle.
    EXPECT_FALSE(isFeatureActive(L"enable_imf"));

    // Even a client document without toggles displaces the global file as a whole: ENABLE_IMF goes
    // back to its default instead of keeping the file's value.
    applyClient(settingsDocument(""));
    EXPECT_FALSE(isFeatureActive(Features::ENABLE_IMF));
    m_loader.applyGlobalFile();
    EXPECT_TRUE(isFeatureActive(Features::ENABLE_IMF));
}

TEST_F(Settings, EveryEngineValueIsReadAndTwoOutliveAReset)
{
    // The values differ from the defaults checked below, so one that is not read can't go
    // unnoticed: precharge -1 against 100, MSBFirst against Preserve, and a path with a non-ASCII
    // letter against an empty one.
    writeFile(m_folder.file("client.xml"), settingsDocument(R"(
        <SoundProcessing>
          <AES3ChannelStatusBitOrdering>MSBFirst</AES3ChannelStatusBitOrdering>
          <PreserveOpAtomDolbyEChannelStructure>true</PreserveOpAtomDolbyEChannelStructure>
        </SoundProcessing>
        <MaxAllowedCutPrecharge>-1</MaxAllowedCutPrecharge>
        <DisableEssenceParserValidation>1</DisableEssenceParserValidation>
        <MinidumpCreation>
          <EnableMinidumpCreation>true</EnableMinidumpCreation><PathToStoreMinidumps>/dé</PathToStoreMinidumps>
        </MinidumpCreation>
        <AllowSilenceAudioTrackPatchInFileEdit>true</AllowSilenceAudioTrackPatchInFileEdit>)"));
    m_loader.applyClientFile(StringHelper::stringToWstring(m_folder.file("client.xml")));
    EXPECT_EQ(m_config.soundProcessing().aes3ChannelStatusDataBitOrdering(),
              AES3ChannelStatusDataBitOrdering::MSBFirst);
    EXPECT_TRUE(m_config.soundProcessing().preserveOpAtomDolbyEChannelStructure());
    EXPECT_EQ(m_config.maxAllowedCutPrecharge(), -1);
    EXPECT_TRUE(m_config.minidumpCreation().enableMinidumpCreation());
    EXPECT_STREQ(m_config.minidumpCreation().pathToStoreMinidumps(), L"/dé");

    // No global file was written in this test, so this call brings back the defaults.
    m_loader.applyGlobalFile();
    EXPECT_EQ(m_config.soundProcessing().aes3ChannelStatusDataBitOrdering(),
              AES3ChannelStatusDataBitOrdering::Preserve);
    EXPECT_EQ(m_config.maxAllowedCutPrecharge(), 100);
    EXPECT_STREQ(m_config.minidumpCreation().pathToStoreMinidumps(), L"");
    // These two are left out of the reset and keep what the client document set, unlike the values
    // above.
    EXPECT_TRUE(m_config.disableEssenceParserValidation());
    EXPECT_TRUE(m_config.allowSilenceAudioTrackPatchInFileEdit());
}

TEST_F(Settings, AToggleThatTheLibraryDoesNotReadIsWarnedOfAndChangesNothing)
{
    LogCapture log;
    // Both names are wrong in their own way, one by an extra letter and one by its case. The
    // schema admits them, so the document is applied without an exception and the log is the only
    // place where the mistake shows.
    applyClient(settingsDocument("<FeatureToggles>" + toggle("FeatureToggle", "ENABLE_IMFF", "true") +
                                 toggle("FeatureToggle", "enable_imf", "true") + "</FeatureToggles>"));
    EXPECT_FALSE(isFeatureActive(Features::ENABLE_IMF));
    for (const wchar_t* name : {L"ENABLE_IMFF", L"enable_imf"})
        EXPECT_TRUE(log.contains(Level::Warn, L"The feature toggle '" + std::wstring(name) +
                                                  L"' is set active, but the library reads no toggle of that name, "
                                                  L"so it changes nothing: the toggles are those of "
                                                  L"Vantrel/Features.h"))
            << StringHelper::wstringToString(name);

    // Without this the warnings of the first document would still be found by the check below.
    log.clear();
    applyClient(settingsDocument(enableImf));
    EXPECT_TRUE(isFeatureActive(Features::ENABLE_IMF));
    EXPECT_FALSE(log.contains(Level::Warn, L"The feature toggle '"));
}

TEST_F(Settings, ValuesMayStandBetweenTheBlanksThatTheSchemaAllows)
{
    // For numbers and booleans XML Schema collapses surrounding white space, so such text is valid
    // and the reader has to strip it before converting: a 7 between line breaks gives 7, and a 1
    // between tabs and line ends gives true.
    applyClient(settingsDocument("<MaxAllowedCutPrecharge>\n  7\n</MaxAllowedCutPrecharge>"
                                 "<DisableEssenceParserValidation> true </DisableEssenceParserValidation>"
                                 "<FeatureToggles>" +
                                 toggle("FeatureToggle", "ENABLE_IMF", "\n\t1\r\n") + "</FeatureToggles>"));
    EXPECT_EQ(m_config.maxAllowedCutPrecharge(), 7);
    EXPECT_TRUE(m_config.disableEssenceParserValidation());
    EXPECT_TRUE(isFeatureActive(Features::ENABLE_IMF));
}

TEST_F(Settings, AnInvalidDocumentLeavesTheDefaults)
{
    // Four of the six documents carry the valid ENABLE_IMF toggle beside their fault. A loader
    // that applied toggles while still reading would leave it active, so the checks show that a
    // document is taken as a whole or not at all.
    for (const std::string& document :
         {settingsDocument(enableImf + "<Unknown/>"), settingsDocument(enableImf + frameworkToggles("")),
          "<Config>" + enableImf + "</Config>", std::string("<Config"), std::string(),
          // Well-formed for the scanner, but not a version that a document tree can hold.
          "<?xml version='1.5'?>" + settingsDocument(enableImf)}) {
        SCOPED_TRACE(document);
        EXPECT_THROW_MESSAGE(applyClient(document), ParseError, L"Failed to load initialization XML.");
        EXPECT_FALSE(isFeatureActive(Features::ENABLE_IMF));

        const LogCapture log;
        // The same text in the global file doesn't throw: the error is logged and the library goes
        // on with its defaults, as KX_DV shows. The capture is made anew in each round, so an
        // earlier document's line can't satisfy the check.
        applyGlobal(document);
        EXPECT_TRUE(log.contains(Level::Error, L"Caught Vantrel exception on initializing from global config file: "));
        EXPECT_FALSE(isFeatureActive(Features::ENABLE_IMF));
        EXPECT_TRUE(isFeatureActive(Features::KX_DV));
    }
    EXPECT_THROW_MESSAGE(m_loader.applyClientFile(L"/no/such/file.xml"), ParseError,
                         L"Failed to load initialization XML from '/no/such/file.xml'.");
}

TEST_F(Settings, ARefusedDocumentTellsTheHostWhereAndWhy)
{
    const std::string unknown = settingsDocument("\n" + enableImf + "\n<Unknown/>");
    // Each call checks one part of the message, so the beginning, the element's name and the
    // position are tested apart.
    EXPECT_THROW_MESSAGE(applyClient(unknown), ParseError, L"Failed to load initialization XML. ");
    EXPECT_THROW_MESSAGE(applyClient(unknown), ParseError, L"Unknown");
    EXPECT_THROW_MESSAGE(applyClient(unknown), ParseError, L" (line:3, col:11).");
    writeFile(m_folder.file("settings.xml"), unknown);
    EXPECT_THROW_MESSAGE(m_loader.applyClientFile(StringHelper::stringToWstring(m_folder.file("settings.xml"))),
                         ParseError, L"settings.xml'. no declaration found for element 'Unknown' (line:3, col:11).");
}

TEST_F(Settings, DynamicFrameworkTogglesFollowTheDocumentsAndStaticOnesStay)
{
    applyClient(settingsDocument(frameworkToggles(toggle("TolqDynamicToggle", "/Test/Dynamic", "true") +
                                                  toggle("TolqStaticToggle", "/Test/Static", "true"))));
    EXPECT_TRUE(TolqFeatureRegistry::getDynamicToggle(L"/Test/Dynamic"));

    const LogCapture log;
    // This document leaves the dynamic toggle out and gives the static one another value. The
    // dynamic one falls back to inactive, while the static one keeps its first value and the
    // attempt is logged.
    applyClient(settingsDocument(frameworkToggles(toggle("TolqStaticToggle", "/Test/Static", "false"))));
    EXPECT_TRUE(log.contains(Level::Warn, L"Tolq static toggle '/Test/Static' has already been registered to have "
                                          L"default value '1'. New value will be ignored."));
    EXPECT_TRUE(TolqFeatureRegistry::getStaticToggle(L"/Test/Static"));
    EXPECT_FALSE(TolqFeatureRegistry::getDynamicToggle(L"/Test/Dynamic"));
    // A path registered as static can't be used for a dynamic toggle as well.
    EXPECT_THROW_MESSAGE(TolqFeatureRegistry::setDynamicToggle(L"/Test/Static", false),
                         Vantrel::Exceptions::InvalidState, L"Failed to register dynamic toggle '/Test/Static'.");
}

TEST_F(Settings, TheFrameworkTogglesOfAHostAreOnlyCompared)
{
    // Must come before the document is applied. From then on the loader doesn't write framework
    // toggles, but compares the wanted state with the framework's and warns of each difference.
    m_loader.setHostOwnsFrameworkToggles(true);
    const LogCapture log;
    applyClient(settingsDocument(frameworkToggles(toggle("TolqDynamicToggle", "/Test/Hosts", "true"))));
    // The default document's plug-in toggles that differ from the framework warn as well.
    std::vector<std::wstring> warnings = log.lines(Level::Warn);
    // Keeps only the lines that name a path of the tests.
    std::erase_if(warnings, [](const std::wstring& line) { return line.find(L"'/Test/") == std::wstring::npos; });
    EXPECT_EQ(warnings,
              std::vector<std::wstring>{L"Vantrel has inactive Tolq dynamic feature '/Test/Hosts' which differs from "
                                        L"the Vantrel default toggle state."});
    EXPECT_FALSE(TolqFeatureRegistry::getDynamicToggle(L"/Test/Hosts"));
}

TEST_F(Settings, CachedItemsLastUntilAToggleChanges)
{
    FeatureRegistry& registry = FeatureRegistry::instance();
    // The fixture's address is the key. The function that makes the item runs only when nothing is
    // cached under that key.
    const auto item = [&] {
        return registry.cachedItem<bool>(this, [] { return std::make_shared<bool>(isFeatureActive(Features::KX_DV)); });
    };
    const auto first = item();
    // KX_DV is active already, so setting it again is no change and the same object comes back.
    registry.setFeatureActive(Features::KX_DV, true);
    EXPECT_EQ(item(), first);
    // An item is stored with its type, so asking for another type under the same key throws
    // instead of converting.
    EXPECT_THROW(registry.cachedItem<int>(this, [] { return std::make_shared<int>(); }), std::bad_any_cast);

    // A real change drops the cached items. The next call makes a new one that reads false, while
    // the earlier object lives on through its shared pointer and still reads true.
    const ScopedFeature changed(Features::KX_DV, false);
    EXPECT_FALSE(*item());
    EXPECT_TRUE(*first);
}

// The switches of the plug-ins' components: every dynamic toggle of the default document whose path has two segments.
std::map<std::wstring, bool> pluginTogglesOfTheDefaults()
{
    // Read as plain text and not through the settings reader, so that the expected values don't
    // come from the code under test.
    const std::string text = readFile(VANTREL_DEFAULT_SETTINGS);
    // Matches a path such as /A/B, but neither /A nor /A/B/C, as a segment can't hold a slash. It
    // relies on the document's prefix, on the name standing before the state and on the spellings
    // true and false; an entry written otherwise is passed over silently.
    const std::regex entry(R"(<qvconfig:TolqDynamicToggle>\s*<qvconfig:Name>(/[^/<]+/[^/<]+)</qvconfig:Name>\s*)"
                           R"(<qvconfig:IsActive>(true|false)</qvconfig:IsActive>)");
    std::map<std::wstring, bool> toggles;
    // The matches point into the text, which must therefore outlive the loop. A path that occurs
    // twice keeps its last state.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
        toggles[StringHelper::stringToWstring((*it)[1].str())] = (*it)[2].str() == "true";
    return toggles;
}

TEST_F(Settings, ThePluginTogglesReachTheFrameworkAndComeBackAfterClientSettings)
{
    const auto toggles = pluginTogglesOfTheDefaults();
    std::set<std::wstring> components;
    for (const auto& [name, active] : toggles) {
        // The search starts at index 1 to skip the leading slash, so /A/B gives the component /A.
        components.insert(name.substr(0, name.find(L'/', 1)));
        EXPECT_EQ(TolqFeatureRegistry::getDynamicToggle(name), active) << name;
    }
    // These totals guard the loop above, which would check nothing if the pattern stopped
    // matching. They have to follow each toggle added to or removed from the default document, and
    // 23 active ones each change of a default.
    EXPECT_EQ(toggles.size(), 51u);
    EXPECT_EQ(components.size(), 12u);
    EXPECT_EQ(std::count_if(toggles.begin(), toggles.end(), [](const auto& toggle) { return toggle.second; }), 23);

    // The first and the last path stand for the rest. Each is flipped by a client document, and a
    // document without toggles must bring its default back.
    for (const auto& [name, byDefault] : {*toggles.begin(), *toggles.rbegin()}) {
        applyClient(settingsDocument(frameworkToggles(
            toggle("TolqDynamicToggle", StringHelper::wstringToString(name), byDefault ? "false" : "true"))));
        EXPECT_NE(TolqFeatureRegistry::getDynamicToggle(name), byDefault) << name;
        applyClient(settingsDocument(""));
        EXPECT_EQ(TolqFeatureRegistry::getDynamicToggle(name), byDefault) << name;
    }
}

// The build turns the default document into values, which start-up applies without parsing XML: they are what the
// library reads from the document of the source tree, which the schema admits.
TEST(DefaultSettings, AreBuiltInAsTheSourceTreeHoldsThem)
{
    std::wstring failure;
    const Kiv::XML::DOMDocument_ptr document =
        Kiv::XML::XMLManager::loadFromFile(StringHelper::stringToWstring(VANTREL_DEFAULT_SETTINGS).c_str(),
                                           SchemaHelper::kivConfigurationSchemaDescriptors(), &failure);
    // Stops the test here with the parser's message, because the document is dereferenced next.
    ASSERT_NE(document, nullptr) << failure;
    const SettingsDocument source = SettingsDocument::read(*Kiv::XML::XMLUtils::documentElement(*document));
    // More than the 16 toggles active by default, so the inactive entries are read as well. The
    // framework's 53 are two more than the plug-in pattern finds.
    EXPECT_EQ(source.featureToggles.size(), 33u);
    EXPECT_EQ(source.frameworkToggles.size(), 53u);
    EXPECT_EQ(source.config.maxAllowedCutPrecharge, 100);

    // Compared part by part, so that a failure tells which of the three groups differs.
    const SettingsDocument& builtIn = builtInDefaultSettings();
    EXPECT_EQ(builtIn.config, source.config);
    EXPECT_EQ(builtIn.featureToggles, source.featureToggles);
    EXPECT_EQ(builtIn.frameworkToggles, source.frameworkToggles);
}

} // namespace

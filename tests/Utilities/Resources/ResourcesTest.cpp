/*
 * Checks the embedded resources through the global lookup, through a ResourceManager given a
 * shortened stream, and through the schema lists that SchemaHelper assembles. The table from
 * embeddedResources() is the yardstick: it supplies the identifiers, the inflated sizes and the
 * number of schemas to expect. A separate test compares the module path with the folder of the
 * running executable, which it finds through /proc.
 */
#include "Utilities/GlobalUtils.h"
#include "Utilities/Resources/ResourceManager.h"
#include "Utilities/SchemaHelper.h"
#include "tests/Support/ExpectThrow.h"
#include "tests/Support/XmlCheckers.h"

#include <Vantrel/Exceptions.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

using namespace Vantrel::Utilities;
using namespace Vantrel::Utilities::Resources;

TEST(Resources, EachIsInflatedOnce)
{
    for (const EmbeddedResource& resource : embeddedResources()) {
        const unsigned char *first, *second;
        std::size_t size;
        ASSERT_TRUE(GlobalUtils::loadXPlatResource(std::string(resource.id), first, size));
        ASSERT_TRUE(GlobalUtils::loadXPlatResource(std::string(resource.id), second, size));
        // Compares addresses, not bytes: a second inflation into a new buffer would fail here even
        // with equal content.
        EXPECT_EQ(first, second);
        EXPECT_EQ(size, resource.inflatedSize);

        // Both outputs still hold the last successful load, so this shows that a failed lookup
        // resets them.
        EXPECT_FALSE(GlobalUtils::loadXPlatResource("IDR_NONE", first, size));
        EXPECT_EQ(first, nullptr);
        EXPECT_EQ(size, 0u);
    }
}

TEST(Resources, ADamagedOneIsNeverHandedOut)
{
    EmbeddedResource cut = embeddedResources().front();
    // Narrows the view in the copy by one byte; the embedded table stays as it is.
    cut.zlibStream = cut.zlibStream.first(cut.zlibStream.size() - 1);
    ResourceManager manager({&cut, 1});
    const unsigned char* data;
    std::size_t size;
    // The second attempt must fail like the first, so a failed load may not leave something behind
    // that a later call returns.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW_MESSAGE(manager.loadResource(cut.id, data, size), Vantrel::Exceptions::IOError,
                             L"error == Z_OK: Error loading resource");
}

TEST(Resources, EachEmbeddedSchemaCompilesInItsListUnderItsNamespace)
{
    const Kiv::XML::XMLSchemaDescriptors lists[] = {
        SchemaHelper::assetInfoSchemaDescriptors(),
        SchemaHelper::essenceInfoSchemaDescriptors(),
        SchemaHelper::mediaAssetDescriptionSchemaDescriptors(),
        SchemaHelper::editListInfoSchemaDescriptors(),
        SchemaHelper::presetsAndOverridesSchemaDescriptors(),
        SchemaHelper::ozmfiClipRefSchemaDescriptors(),
        SchemaHelper::volumeInfoSchemaDescriptors(),
        SchemaHelper::kivConfigurationSchemaDescriptors(),
        SchemaHelper::simpleSequenceLocatorMapSchemaDescriptors(),
        SchemaHelper::dwsSchemaDescriptors(),
        {SchemaHelper::soapEnvelopeSchema()},
    };
    // Keyed by address, so a schema that several lists share counts once. This relies on repeated
    // loads returning the same buffer.
    std::set<const unsigned char*> listed;
    for (const auto& list : lists) {
        if (!list.front().data)
            continue;
        // An undeclared root draws this complaint when the list has compiled, so one harmless
        // document tests the whole list.
        EXPECT_THAT(TestSupport::schemaViolations("<none/>", list),
                    testing::HasSubstr("No matching global declaration"));
        for (const auto& schema : list) {
            listed.insert(schema.data);
            const std::string declared =
                TestSupport::xpathValue({schema.data, schema.data + schema.size}, "/*/@targetNamespace");
            EXPECT_EQ(std::wstring(declared.begin(), declared.end()), schema.targetNamespace);
        }
    }
    // A schema added to the table but to none of the lists above makes the counts differ.
    EXPECT_EQ(std::ssize(listed), std::ranges::count_if(embeddedResources(), [](const EmbeddedResource& resource) {
                  return resource.id.ends_with("_XSD");
              }));
}

TEST(ModulePath, IsTheFolderOfTheFileThatHoldsTheCode)
{
    namespace fs = std::filesystem;
    // Compares the folders themselves instead of their spelling, so links in the path do no harm.
    EXPECT_TRUE(fs::equivalent(GlobalUtils::modulePath(), fs::canonical("/proc/self/exe").parent_path()));
}

} // namespace

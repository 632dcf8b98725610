/*
 * Each check writes its document into a temporary folder, runs xmllint there through the shell and
 * hands back what it printed. Schemas go into the same folder under the names in their
 * descriptors.
 */
#include "tests/Support/XmlCheckers.h"

#include "tests/Support/Command.h"
#include "tests/Support/TempDirectory.h"

#include <cwchar>
#include <sstream>

namespace TestSupport {

namespace {

std::string fileNameOf(const Kiv::XML::XMLSchemaDescriptor& schema)
{
    return {schema.location, schema.location + std::wcslen(schema.location)};
}

CommandResult xmllint(const TempDirectory& folder, const std::string& options, const std::string& xml)
{
    writeFile(folder.file("document.xml"), xml);
    // `options` goes to the shell as it is, so callers quote their own arguments. xmllint reports
    // violations on its error stream, hence the redirection.
    return runCommand("cd " + shellQuoted(folder.path()) + " && xmllint " + options + " document.xml 2>&1");
}

} // namespace

std::string schemaViolations(const std::string& xml, const Kiv::XML::XMLSchemaDescriptors& schemas)
{
    const TempDirectory folder;
    for (const Kiv::XML::XMLSchemaDescriptor& schema : schemas)
        writeFile(folder.file(fileNameOf(schema)), {schema.data, schema.data + schema.size});

    // The list must hold at least one schema.
    const CommandResult result = xmllint(folder, "--noout --schema " + shellQuoted(fileNameOf(schemas.front())), xml);
    return result.exitCode == 0 ? "" : "xmllint failed: " + result.output;
}

std::string textAt(const std::string& xml, const std::string& path)
{
    std::string xpath = "/";
    std::istringstream names(path);
    for (std::string name; std::getline(names, name, '/');)
        xpath += "/*[local-name()='" + name + "']";
    return xpathValue(xml, xpath);
}

std::string xpathValue(const std::string& xml, const std::string& xpath)
{
    // The temporary folder lives until the end of this statement, so it outlasts the command.
    std::string text = xmllint(TempDirectory(), "--xpath " + shellQuoted("string(" + xpath + ")"), xml).output;
    if (text.ends_with('\n'))
        text.pop_back();
    return text;
}

} // namespace TestSupport

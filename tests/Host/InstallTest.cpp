#include "tests/Support/Command.h"
#include "tests/Support/HostJob.h"
#include "tests/Support/MediaFixtures.h"
#include "tests/Support/TempDirectory.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

// The library as a host outside this tree gets it: installed into a prefix of its own and found through its CMake
// package or its pkg-config file, with nothing of the source tree or the build folder in sight.

namespace {

using namespace TestSupport;
namespace fs = std::filesystem;
using testing::HasSubstr;

const std::string buildFolder = VANTREL_BUILD_FOLDER;
const std::string sourceFolder = VANTREL_SOURCE_FOLDER;
const std::string examples = sourceFolder + "/examples";
const std::string version = VANTREL_VERSION;
const std::string major = version.substr(0, version.find('.'));
// Whatever instruments the library must instrument its hosts too.
const std::string hostFlags = VANTREL_HOST_FLAGS;

/// A prefix that holds what `cmake --install` puts there.
class InstalledCopy {
public:
    InstalledCopy()
    {
        outputOf(shellQuoted(VANTREL_CMAKE) + " --install " + shellQuoted(buildFolder) + " --prefix " +
                 shellQuoted(m_prefix.path()) + " 2>&1");
    }

    std::string path(const std::string& relative) const { return m_prefix.path() + "/" + relative; }
    std::string libraryFolder() const { return path(VANTREL_INSTALL_LIBDIR); }
    std::string pkgConfig(const std::string& arguments) const
    {
        return "PKG_CONFIG_PATH=" + shellQuoted(libraryFolder() + "/pkgconfig") + " pkg-config " + arguments;
    }

private:
    TempDirectory m_prefix;
};

/// The files below a folder, by their paths relative to it.
std::vector<std::string> filesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (!entry.is_directory())
            files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// What a host's own CMakeLists.txt says. It sets no language standard: the package must carry the one that the
// headers need. The headers target compiles each public header alone, which fails for a header that leans on
// another being included first or on anything outside the installed folder.
constexpr const char* hostProject = R"(cmake_minimum_required(VERSION 3.25)
project(Host LANGUAGES CXX)
find_package(Vantrel ${WANTED} REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(Log4cplus REQUIRED IMPORTED_TARGET log4cplus)

add_executable(describe ${EXAMPLES}/describe.cpp ${EXAMPLES}/CommandLine.cpp ${EXAMPLES}/ConsoleHost.cpp HostLog.cpp)
target_link_libraries(describe PRIVATE Vantrel::Vantrel PkgConfig::Log4cplus)

get_target_property(include Vantrel::Vantrel INTERFACE_INCLUDE_DIRECTORIES)
file(GLOB_RECURSE headers RELATIVE ${include} ${include}/*.h)
foreach(header IN LISTS headers)
    string(MAKE_C_IDENTIFIER ${header} name)
    file(WRITE ${CMAKE_BINARY_DIR}/headers/${name}.cpp "#include <${header}>\n")
    list(APPEND headerSources ${CMAKE_BINARY_DIR}/headers/${name}.cpp)
endforeach()
add_library(headers OBJECT ${headerSources})
target_link_libraries(headers PRIVATE Vantrel::Vantrel)
target_compile_options(headers PRIVATE -Wall -Wextra -Werror)
set_target_properties(headers PROPERTIES NO_SYSTEM_FROM_IMPORTED ON)
)";

/// A host's own use of log4cplus, beside the example's sources: the example loads log4cplus only for a log that its
/// user asks for, and a host that has it makes the library open its logging module as it starts.
constexpr const char* hostLog = R"(#include <log4cplus/logger.h>
const log4cplus::Logger hostLogger = log4cplus::Logger::getInstance("Host");
)";

/// Configures the host project against the copy, asking for the given version; gives cmake's exit status and output.
CommandResult configureHost(const InstalledCopy& copy, const TempDirectory& host, const std::string& wanted)
{
    writeFile(host.file("CMakeLists.txt"), hostProject);
    writeFile(host.file("HostLog.cpp"), hostLog);
    return runCommand(
        shellQuoted(VANTREL_CMAKE) + " -G " + shellQuoted(VANTREL_GENERATOR) + " -S " + shellQuoted(host.path()) +
        " -B " + shellQuoted(host.file("build")) + " -DCMAKE_CXX_COMPILER=" + shellQuoted(VANTREL_CXX) +
        " -DCMAKE_CXX_FLAGS=" + shellQuoted(hostFlags) + " -DCMAKE_PREFIX_PATH=" + shellQuoted(copy.path("")) +
        " -DWANTED=" + shellQuoted(wanted) + " -DEXAMPLES=" + shellQuoted(examples) + " 2>&1");
}

void buildHost(const TempDirectory& host, const std::string& target)
{
    outputOf(shellQuoted(VANTREL_CMAKE) + " --build " + shellQuoted(host.file("build")) + " --parallel 4 --target " +
             target + " 2>&1");
}

/// Runs a describe built against the copy and the tree's own on one clip: the same XML must come out, and the copy's
/// libvantrel.so, the XML parser and stylesheet engine that a description opens, and the logging module that a host
/// with log4cplus has opened, must be the ones loaded.
void expectDescribesLikeTheTreesExample(const InstalledCopy& copy, const std::string& describe,
                                        const std::string& environment)
{
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 5, .channels = 2});

    const std::string loaded = outputOf(environment + " ldd " + shellQuoted(describe));
    const std::string::size_type arrow = loaded.find("libvantrel.so." + major + " => ");
    ASSERT_NE(arrow, std::string::npos) << loaded;
    const std::string::size_type start = loaded.find("=> ", arrow) + 3;
    const std::string library = loaded.substr(start, loaded.find(" (", start) - start);
    EXPECT_TRUE(fs::equivalent(library, copy.libraryFolder() + "/libvantrel.so." + major)) << library;

    const CommandResult described = runCommand(environment + " " + shellQuoted(describe) + " " + shellQuoted(clip));
    ASSERT_EQ(described.exitCode, 0) << described.output;
    EXPECT_EQ(elementText(described.output, "ContainerKind"), "MXF OP 1a");
    EXPECT_EQ(described.output, outputOf(shellQuoted(buildFolder + "/examples/describe") + " " + shellQuoted(clip)));

    // The dynamic loader names each library as it maps it.
    const std::string mapped =
        outputOf("LD_DEBUG=files " + environment + " " + shellQuoted(describe) + " " + shellQuoted(clip) + " 2>&1");
    for (const std::string module : {"libvantrel-xml", "libvantrel-xslt", "libvantrel-log"}) {
        const std::regex opening("file=(\\S*/" + module + "\\.so\\." + major + ") ");
        std::smatch opened;
        ASSERT_TRUE(std::regex_search(mapped, opened, opening)) << module << mapped;
        EXPECT_TRUE(fs::equivalent(opened[1].str(), copy.libraryFolder() + "/" + module + ".so." + major)) << opened[1];
    }
}

TEST(InstalledCopy, HoldsTheVersionedLibraryThePublicHeadersAndBothPackageDescriptions)
{
    const InstalledCopy copy;
    const std::string lib = copy.libraryFolder();

    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lib + "/libvantrel.so." + version)));
    EXPECT_EQ(fs::read_symlink(lib + "/libvantrel.so." + major), "libvantrel.so." + version);
    EXPECT_EQ(fs::read_symlink(lib + "/libvantrel.so"), "libvantrel.so." + major);
    const std::string dynamic = outputOf("readelf -d " + shellQuoted(lib + "/libvantrel.so." + version));
    EXPECT_THAT(dynamic, HasSubstr("Library soname: [libvantrel.so." + major + "]"));
    EXPECT_THAT(dynamic, testing::Not(HasSubstr("PATH"))) << "the copy must not load anything from the build folder";
    // Every process that loads the library pays for what it links; the codec, XML, compound-file, network and
    // hashing libraries are opened by name when a job first needs them, and log4cplus, which starts threads as it is
    // loaded, where a host has it or turns the performance logs on.
    std::set<std::string> linked;
    const std::regex needed(R"(\(NEEDED\) +Shared library: \[(lib[^.\]-]+|ld-linux-x86-64))");
    for (std::sregex_iterator match(dynamic.begin(), dynamic.end(), needed), end; match != end; ++match)
        linked.insert((*match)[1].str());
    // A build under a sanitizer links its run-time as well.
    for (const char* runtime : {"libasan", "libtsan", "libubsan"})
        linked.erase(runtime);
    EXPECT_EQ(linked, (std::set<std::string>{"libboost_filesystem", "libc", "libgcc_s", "libm", "libstdc++", "libz",
                                             "ld-linux-x86-64"}));

    EXPECT_EQ(filesBelow(copy.path("include")), filesBelow(sourceFolder + "/include"));
    for (const char* file : {"VantrelConfig.cmake", "VantrelConfigVersion.cmake"})
        EXPECT_TRUE(fs::is_regular_file(lib + "/cmake/Vantrel/" + file)) << file;

    EXPECT_EQ(outputOf(copy.pkgConfig("--modversion vantrel")), version + "\n");
    EXPECT_TRUE(
        fs::equivalent(outputOf(copy.pkgConfig("--variable=includedir vantrel | tr -d '\\n'")), copy.path("include")));
    EXPECT_TRUE(fs::equivalent(outputOf(copy.pkgConfig("--variable=libdir vantrel | tr -d '\\n'")), lib));
    EXPECT_THAT(outputOf(copy.pkgConfig("--libs vantrel")), HasSubstr("-lvantrel"));
    EXPECT_EQ(filesBelow(copy.path("share/vantrel/schemas")), filesBelow(sourceFolder + "/resources/schemas"));
}

// A host that parses the description checks it against the installed schema, as xmllint does here.
TEST(InstalledCopy, HoldsTheSchemasThatTheDescriptionsValidateAgainst)
{
    const InstalledCopy copy;
    const TempDirectory folder;
    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 5, .channels = 2});
    writeFile(folder.file("info.xml"),
              outputOf(shellQuoted(buildFolder + "/examples/describe") + " " + shellQuoted(clip)));
    const CommandResult valid =
        runCommand("xmllint --noout --schema " + shellQuoted(copy.path("share/vantrel/schemas/EssenceInfo.xsd")) + " " +
                   shellQuoted(folder.file("info.xml")) + " 2>&1");
    EXPECT_EQ(valid.exitCode, 0) << valid.output;
}

TEST(InstalledCopy, BuildsTheDescribeExampleThroughFindPackageAndCompilesEachHeaderAlone)
{
    const InstalledCopy copy;
    const TempDirectory host;
    const CommandResult configured = configureHost(copy, host, major + ".0");
    ASSERT_EQ(configured.exitCode, 0) << configured.output;

    buildHost(host, "headers");
    buildHost(host, "describe");
    expectDescribesLikeTheTreesExample(copy, host.file("build/describe"), "");
}

TEST(InstalledCopy, RefusesAHostThatAsksForTheNextMajorVersion)
{
    const InstalledCopy copy;
    const TempDirectory host;
    const CommandResult configured = configureHost(copy, host, std::to_string(std::stoi(major) + 1) + ".0");
    EXPECT_NE(configured.exitCode, 0);
    EXPECT_THAT(configured.output, HasSubstr(version));
}

TEST(InstalledCopy, BuildsTheDescribeExampleThroughPkgConfig)
{
    const InstalledCopy copy;
    const TempDirectory host;
    const std::string describe = host.file("describe");
    std::string sources;
    for (const char* source : {"describe.cpp", "CommandLine.cpp", "ConsoleHost.cpp"})
        sources += " " + shellQuoted(examples + "/" + source);
    writeFile(host.file("HostLog.cpp"), hostLog);
    sources += " " + shellQuoted(host.file("HostLog.cpp"));
    outputOf(shellQuoted(VANTREL_CXX) + " -std=c++20 " + hostFlags + sources + " -o " + shellQuoted(describe) + " $(" +
             copy.pkgConfig("--cflags --libs vantrel log4cplus") + ") 2>&1");

    expectDescribesLikeTheTreesExample(copy, describe, "LD_LIBRARY_PATH=" + shellQuoted(copy.libraryFolder()));

    // Installed by a link from a folder of the host's, the library still opens the modules that lie beside it.
    const TempDirectory linked;
    fs::create_symlink(copy.libraryFolder() + "/libvantrel.so." + major, linked.file("libvantrel.so." + major));
    expectDescribesLikeTheTreesExample(copy, describe, "LD_LIBRARY_PATH=" + shellQuoted(linked.path()));
}

/// The blocks of C++ in a document of the tree, each a whole program.
std::vector<std::string> programsIn(const std::string& document)
{
    std::ifstream text(sourceFolder + "/" + document);
    std::vector<std::string> programs;
    bool inCode = false;
    for (std::string line; std::getline(text, line);) {
        if (line.starts_with("```")) {
            inCode = line == "```cpp";
            if (inCode)
                programs.emplace_back();
        } else if (inCode) {
            programs.back() += line + "\n";
        }
    }
    return programs;
}

/// Builds a program against the copy as a newcomer would, warnings as errors; gives the compiler's status and output.
CommandResult buildProgram(const InstalledCopy& copy, const std::string& source, const std::string& program)
{
    writeFile(program + ".cpp", source);
    return runCommand(shellQuoted(VANTREL_CXX) + " -std=c++20 -Wall -Wextra -Werror " + hostFlags + " " +
                      shellQuoted(program + ".cpp") + " -o " + shellQuoted(program) + " $(" +
                      copy.pkgConfig("--cflags --libs vantrel") + ") 2>&1");
}

// The README's host is the first that a newcomer copies: it builds, and its exit status tells a failed job.
TEST(InstalledCopy, BuildsTheHostOfTheReadme)
{
    const InstalledCopy copy;
    const TempDirectory host;
    const std::vector<std::string> programs = programsIn("README.md");
    ASSERT_FALSE(programs.empty());
    ASSERT_THAT(programs.front(), HasSubstr("int main("));

    const CommandResult built = buildProgram(copy, programs.front(), host.file("host"));
    ASSERT_EQ(built.exitCode, 0) << built.output;
    // Its input, /media/in.mxf, is not there.
    const CommandResult ran = runCommand("LD_LIBRARY_PATH=" + shellQuoted(copy.libraryFolder()) + " " +
                                         shellQuoted(host.file("host")) + " 2>&1");
    EXPECT_EQ(ran.exitCode, 1) << ran.output;
}

// The whole host of the host guide builds and converts; a failed job gives status 1.
TEST(InstalledCopy, BuildsAndRunsTheHostOfTheHostGuide)
{
    const InstalledCopy copy;
    const TempDirectory host;
    const std::vector<std::string> programs = programsIn("docs/host-guide.md");
    ASSERT_EQ(programs.size(), 1u);
    const CommandResult built = buildProgram(copy, programs.front(), host.file("host"));
    ASSERT_EQ(built.exitCode, 0) << built.output;

    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 5, .channels = 2});
    const std::string run =
        "LD_LIBRARY_PATH=" + shellQuoted(copy.libraryFolder()) + " " + shellQuoted(host.file("host"));
    const std::string output = host.file("clip é.mxf");
    const CommandResult converted = runCommand(run + " " + shellQuoted(clip) + " " + shellQuoted(output) + " '' 2>&1");
    ASSERT_EQ(converted.exitCode, 0) << converted.output;
    EXPECT_EQ(pictureChecksums(output), pictureChecksums(clip));

    const CommandResult refused =
        runCommand(run + " " + shellQuoted(clip) + " " + shellQuoted(host.file("b.mxf")) + " 'No such label' 2>&1");
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_THAT(refused.output, HasSubstr("failed: "));
}

// A host that moves to another folder before its first document, after the loader found the library through a
// relative path.
constexpr const char* movingHost = R"(#include <Vantrel/Exceptions.h>
#include <Vantrel/IOFactory.h>
#include <Vantrel/Library.h>
#include <Vantrel/MetadataExtractor.h>

#include <unistd.h>

#include <iostream>
#include <string>

int main(int, char** argv) // Describes the file argv[1] from the folder argv[2].
{
    Vantrel::initialize();
    bool described = false;
    try {
        if (chdir(argv[2]) != 0)
            return 2;
        Vantrel::JobDefinition job;
        Vantrel::FileBasedAsset& input = job.setupFileBasedInput();
        input.assetKind(Vantrel::AssetKind::SINGLE_ITEM_MXF_MEDIA_ASSET);
        const std::string path = argv[1];
        input.pushBackMediaFilePath(std::wstring(path.begin(), path.end()).c_str());
        const Vantrel::MediaSession_ptr session = Vantrel::IOFactory::getInstance().createMediaSession(job);
        Vantrel::MetadataExtractor extractor;
        const Vantrel::IEssenceInfo_ptr essenceInfo = extractor.extract(*session, /*checkOnly=*/false);
        const unsigned char* xml = nullptr;
        std::size_t size = 0;
        essenceInfo->essenceInfoXML(xml, size);
        described = static_cast<bool>(std::cout.write(reinterpret_cast<const char*>(xml), size).flush());
    } catch (const Vantrel::Exceptions::BaseException& failure) {
        std::wcerr << failure.message() << L"\n";
    }
    Vantrel::uninitialize();
    return described ? 0 : 1;
}
)";

TEST(InstalledCopy, FindsItsModulesAfterAHostThatFoundItByARelativePathHasMoved)
{
    const InstalledCopy copy;
    const TempDirectory host;
    const CommandResult built = buildProgram(copy, movingHost, host.file("host"));
    ASSERT_EQ(built.exitCode, 0) << built.output;

    const std::string clip = op1aClip({.coding = ClipCoding::DV25, .frames = 2});
    const CommandResult described =
        runCommand("cd " + shellQuoted(copy.path("")) + " && LD_LIBRARY_PATH=" VANTREL_INSTALL_LIBDIR " " +
                   shellQuoted(host.file("host")) + " " + shellQuoted(clip) + " " + shellQuoted(host.path()) + " 2>&1");
    ASSERT_EQ(described.exitCode, 0) << described.output;
    EXPECT_EQ(elementText(described.output, "ContainerKind"), "MXF OP 1a");
}

/// The names of the types that the public headers define, without their namespaces.
std::set<std::string> publicTypeNames()
{
    const std::regex definition(
        R"((?:class|struct|enum(?: class)?) (?:VANTREL_API )?(\w+)[^;]*\{|DEFINE_EXCEPTION\((\w+))");
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sourceFolder + "/include")) {
        std::ifstream header(entry.path());
        for (std::string line; std::getline(header, line);)
            for (std::sregex_iterator match(line.begin(), line.end(), definition), end; match != end; ++match)
                names.insert((*match)[1].matched ? (*match)[1].str() : (*match)[2].str());
    }
    return names;
}

// Standard and Boost templates, enumerations and the Impl of an exported class are visible to the compiler unless
// the linker is told otherwise; a host that took one of them from the library would break when it changes.
TEST(InstalledCopy, ExportsOnlyTheFunctionsAndTypesOfThePublicHeaders)
{
    const InstalledCopy copy;
    const std::set<std::string> types = publicTypeNames();
    const std::regex typeSymbol(R"(^(?:typeinfo|typeinfo name|vtable|VTT) for (.*)$)");
    const std::regex ownSymbol(R"(^(?:(?:non-virtual thunk to|virtual thunk to|guard variable for) )?)"
                               R"((Vantrel::|Pelk::|I(?:AAF|EnumAAF|Unknown|Uzo|Vosk)\w*::|createAAFFile\())");

    std::istringstream symbols(
        outputOf("nm -DC --defined-only " + shellQuoted(copy.libraryFolder() + "/libvantrel.so." + version)));
    int exported = 0;
    for (std::string line; std::getline(symbols, line);) {
        const std::string symbol = line.substr(line.find(' ', line.find(' ') + 1) + 1);
        ++exported;
        EXPECT_EQ(symbol.find("::Impl"), std::string::npos) << symbol;
        std::smatch match;
        if (std::regex_match(symbol, match, typeSymbol)) {
            const std::string type = match[1].str();
            EXPECT_TRUE(types.contains(type.substr(type.rfind(':') + 1))) << symbol;
        } else {
            EXPECT_TRUE(std::regex_search(symbol, ownSymbol)) << symbol;
        }
    }
    EXPECT_GT(exported, 100);
}

} // namespace

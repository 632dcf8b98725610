/*
 * Checks the conversions between file locators and paths: telling the locator formats apart,
 * decoding them, resolving relative ones against a folder, and escaping paths into URLs. Most
 * cases are tables of a locator and its expected result, with an exception or an empty optional
 * where there is none.
 */
#include "platform/AAF/PathUtils.h"
#include "platform/AAF/Types/Exceptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Moravel14::Zuvo::Generic::PathUtils {
namespace {

// Only URLs are decoded. A plain path keeps its %20, because there it is part of the file's name.
TEST(PathUtils, TellsLocatorsApartAndDecodesThemToPaths)
{
    const struct {
        const wchar_t* locator;
        LocatorFormat format;
        const wchar_t* path;
    } cases[] = {
        {L"file:///media/Clip%2001/pict%C3%BCre.mxf", LocatorFormat::LocalURL, L"/media/Clip 01/pict\u00fcre.mxf"},
        {L"FILE://localhost/media/a.mxf", LocatorFormat::LocalURL, L"/media/a.mxf"},
        {L"file://server/share/a%25b.mxf", LocatorFormat::UNCURL, L"//server/share/a%b.mxf"},
        {L"file:////server/share/a.mxf", LocatorFormat::UNCURL, L"//server/share/a.mxf"},
        {L"\\\\server\\share\\a.mxf", LocatorFormat::UNCPath, L"\\\\server\\share\\a.mxf"},
        {L"/media/a%20b.mxf", LocatorFormat::LocalPath, L"/media/a%20b.mxf"},
        {L"C:\\media\\a.mxf", LocatorFormat::LocalPath, L"C:\\media\\a.mxf"},
        // A decoded zero would end the path early and name another file.
        {L"file:///media/a%00.mxf", LocatorFormat::LocalURL, L"/media/a%00.mxf"},
    };
    for (const auto& [locator, format, path] : cases) {
        SCOPED_TRACE(testing::Message() << std::wstring(locator));
        EXPECT_EQ(netLocatorFormat(locator), format);
        EXPECT_EQ(convertToFilepath(locator), path);
    }
    // These have no format that leads to a file, so the conversion throws and does not return a
    // guess.
    for (const wchar_t* unknown : {L"media/a.mxf", L"ftp://host/a.mxf", L"file://", L""}) {
        EXPECT_EQ(netLocatorFormat(unknown), LocatorFormat::Unknown) << unknown;
        EXPECT_THROW(convertToFilepath(unknown), Exceptions::OperationNotAllowed) << unknown;
    }
}

// The folder is put before the decoded locator, and ./ and ../ are kept as they are.
TEST(PathUtils, ResolvesARelativeLocatorFromTheFolderOfItsFile)
{
    const struct {
        const wchar_t* locator;
        std::optional<std::wstring> path;
    } cases[] = {
        {L"A1.mxf", L"/media/Edit/A1.mxf"},
        {L"./Clip%2001/V%C3%A4.mxf", L"/media/Edit/./Clip 01/V\u00e4.mxf"},
        {L"../Clip 01/A1.mxf", L"/media/Edit/../Clip 01/A1.mxf"},
        {L"file:Clip%2001/A1.mxf", L"/media/Edit/Clip 01/A1.mxf"},
        {L"FILE:A1.mxf", L"/media/Edit/A1.mxf"},
        // Absolute, of another scheme, or no name at all.
        {L"/media/A1.mxf", std::nullopt},
        {L"file:///media/A1.mxf", std::nullopt},
        {L"C:\\media\\A1.mxf", std::nullopt},
        {L"https://host/A1.mxf", std::nullopt},
        {L"x-media:A1.mxf", std::nullopt},
        {L"%2Fetc%2FA1.mxf", std::nullopt},
        {L"", std::nullopt},
    };
    for (const auto& [locator, path] : cases)
        EXPECT_EQ(resolveRelativeLocator(locator, L"/media/Edit"), path) << locator;
    // Without a folder there is nothing to resolve from, even for a good relative name.
    EXPECT_EQ(resolveRelativeLocator(L"A1.mxf", L""), std::nullopt);
}

TEST(PathUtils, EscapesWhatAURIMustNotHoldAndComesBackToThePath)
{
    EXPECT_TRUE(validateURICharacters(L"file:///media/a%20b.mxf"));
    EXPECT_FALSE(validateURICharacters(L"file:///media/a b.mxf"));
    // The space becomes %20, the percent sign that starts no valid escape becomes %25, and the
    // accented letter becomes its two UTF-8 bytes.
    EXPECT_EQ(fixInvalidURICharacters(L"file:///media/a b%zz\u00e9.mxf"), L"file:///media/a%20b%25zz%C3%A9.mxf");

    // The path holds a space, a non-ASCII letter and a #, which would begin a fragment if it stood
    // bare in a URL.
    const std::wstring path = L"/media/Clip 01/pict\u00fcre #1.mxf";
    const std::wstring url = convertToURL(path);
    EXPECT_TRUE(validateURICharacters(url)) << url;
    EXPECT_EQ(convertToFilepath(url), path);
    // Text that already is a URL gets no second scheme; only its invalid characters are escaped.
    EXPECT_EQ(convertToURL(L"file:///a b"), L"file:///a%20b");
    EXPECT_THROW(convertToURL(L""), Exceptions::OperationNotAllowed);
}

} // namespace
} // namespace Moravel14::Zuvo::Generic::PathUtils

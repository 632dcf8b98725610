#pragma once

#include <gtest/gtest.h>

#include <string>

// These use only the public interface, so tests of every group that links the library can use them.

namespace TestSupport {

/// Starts the library unless this has done so before. It then runs until the process ends, so that the tests of a
/// group share one start-up.
void startLibrary();

/// For tests of start-up itself: stops the library, whoever started it.
void stopLibrary();

/// The base of fixtures whose tests need the library started, with its default settings.
class LibraryTest : public ::testing::Test {
protected:
    LibraryTest() { startLibrary(); }
};

/// Sets a feature toggle for a scope, starting the library if need be.
class ScopedFeature {
public:
    explicit ScopedFeature(std::wstring name, bool active = true);
    ~ScopedFeature();
    ScopedFeature(const ScopedFeature&) = delete;
    ScopedFeature& operator=(const ScopedFeature&) = delete;

private:
    std::wstring m_name;
    bool m_wasActive;
};

/// A settings document whose root has the given children, which need no namespace prefix.
std::string settingsDocument(const std::string& children);

/// Applies client settings for a scope, starting the library if need be. Afterwards everything has its default again,
/// also what was changed through `IConfig`. Both steps reset the toggles: declare a `ScopedFeature` after this.
class ScopedSettings {
public:
    /// For example "<MaxAllowedCutPrecharge>5</MaxAllowedCutPrecharge>".
    explicit ScopedSettings(const std::string& children = "");
    ~ScopedSettings();
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;
};

} // namespace TestSupport

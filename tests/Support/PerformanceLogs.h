/*
 * Gives each test a temporary folder as the root of the performance logs and keeps logging active
 * from the fixture's constructor to its destructor.
 */
#pragma once

#include "Utilities/PerformanceLoggerImpl.h"
#include "tests/Support/TempDirectory.h"

#include <Vantrel/PerformanceLogger.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace TestSupport {

/// Points the performance logs to a folder of the test's own.
class PerformanceLogs : public testing::Test {
protected:
    PerformanceLogs()
    {
        // The environment is set before the switch is turned on, so that logging starts with the
        // test's folder in place.
        setenv("ProgramData", "", 1);
        setenv("AppData", m_folder.path().c_str(), 1);
        m_switch.setOwnerName(L"X");
        m_switch.setActive(true);
    }

    ~PerformanceLogs() override
    {
        m_switch.setActive(false);
        m_switch.setOwnerName(nullptr);
        // The variables are removed, not put back to what they held before the fixture.
        unsetenv("ProgramData");
        unsetenv("AppData");
    }

    std::string log(const std::string& name) const { return readFile(m_folder.file("Zuvo/Kiv/Perf_" + name + ".log")); }

    TempDirectory m_folder;
    Vantrel::Utilities::PerformanceLogger& m_switch = Vantrel::Utilities::PerformanceLogger::getInstance();
    Vantrel::Utilities::PerformanceLoggerImpl& m_writer = Vantrel::Utilities::PerformanceLoggerImpl::getInstance();
};

} // namespace TestSupport

#pragma once

#include <Vantrel/Export.h>

namespace Vantrel::Utilities {

/// The switch of the performance logs: the text files "Perf_<owner>_<log>.log", in "Zuvo/Kiv" below the folder that
/// the first of the variables ProgramData, AppData and Temp names, or else in the working directory.
/// Nothing is written until logging is active and has an owner. Any thread may call.
class VANTREL_API PerformanceLogger {
public:
    static PerformanceLogger& getInstance();

    bool isActive() const;
    void setActive(bool active);

    /// Opens the owner's files for appending. Throws `IOError` if their folder cannot be created or the library's
    /// logging module cannot be opened, and `OSError` if the system refuses a thread that log4cplus, which writes the
    /// files, would start as it is loaded; a name that failed may be given again. A null or empty name keeps the
    /// previous files in use.
    void setOwnerName(const wchar_t* ownerName);

private:
    PerformanceLogger() = default;
};

} // namespace Vantrel::Utilities

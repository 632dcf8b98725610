#pragma once

#include <Vantrel/Components/IUzoUnknown.h>

/// A set of the `UzoDebugLevel_` bits.
using _uzoDebugLevel = std::uint32_t;

inline constexpr _uzoDebugLevel UzoDebugLevel_Error = 0x01;
inline constexpr _uzoDebugLevel UzoDebugLevel_Warning = 0x02;
inline constexpr _uzoDebugLevel UzoDebugLevel_Info = 0x04;
inline constexpr _uzoDebugLevel UzoDebugLevel_Debug = 0x08;
inline constexpr _uzoDebugLevel UzoDebugLevel_Trace = 0x10;

inline constexpr _uzoUID IID_IVoskLogging = uzoUid("7FC066C0-94AA-4EDD-A542-5E0362B64476");

/// Receives the log output of the media-exchange host and its plug-ins, from any thread.
class IVoskLogging : public IUzoUnknown {
public:
    static constexpr _uzoUID iid = IID_IVoskLogging;

    virtual void logWrite(_uzoDebugLevel level, const wchar_t* source, const char* file, int line,
                          const wchar_t* message) = 0;
};

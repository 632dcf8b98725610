#include "Kiv/Exceptions.h"

#include "Kiv/Assert.h"
#include "Kiv/Log.h"
#include "Kiv/Utilities/StringHelper.h"
#include "platform/AAF/Types/Exceptions.h"
#include "platform/IMF/Exceptions.h"
#include "platform/MXF/Types/Exceptions.h"

#include <Vantrel/Components/UzoTypes.h>

#include <boost/exception/diagnostic_information.hpp>

#include <iostream>
#include <string_view>
#include <typeinfo>

namespace Kiv::Exceptions {

namespace {

template <class Exception, class Text>
std::wstring describe(const Exception& exception, const Text& text)
{
    return KIV_TEXT(typeid(exception).name() << L": " << text);
}

} // namespace

void normalizeAndRethrowCurrentException()
{
    try {
        throw;
    } catch (const Vantrel::Exceptions::BaseException&) {
        throw;
    } catch (const MXF::SDK::Exceptions::IOError& exception) {
        // A full disk or a failed write-back is reported as such, whichever layer met it.
        KIV_THROW(IOError, exception.what());
    } catch (const Moravel14::Zuvo::Generic::Exceptions::IOError& exception) {
        KIV_THROW(IOError, exception.what());
    } catch (const IMF::SDK::Exceptions::IOError& exception) {
        KIV_THROW(IOError, exception.what());
    } catch (const MXF::SDK::Exceptions::BrokenReference& exception) {
        // The file is broken, whichever layer found it.
        KIV_THROW(InvalidFormat, exception.what());
    } catch (const MXF::SDK::Exceptions::BaseException& exception) {
        KIV_THROW(MXFException, exception.what());
    } catch (const Moravel14::Zuvo::Generic::Exceptions::BaseException& exception) {
        KIV_THROW(MoravelException, exception.what());
    } catch (const IMF::SDK::Exceptions::IMFSDKException& exception) {
        KIV_THROW(IMFException, exception.what());
    } catch (...) {
        KIV_THROW(InvalidState, describeCurrentException());
    }
}

void rethrowLedBy(const std::wstring& lead, const std::wstring& unlessItHolds)
{
    try {
        normalizeAndRethrowCurrentException();
    } catch (Vantrel::Exceptions::BaseException& exception) {
        // The assignment takes the texts and keeps the class, and with it the error code that a host looks at.
        if (std::wstring_view(exception.message()).find(unlessItHolds) == std::wstring_view::npos)
            exception = Vantrel::Exceptions::InvalidState(KIV_TEXT(lead << exception.message()).c_str());
        throw;
    }
}

void rethrowNamingTheFile(const std::wstring& file)
{
    const std::wstring quoted = L"'" + file + L"'";
    rethrowLedBy(quoted + L": ", quoted);
}

std::wstring describeCurrentException()
{
    try {
        throw;
    } catch (const Vantrel::Exceptions::BaseException& exception) {
        return describe(exception, exception.what());
    } catch (const MXF::SDK::Templates::WideTextException& exception) {
        return describe(exception, exception.what());
    } catch (const std::exception& exception) {
        return describe(exception, exception.what());
    } catch (const boost::exception& exception) {
        return describe(exception, boost::diagnostic_information(exception, true));
    } catch (UzoResult result) {
        // What an empty component pointer throws when it is used.
        return KIV_TEXT(L"Component result code 0x" << std::hex << static_cast<std::uint32_t>(result));
    } catch (...) {
        return L"Unknown exception";
    }
}

void warnAboutCurrentException(const std::wstring& prefix, bool alsoToStandardError)
{
    const std::wstring line = prefix + describeCurrentException();
    VANTREL_LOG_WARN(line);
    // Written as UTF-8 bytes: one wide write would orient stderr and silence every later narrow write of the host.
    if (alsoToStandardError)
        std::cerr << Utilities::StringHelper::toUTF8Lossy(line + L'\n') << std::flush;
}

} // namespace Kiv::Exceptions

#pragma once

#include <Vantrel/Allocation.h>
#include <Vantrel/Export.h>

#include <memory>
#include <string>

namespace Vantrel::Exceptions {

/// The message given to an exception's constructor: wide, or narrow in UTF-8. A null pointer counts as empty.
class VANTREL_API MessageText {
public:
    MessageText(const wchar_t* text) : m_wide(text) {}
    MessageText(const char* text) : m_narrow(text) {}
    MessageText(const std::wstring& text) : m_wide(text.c_str()) {}
    MessageText(const std::string& text) : m_narrow(text.c_str()) {}

    std::wstring str() const;

private:
    const wchar_t* m_wide = nullptr;
    const char* m_narrow = nullptr;
};

/// Root of every exception that the library lets out. It is not a `std::exception`: catch it by this type.
/// Copies share nothing, so an exception may be carried to another thread.
class VANTREL_API BaseException : public Core::PublicAllocation {
public:
    explicit BaseException(MessageText message);
    BaseException(MessageText message, const char* file, unsigned long long line);
    BaseException(MessageText message, const char* condition, const char* file, unsigned long long line);
    BaseException(const BaseException& other);
    /// Copies the texts; the error code stays that of the target's class.
    BaseException& operator=(const BaseException& other);
    virtual ~BaseException();

    virtual int errorCode() const = 0;

    /// What went wrong. Valid as long as the exception lives and is not assigned to.
    const wchar_t* message() const;
    /// The message with the source position, where that is known.
    const wchar_t* what() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

#define VANTREL_DEFINE_EXCEPTION(Name, code)                                                                           \
    class VANTREL_API Name : public BaseException {                                                                    \
    public:                                                                                                            \
        using BaseException::BaseException;                                                                            \
        using BaseException::operator=;                                                                                \
        int errorCode() const override { return code; }                                                                \
    }

VANTREL_DEFINE_EXCEPTION(MXFException, 5000);         ///< Reading or writing MXF failed.
VANTREL_DEFINE_EXCEPTION(MoravelException, 5001);     ///< Reading or writing AAF or OP-Atom media failed.
VANTREL_DEFINE_EXCEPTION(IMFException, 5003);         ///< Reading or writing an IMF package failed.
VANTREL_DEFINE_EXCEPTION(Assertion, 5004);            ///< An internal consistency check failed.
VANTREL_DEFINE_EXCEPTION(BadAlloc, 5005);             ///< Memory or a buffer could not be had.
VANTREL_DEFINE_EXCEPTION(IndexOutOfBounds, 5006);     ///< An index or position lies outside its range.
VANTREL_DEFINE_EXCEPTION(InvalidElement, 5007);       ///< A document or structure holds an invalid element.
VANTREL_DEFINE_EXCEPTION(InvalidElementLength, 5008); ///< An element has an invalid count or length.
VANTREL_DEFINE_EXCEPTION(InvalidFormat, 5009);        ///< An input or target format is invalid or unsupported.
VANTREL_DEFINE_EXCEPTION(InvalidValue, 5016);         ///< An argument or field has an invalid value.
VANTREL_DEFINE_EXCEPTION(InvalidStructure, 5023);     ///< The structure of an input is not supported.
VANTREL_DEFINE_EXCEPTION(IOError, 5026);              ///< Reading, writing, transferring or serialising failed.
VANTREL_DEFINE_EXCEPTION(NotEnoughData, 5030);        ///< Data ended early or a value is missing.
VANTREL_DEFINE_EXCEPTION(NotFound, 5031);             ///< An item that was looked up is absent.
VANTREL_DEFINE_EXCEPTION(ParseError, 5033);           ///< A document failed parsing or schema validation.
VANTREL_DEFINE_EXCEPTION(InvalidLabel, 5035);         ///< An encoding label is malformed or unsupported.
VANTREL_DEFINE_EXCEPTION(NotImplemented, 5037);       ///< The library does not handle this case.
VANTREL_DEFINE_EXCEPTION(InvalidType, 5040);          ///< An object has an unexpected type.
VANTREL_DEFINE_EXCEPTION(OSError, 5041);              ///< A service of the operating system failed.
VANTREL_DEFINE_EXCEPTION(OperationNotAllowed, 5042);  ///< The state or configuration forbids the operation.
VANTREL_DEFINE_EXCEPTION(InvalidState, 5043);         ///< An object is in the wrong state; any foreign exception.
VANTREL_DEFINE_EXCEPTION(InvalidCast, 5044);          ///< A conversion between representations failed.
VANTREL_DEFINE_EXCEPTION(TypeNotSupported, 5047);     ///< A track or descriptor type is not supported.
VANTREL_DEFINE_EXCEPTION(CodecError, 5048);           ///< A codec reported a failure.
VANTREL_DEFINE_EXCEPTION(ObjectCreationError, 5100);  ///< A component or object could not be created.

#undef VANTREL_DEFINE_EXCEPTION

} // namespace Vantrel::Exceptions

#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace IMF::SDK::Types {

/// A 16-byte identifier (RFC 4122), written in documents as "urn:uuid:" and its hyphenated hexadecimal digits.
class UUID {
public:
    static constexpr std::size_t size = 16;
    using Bytes = std::array<std::uint8_t, size>;

    /// The nil UUID.
    UUID() = default;
    explicit UUID(const Bytes& bytes) : m_bytes(bytes) {}

    /// From the hyphenated digits, with or without "urn:uuid:"; throws `IMFSDKException` for anything else.
    static UUID fromString(const std::wstring& text);

    /// A random (version 4) UUID.
    static UUID createUnique();

    const std::uint8_t* rawBuffer() const { return m_bytes.data(); }
    const Bytes& bytes() const { return m_bytes; }

    /// The hyphenated digits in lower case, without a prefix.
    std::wstring to_string() const;
    /// As documents write it: "urn:uuid:" and the digits.
    std::wstring urn() const { return L"urn:uuid:" + to_string(); }

    friend bool operator==(const UUID&, const UUID&) = default;

private:
    Bytes m_bytes{};
};

/// An edit or frame rate. A zero denominator is refused wherever a document gives one.
class Rational {
public:
    Rational() = default;
    Rational(std::int64_t numerator, std::int64_t denominator) : m_numerator(numerator), m_denominator(denominator) {}

    std::int64_t numerator() const { return m_numerator; }
    std::int64_t denominator() const { return m_denominator; }

    friend bool operator==(const Rational&, const Rational&) = default;

private:
    std::int64_t m_numerator = 0;
    std::int64_t m_denominator = 1;
};

/// Human-readable text of a document, with the language it is in.
class UserText {
public:
    UserText(std::wstring text = {}, std::wstring language = L"en")
        : m_text(std::move(text)), m_language(std::move(language))
    {
    }

    const std::wstring& text() const { return m_text; }
    const std::wstring& language() const { return m_language; }

    friend bool operator==(const UserText&, const UserText&) = default;

private:
    std::wstring m_text;
    std::wstring m_language;
};

/// A moment in UTC, to the second, as the issue dates of documents give it.
class DateTime {
public:
    using Clock = std::chrono::system_clock;

    DateTime() = default;
    explicit DateTime(Clock::time_point time) : m_time(std::chrono::floor<std::chrono::seconds>(time)) {}
    static DateTime now() { return DateTime(Clock::now()); }

    /// The xs:dateTime form, "2026-01-31T12:00:00Z"; throws `IMFSDKException` for what it cannot read.
    static DateTime fromString(const std::wstring& text);
    std::wstring to_string() const;

    Clock::time_point timePoint() const { return m_time; }

    friend bool operator==(const DateTime&, const DateTime&) = default;

private:
    Clock::time_point m_time;
};

} // namespace IMF::SDK::Types

#pragma once

#include <gtest/gtest.h>

#include <string>

/// Expects the statement to throw the library exception `Exception`, with `text` somewhere in its `message()`.
#define EXPECT_THROW_MESSAGE(statement, Exception, text)                                                               \
    EXPECT_THROW(                                                                                                      \
        try { statement; } catch (const Exception& thrown) {                                                           \
            EXPECT_PRED_FORMAT2(::testing::IsSubstring, std::wstring(text), std::wstring(thrown.message()));           \
            throw;                                                                                                     \
        },                                                                                                             \
        Exception)

/// Expects the statement to throw the library exception `Exception` whose `message()` is `text` and nothing more.
#define EXPECT_THROW_WHOLE_MESSAGE(statement, Exception, text)                                                         \
    EXPECT_THROW(                                                                                                      \
        try { statement; } catch (const Exception& thrown) {                                                           \
            EXPECT_EQ(std::wstring(text), std::wstring(thrown.message()));                                             \
            throw;                                                                                                     \
        },                                                                                                             \
        Exception)

/// Expects the statement to throw the library exception `Exception` whose `message()` begins with `text`: a refusal
/// that no file leads, or that a given one does.
#define EXPECT_THROW_LEADING_MESSAGE(statement, Exception, text)                                                       \
    EXPECT_THROW(                                                                                                      \
        try { statement; } catch (const Exception& thrown) {                                                           \
            EXPECT_EQ(std::wstring(text), std::wstring(thrown.message()).substr(0, std::wstring(text).size()))         \
                << ::testing::PrintToString(std::wstring(thrown.message()));                                           \
            throw;                                                                                                     \
        },                                                                                                             \
        Exception)

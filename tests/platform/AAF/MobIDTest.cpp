/*
 * Checks that new mob IDs differ, that only a real one tests as true, and that text and raw bytes
 * lead back to equal IDs.
 */
#include "platform/AAF/Types/MobID.h"
#include "platform/AAF/Types/Exceptions.h"

#include <gtest/gtest.h>

namespace Moravel14::Zuvo::Generic::Types {
namespace {

TEST(MobID, IsAFreshUmidThatSurvivesItsBytesAndItsText)
{
    const MobID id = MobID::createUnique();
    EXPECT_NE(id, MobID::createUnique());
    EXPECT_TRUE(id);
    EXPECT_FALSE(NULL_MOB_ID);
    EXPECT_EQ(id.to_string().size(), 68u);
    EXPECT_EQ(MobID(MXF::SDK::Types::UMID32(id.to_string())), MobID(id.buffer(), id.length()));
    // Sixteen bytes are half of a UMID and are refused.
    EXPECT_THROW(MobID(id.buffer(), 16), Exceptions::IndexOutOfBounds);
}

} // namespace
} // namespace Moravel14::Zuvo::Generic::Types

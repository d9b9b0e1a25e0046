/*
 * Checks two value mappings through their common base: the identity, and a base-ten logarithm
 * whose inverse is ten to the power of x, so inverse(-1) is 0.1.
 */
#include "foundation/ValueMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace zolt;

TEST(ValueMappingTests, IdentityReturnsItsArgument)
{
    const std::shared_ptr<BaseValueMapping> mapping = std::make_shared<IdentityValueMapping>();
    for (const double x : { -3.5, 0.0, 1e-300, 20000.0 })
    {
        EXPECT_EQ(mapping->forward(x), x);
        EXPECT_EQ(mapping->inverse(x), x);
    }
    EXPECT_FALSE(mapping->needsMirroredNegatives());
}

TEST(ValueMappingTests, LogarithmicIsBaseTen)
{
    const std::shared_ptr<BaseValueMapping> mapping = std::make_shared<LogarithmicValueMapping>();
    EXPECT_DOUBLE_EQ(mapping->forward(1000.0), 3.0);
    EXPECT_DOUBLE_EQ(mapping->inverse(-1.0), 0.1);
    EXPECT_NEAR(mapping->inverse(mapping->forward(440.0)), 440.0, 1e-9);
    // Zero maps to negative infinity and a negative value to NaN; neither mapping asks for
    // mirrored negatives.
    EXPECT_EQ(mapping->forward(0.0), -HUGE_VAL);
    EXPECT_TRUE(std::isnan(mapping->forward(-1.0)));
    EXPECT_FALSE(mapping->needsMirroredNegatives());
}

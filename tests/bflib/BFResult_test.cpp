/*
 * Checks how BFResult status codes turn into exceptions and back, and how several codes merge into
 * one. Code 0 is success, 1 an abort, -108 out of memory and -1 the general failure. CombineAll
 * folds a list of codes into one result, which lets the precedence tests vary the order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <stdexcept>
#include <vector>

#include "BFResult.h"
#include "RenderAbortException.h"
#include "RenderException.h"

namespace {

TEST(BFResult, ThrowIfNotSucceeded)
{
    EXPECT_NO_THROW(BFResult(0).ThrowIfNotSucceeded());
    EXPECT_THROW(BFResult(1).ThrowIfNotSucceeded(), RenderAbortException);
    EXPECT_THROW(BFResult(1).ThrowIfNotSucceeded(), RenderException);
    EXPECT_THROW(BFResult(-108).ThrowIfNotSucceeded(), std::bad_alloc);
    EXPECT_THROW(BFResult(-1).ThrowIfNotSucceeded(), RenderException);
    EXPECT_THROW(BFResult(2).ThrowIfNotSucceeded(), RenderException);
    // RenderAbortException is also caught as RenderException, so EXPECT_THROW with the base type
    // can't tell them apart. The handlers must stay in this order, derived type first.
    try
    {
        BFResult(2).ThrowIfNotSucceeded();
    }
    catch (RenderAbortException const&)
    {
        FAIL() << "an unknown code is a failure, not an abort";
    }
    catch (RenderException const&)
    {
    }
}

TEST(BFResult, FromExceptionRecognisesAbortBeforeTheGeneralCase)
{
    auto statusOf = [](auto thrower) {
        try
        {
            thrower();
        }
        catch (...)
        {
            // The current exception exists only while this handler runs, so the conversion has to
            // happen here.
            return BFResult::FromCurrentException().code;
        }
        return BFResult::FromException(nullptr).code;
    };
    EXPECT_EQ(statusOf([] { throw RenderAbortException(); }), 1);
    EXPECT_EQ(statusOf([] { throw std::bad_alloc(); }), -108);
    EXPECT_EQ(statusOf([] { throw RenderException(); }), -1);
    EXPECT_EQ(statusOf([] { throw std::runtime_error("x"); }), -1);
    EXPECT_EQ(statusOf([] { throw 5; }), -1);
    EXPECT_EQ(statusOf([] {}), 0);
}

BFResult CombineAll(std::vector<int> const& codes)
{
    BFResult result;
    for (int code : codes)
        result.Combine(BFResult(code));
    return result;
}

TEST(BFResult, CombiningFollowsPrecedence)
{
    std::vector<int> codes = {1, -1, 0};
    // next_permutation stops at the last sorted order, so an unsorted start would skip some of the
    // 6 orders.
    std::sort(codes.begin(), codes.end());
    do
    {
        EXPECT_EQ(CombineAll(codes).code, -1);
    } while (std::next_permutation(codes.begin(), codes.end()));

    std::vector<int> withOom = {1, -1, 0, -108};
    std::sort(withOom.begin(), withOom.end());
    do
    {
        EXPECT_EQ(CombineAll(withOom).code, -108);
    } while (std::next_permutation(withOom.begin(), withOom.end()));

    EXPECT_EQ(CombineAll({1, 0}).code, 1);
    EXPECT_EQ(CombineAll({0, 1}).code, 1);
    EXPECT_EQ(CombineAll({}).code, 0);
}

TEST(BFResult, CombiningUnknownCodesGivesFailure)
{
    EXPECT_EQ(CombineAll({0, 7}).code, -1);
    // -42 counts as -1, which outranks the abort code 1.
    EXPECT_EQ(CombineAll({1, -42}).code, -1);
    EXPECT_EQ(CombineAll({7, -108}).code, -108);
    EXPECT_EQ(BFResult::Combined(BFResult(3), BFResult(0)).code, -1);
}

} // namespace

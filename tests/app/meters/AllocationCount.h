#pragma once
// Counts the allocations of the calling thread through the global operator new, which this test
// program replaces (AllocationCount.cpp). For checks that a hot path allocates nothing:
//
//   const auto before = qv::test::allocationsOfThisThread();
//   history.append(values, date);
//   EXPECT_EQ(qv::test::allocationsOfThisThread(), before);
#include <cstddef>

namespace qv::test {

std::size_t allocationsOfThisThread();

}  // namespace qv::test

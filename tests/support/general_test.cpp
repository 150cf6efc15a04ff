/*
 * Checks two helpers. PastaAplicacao gives the running program's folder, ending in '/', where a
 * sibling test binary is found executable. IIf returns whichever of its two values the condition
 * picks.
 */
#include "support/general.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

using namespace support;

TEST(PastaAplicacao, IsTheFolderOfTheRunningExecutable) {
  const std::string folder = PastaAplicacao();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(::access((folder + "support_strings_test").c_str(), X_OK), 0) << folder;
}

TEST(IIf, ReturnsACopyOfTheChosenValue) {
  EXPECT_EQ(IIf<std::string>(true, "a", "b"), "a");
  EXPECT_EQ(IIf(false, 1.5, 2.5), 2.5);
  // A "null" value for true comes back as null.
  EXPECT_EQ(IIf<std::optional<int>>(true, std::nullopt, 3), std::nullopt);
}

// The claim of a game controller by one panel, on Windows: a lock on a byte of the claim file far
// past the name of the head whose panel holds it, so that the name can be read while it is held;
// and what stands where the file belongs that is not a regular file is refused untouched.
#include "support/controller_claim.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>

#include "test_folder.h"

namespace {

using windows_test::TestFolder;
using windows_test::Wide;

TEST(ControllerClaim, OneHolderAtATimeAndItsNameIsTold) {
    TestFolder folder;
    ASSERT_TRUE(folder.valid());
    const std::string pad = "Virtual Joystick#1";
    support::ClaimResult first = support::ClaimController(folder.path(), pad, "STUDIO-A");
    ASSERT_TRUE(first.claim) << first.error;

    const support::ClaimResult second = support::ClaimController(folder.path(), pad, "B");
    EXPECT_FALSE(second.claim);
    EXPECT_TRUE(second.heldElsewhere);
    EXPECT_EQ(second.holder, std::optional<std::string>("STUDIO-A"));
    EXPECT_TRUE(second.error.empty()) << second.error;

    // Another controller, or another of the same model, is free.
    EXPECT_TRUE(support::ClaimController(folder.path(), "Virtual Joystick#2", "B").claim);

    first.claim.reset();
    support::ClaimResult again = support::ClaimController(folder.path(), pad, "");
    ASSERT_TRUE(again.claim) << again.error;
    // The new holder's name replaces the old one's, and the panel without a name is told apart
    // from a holder that has not written yet.
    const support::ClaimResult third = support::ClaimController(folder.path(), pad, "C");
    EXPECT_TRUE(third.heldElsewhere);
    EXPECT_EQ(third.holder, std::optional<std::string>(""));
}

TEST(ControllerClaim, WhatIsNotARegularFileIsRefusedUntouched) {
    TestFolder folder;
    ASSERT_TRUE(folder.valid());
    const std::string key = "pad#1";
    const std::string path = folder.Path(support::ClaimFileName(key));

    ASSERT_TRUE(CreateDirectoryW(Wide(path).c_str(), nullptr));
    support::ClaimResult result = support::ClaimController(folder.path(), key, "A");
    EXPECT_FALSE(result.claim);
    EXPECT_FALSE(result.heldElsewhere);
    EXPECT_FALSE(result.error.empty());
    EXPECT_TRUE(RemoveDirectoryW(Wide(path).c_str())) << "the folder was changed";

    // Once it is gone the claim is made there.
    EXPECT_TRUE(support::ClaimController(folder.path(), key, "A").claim);
}

}  // namespace

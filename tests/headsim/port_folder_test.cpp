// The private port folder and $VELOMUX_PORTS.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "port_folder.h"
#include "raw_line.h"

namespace headsim_test {
namespace {

// readlink writes no terminating zero, so the string is built from the count it returns. A missing
// link gives an empty string, which fails the comparisons below.
std::string LinkTarget(const std::string& link) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

TEST(PortFolder, MapsComPortsAndRestoresTheVariable) {
    // An earlier value is set first, so that putting it back can be told from merely unsetting the
    // variable.
    setenv("VELOMUX_PORTS", "/previous/folder", 1);
    std::string path;
    {
        // The folder lives in an inner scope: its destructor runs at the closing brace, and the
        // copied path outlives it for the checks that follow.
        headsim::PortFolder folder;
        path = folder.path();
        ASSERT_STREQ(getenv("VELOMUX_PORTS"), path.c_str());
        folder.map(3, "/dev/pts/99");
        EXPECT_EQ(LinkTarget(path + "/com3"), "/dev/pts/99");
        folder.map(3, "/dev/pts/98");  // mapped again: replaced
        EXPECT_EQ(LinkTarget(path + "/com3"), "/dev/pts/98");
        folder.map(12, "/dev/null");
        EXPECT_EQ(LinkTarget(path + "/com12"), "/dev/null");
    }
    EXPECT_STREQ(getenv("VELOMUX_PORTS"), "/previous/folder");
    EXPECT_NE(access(path.c_str(), F_OK), 0) << "the folder is removed";
    EXPECT_EQ(access("/dev/null", F_OK), 0) << "link targets are left alone";
    // Leaves the environment clear for later tests in this process.
    unsetenv("VELOMUX_PORTS");
}

TEST(PortFolder, UnsetsTheVariableItFoundUnset) {
    unsetenv("VELOMUX_PORTS");
    {
        headsim::PortFolder folder;
        EXPECT_NE(getenv("VELOMUX_PORTS"), nullptr);
    }
    EXPECT_EQ(getenv("VELOMUX_PORTS"), nullptr);
}

}  // namespace
}  // namespace headsim_test

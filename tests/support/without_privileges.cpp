#include "tests/support/without_privileges.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <system_error>

#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace wurlo::test {

#ifdef _WIN32

void runWithoutPrivileges(const std::filesystem::path&, const std::function<void()>& body) {
    body();
}

#else

namespace {

constexpr uid_t kNobody = 65534;

void giveToNobody(const std::filesystem::path& folder) {
    std::error_code ec;
    ASSERT_EQ(lchown(folder.c_str(), kNobody, kNobody), 0) << folder;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        ASSERT_EQ(lchown(it->path().c_str(), kNobody, kNobody), 0) << it->path();
    ASSERT_FALSE(ec) << ec.message();
}

}  // namespace

void runWithoutPrivileges(const std::filesystem::path& handOver, const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    giveToNobody(handOver);
    if (::testing::Test::HasFatalFailure()) return;
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0) << "cannot fork";
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
        body();
        std::fflush(nullptr);
        // _exit: the child must not run the parent's exit handlers.
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the test failed when run as user nobody (wait status " << status << ")";
}

#endif

}  // namespace wurlo::test

#pragma once

// Runs a test's body with the rights of an ordinary user, so that tests of
// missing permissions also run where the tests run as root, as they do in
// CI. As root, the folder `handOver` and everything in it are given to user
// nobody and the body runs in a child process as nobody; a failure there
// fails the calling test. As any other user the body simply runs.

#include <filesystem>
#include <functional>

namespace wurlo::test {

void runWithoutPrivileges(const std::filesystem::path& handOver, const std::function<void()>& body);

}  // namespace wurlo::test

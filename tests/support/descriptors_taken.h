#pragma once

// Takes every free file descriptor while it lives, so that the next open
// fails with EMFILE, as a process at its open-file limit meets it.

#include <unistd.h>

#include <vector>

namespace wurlo::test {

class AllDescriptorsTaken {
public:
    AllDescriptorsTaken() {
        for (;;) {
            const int fd = ::dup(0);
            if (fd < 0) break;
            m_taken.push_back(fd);
        }
    }
    ~AllDescriptorsTaken() {
        for (const int fd : m_taken) ::close(fd);
    }
    AllDescriptorsTaken(const AllDescriptorsTaken&) = delete;
    AllDescriptorsTaken& operator=(const AllDescriptorsTaken&) = delete;

private:
    std::vector<int> m_taken;
};

}  // namespace wurlo::test

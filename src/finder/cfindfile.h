#pragma once

// Placeholder until the finder lands; the class is filled in with the finder.

namespace wurlo {

class cFindFile {
public:
    cFindFile() = default;
};

}  // namespace wurlo

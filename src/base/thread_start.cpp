#include "base/thread_start.h"

#include <atomic>

namespace wurlo {
namespace {

// Thread starts left before refusals begin; negative: no refusal.
std::atomic<int> startsLeft{-1};

}  // namespace

namespace threadstart {

bool allowed() {
    int left = startsLeft.load();
    while (left >= 0) {
        if (left == 0) return false;
        if (startsLeft.compare_exchange_weak(left, left - 1)) return true;
    }
    return true;
}

}  // namespace threadstart

RefuseThreadStarts::RefuseThreadStarts(int starts) {
    startsLeft = starts < 0 ? 0 : starts;
}

RefuseThreadStarts::~RefuseThreadStarts() {
    startsLeft = -1;
}

}  // namespace wurlo

/*
 * Counts the key-downs of one held key and passes steps to stepCallback, as the mode allows.
 * lastKey tells a repeat from a new run, 0 meaning none.
 */
#include "input/cursor_accelerator.h"

namespace {

// The 2nd key-down has 0 repeats before it and steps 2; the 14th has 12 and reaches 6.
int StepFor(int repeatsBefore) {
    if (repeatsBefore >= 12) return 6;
    return 2 + repeatsBefore / 3;
}

}  // namespace

CCursorAccelerator::CCursorAccelerator() : mode(0), lastKey(0), repeatCount(0), stepCallback(nullptr) {}

CCursorAccelerator::~CCursorAccelerator() = default;

void CCursorAccelerator::KeyDown(int key) {
    int step = 1;
    bool deliver = true;
    if (key != lastKey) {
        lastKey = key;
        repeatCount = 0;
    } else if (mode == 0) {
        step = StepFor(repeatCount);
        ++repeatCount;
    } else {
        // The unfinished modes: 1 lets a run's second key-down through with
        // step 1 and stops there.
        deliver = mode == 1 && repeatCount == 0;
        if (repeatCount < 1) ++repeatCount;
    }
    if (mode == 3) deliver = false;
    if (deliver && stepCallback) stepCallback(key, step);
}

void CCursorAccelerator::KeyUp(int) {
    lastKey = 0;
    repeatCount = 0;
}

// lastKey stays, so in mode 0 the held key goes on with step 2, not 1.
void CCursorAccelerator::Reset() { repeatCount = 0; }

void CCursorAccelerator::SetMode(int newMode) {
    mode = newMode;
    lastKey = 0;
    repeatCount = 0;
}

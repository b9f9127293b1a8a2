// Turns the stream of key-downs of a held arrow key into cursor steps that
// grow with the length of the run: 1; 2, 2, 2; 3, 3, 3; ... 6.
#pragma once

typedef int (*CursorStepProc)(int key, int step);

class CCursorAccelerator {
public:
    CCursorAccelerator();
    virtual ~CCursorAccelerator();

    void KeyDown(int key);
    // Any arrow key's release ends the run.
    void KeyUp(int key);
    // Restarts the count of the current run without ending it.
    void Reset();
    // 0 steps as above; 1 passes only the first two key-downs of a run (step
    // 1 each); 3 passes none.
    void SetMode(int mode);

    int mode;
    int lastKey;
    int repeatCount;
    CursorStepProc stepCallback;
};

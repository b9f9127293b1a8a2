// Unsaved work kept in the home as its recovery copy, so that it outlives
// the program's end, a crash, a reload or a tab the browser discards.
#pragma once

// From now on the current device keeps the copy: it is written once input
// pauses, within two seconds of the picture's last change and at most once
// in two seconds, never while input is handled, and removed once the
// picture is saved. With `restore`, the copy an earlier session left comes
// back as the picture, as unsaved work, when the program first waits for
// input; without it, that copy stays for a later start.
void KeepRecoveryCopy(bool restore);

// The program has ended: work still unsaved goes into the copy now.
void FinishRecoveryCopy();

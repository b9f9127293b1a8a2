// Between the launcher and the text module: the font set-up started early.
#pragma once

namespace platform::text {

// Starts reading fontconfig's configuration, most of the text set-up's time,
// on a thread of its own, so that it is done or nearly so when the first
// screen needs a face. Called once the device exists; without it the set-up
// happens when a face is first needed.
void BeginFontSetUp();

}  // namespace platform::text

// The first-frame probe of a program (start-up measurements and smoke tests): with
// LQ_FIRST_FRAME_PROBE set, the program shows its main form, has it painted once, prints
// "first frame" on stdout and ends at once; LQ_FIRST_FRAME_PNG=path also saves what was painted.
#pragma once

namespace forms {

class Form;

// Whether the environment asks for the probe.
bool FirstFrameProbeRequested();

// `form` has been shown: dispatches what is waiting (so it paints), saves the window when asked
// and ends the process without unloading anything. Returns 1 only when the picture cannot be
// saved.
int ProbeFirstFrame(Form& form);

}  // namespace forms

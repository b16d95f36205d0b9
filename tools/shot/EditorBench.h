#pragma once

namespace tessival
{
class TessivalAudioProcessorEditor;
}

namespace tessival::shot
{
/*  Drags the last node of the shown curve up and down for two seconds, one pointer move per
    16 ms tick, and prints the message thread's time per tick: the drag itself, its commits to the
    model and whatever else the editor does in that time. */
void benchmarkDrag (TessivalAudioProcessorEditor&);

/*  What the editor costs, every figure printed: idle and playing at M (frames per second and the
    process's share of a core), the frame time at XL with the demo playing and where it goes,
    and the drag tick at XL. Returns the process's exit status. */
int runEditorBench();
} // namespace tessival::shot

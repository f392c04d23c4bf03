// Puts the whole process back where a fresh start leaves it, so no test depends on the ones before.
#pragma once

// Releases whatever the game's global slots still hold (device holder, match and screen textures,
// meshes, sounds) and gives every game global the value it has when the process starts. Pad
// devices, DirectInput and character models are only forgotten: tests put fakes of their own there.
void ResetGameGlobals();

// ResetGameGlobals, then the stand-in's test controls back to their defaults: no keys held, the real
// clock and program folder, no idle hook, no refused devices, sound output present, no pads, no
// captured message boxes and a fresh window layer. Runs before every test of every program.
void ResetProcessState();

// Releases the real pad devices and DirectInput object a test set up through the program's own pad
// set-up, forgets the pads (JoyWork 0) and unplugs every virtual pad.
void ReleaseGamePads();

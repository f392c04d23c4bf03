// Links between the pad devices and the test hooks.
#pragma once

// While set, CreateDevice fails for the joystick with this SDL instance id.
void PadSetOpenFails(int instanceId, bool fails);

// DirectInput 8 game pads on SDL joysticks and game controllers.
#pragma once

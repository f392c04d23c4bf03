// Game pads.
#pragma once

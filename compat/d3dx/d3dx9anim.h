// D3DX frame hierarchies and animation.
#pragma once

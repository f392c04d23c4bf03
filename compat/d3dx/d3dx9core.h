// D3DX sprite and font.
#pragma once

// D3DX texture files.
#pragma once

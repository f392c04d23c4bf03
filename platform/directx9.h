// The Direct3D device holder and viewports.
#pragma once

// winmm buffered file access (RIFF chunks).
#pragma once

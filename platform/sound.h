// Wave files and sound voices.
#pragma once

// DirectSound 8 on an SDL audio mixer.
#pragma once

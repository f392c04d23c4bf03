// The match scene and its drawing.
#pragma once

// The match step and its controllers.
#pragma once

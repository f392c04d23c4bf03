// Title, option and button-assignment screens.
#pragma once

// Consistency checks of the match state, for tests that step the match world.
#pragma once

#include <string>

// Returns "" when the match state is sound, else a description of every breach found:
// stack links point into Parts, are symmetric, acyclic and absent on carried or fitted parts;
// index fields are in range or -999; a carrying character's part is carried; positions are
// finite and, when onField is true, characters and parts that are not carried stand inside
// the field (-48..48 in x and z).
std::string CheckMatchInvariants(bool onField = true);

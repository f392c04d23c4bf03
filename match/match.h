// Match world and rules.
#pragma once

// Skinned, animated character models.
#pragma once

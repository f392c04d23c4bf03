// Static meshes and textures.
#pragma once

// One endless photo-like scene, a pixel at a time: sky with clouds, hills
// of rock, foliage in front, sensor grain. JPEG files made from it are as
// large as a camera's (about 2 bits a pixel at quality 75), which flat or
// noisy test pictures are not.
#pragma once

#include <cstdint>

// The red, green and blue of the scene's pixel (x, y), y counted from the top.
void PhotoScenePixel(int64_t x, int64_t y, uint8_t* rgb);

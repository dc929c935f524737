/*
 * Builds and destroys a default-constructed Rasterizer, nothing more.
 */
#include <gtest/gtest.h>
#include "platform/raster3d/raster3d.h"
TEST(Smoke, Builds) { platform::raster3d::Rasterizer r; (void)r; }

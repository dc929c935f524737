/*
 * Declares the ground-height lookup that the panel world forwards to the ground hash.
 */
#pragma once

#include <cstdint>

int32_t PanelGroundHeight(int32_t x, int32_t z);

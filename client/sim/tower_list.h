// The towers' energy records; tower_list_least.cpp holds the least form.
#pragma once

namespace TowerList {
void Init();
void Shutdown();
}  // namespace TowerList

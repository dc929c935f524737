// The pod's status word (its S_ bits), its classes and the teams a pod can
// be on.
#pragma once

#include <cstdint>

inline constexpr uint32_t S_STANDING = 1u << 0;
inline constexpr uint32_t S_LONGSHOT = 1u << 1;
inline constexpr uint32_t S_GRACE = 1u << 2;
inline constexpr uint32_t S_STEALTH = 1u << 5;
inline constexpr uint32_t S_ROCKEYE = 1u << 6;
inline constexpr uint32_t S_CLOAK = 1u << 7;
inline constexpr uint32_t S_LOB = 1u << 8;
inline constexpr uint32_t S_MLAY = 1u << 9;
inline constexpr uint32_t S_SGUN = 1u << 10;
inline constexpr uint32_t S_ROCKET = 1u << 11;
inline constexpr uint32_t S_PHAY = 1u << 12;
inline constexpr uint32_t S_SPREADSHOT = 1u << 13;
inline constexpr uint32_t S_TRISHOT = 1u << 14;
inline constexpr uint32_t S_PHAYACTIVE = 1u << 15;
inline constexpr uint32_t S_SHIELDP = 1u << 16;
inline constexpr uint32_t S_SDISRUPT = 1u << 17;
inline constexpr uint32_t S_REFLECT = 1u << 18;
inline constexpr uint32_t S_EXPLOSIVE = 1u << 19;
inline constexpr uint32_t S_TRANSMIT = 1u << 20;
inline constexpr uint32_t S_ONDROPSHIP = 1u << 21;
inline constexpr uint32_t S_HYPERSPEED = 1u << 22;
inline constexpr uint32_t S_HYPERFIRE = 1u << 23;
inline constexpr uint32_t S_HOVERJET = 1u << 24;
inline constexpr uint32_t S_JUMPJET = 1u << 25;
inline constexpr uint32_t S_FIRING = 1u << 26;
inline constexpr uint32_t S_RESONATE = 1u << 27;
inline constexpr uint32_t S_DESCRAMBLER = 1u << 28;
inline constexpr uint32_t S_AUTOREPAIR = 1u << 29;
inline constexpr uint32_t S_RECON = 1u << 31;

inline constexpr int32_t kObserverTeam = 4;
inline constexpr int32_t kPodListId = 16;
inline constexpr int32_t kBayCount = 10;
inline constexpr int32_t kPilotNameSize = 128;
// The world's edge, on x and z.
inline constexpr int32_t kWorldBorder = 400000;
// Pods are created this high above the origin until they are placed.
inline constexpr int32_t kStartHeight = -80000;

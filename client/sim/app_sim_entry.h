// What the program installs in the core's game flow for the pods
// (InstallAppSim).
#pragma once

struct AppSimExports;

namespace AppSimEntry {
const AppSimExports& Exports();
}  // namespace AppSimEntry

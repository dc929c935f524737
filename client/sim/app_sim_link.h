// What the program installs in the core's game flow for the pods
// (InstallAppSim).
#pragma once

struct AppSimCalls;

namespace AppSimLink {
const AppSimCalls& Calls();
}  // namespace AppSimLink

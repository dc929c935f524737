// What the program installs in the core for the pods (InstallPods), kept
// apart from the pod list so that the program's start need not see it.
#pragma once

struct PodEntryPoints;

namespace Pods {
const PodEntryPoints& EntryPoints();
}  // namespace Pods

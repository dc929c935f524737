// What the program installs in the core for the pods (InstallPods), kept
// apart from the pod list so that the program's start need not see it.
#pragma once

struct PodExports;

namespace Pods {
const PodExports& Exports();
}  // namespace Pods

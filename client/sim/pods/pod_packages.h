// Registers the pods as what the module packages read and ask (on), or
// takes them away (off).
#pragma once

void InstallPodPackages(bool on);

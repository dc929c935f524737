// The pods' AI: every pod owns a core through the pods' narrow AI interface;
// this adapter is what the AI library installs in its place.
#pragma once

class Robot;

namespace PodAi {
// Makes every pod created from now on own a real AI core, and gives the
// pods the steering's approach step.
void Install();
// Puts the pods' own do-nothing core back.
void Uninstall();
}  // namespace PodAi

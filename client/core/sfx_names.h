/*
 * Lists every sound-effect wave file name in order, so a sound's number is its position in
 * kSfxNames. Sfx::SoundName turns an index into a name and checks it against kSfxTableSize before
 * Play3D or Play2D use it.
 */
#pragma once

#include <cstdint>

// The sound-effect table: a sound's number is its index here. The client
// plays from it and the sample world's sound writer writes one file per name.
inline constexpr int32_t kSfxTableSize = 113;

// The declared size fixes the count. More than 113 names will not compile, and fewer would leave
// null entries that SoundName returns as nulls. Upper- and lower-case spellings such as
// "ROGER.wav" and "roger.wav" are separate entries with separate numbers.
inline constexpr const char* kSfxNames[kSfxTableSize] = {
    "BIGBOOM.wav",  "YOURSHOT.wav", "THUNDERA.wav", "THUDA.wav",    "SHDWNA.wav",
    "SHDACTA.wav",  "RSHIELD.wav",  "ROGER.wav",    "ROCKET.wav",   "RAIN3A.wav",
    "RAIN2A.wav",   "RAIN1A.wav",   "PWRLOWA.wav",  "PWRILOWA.wav", "POWERD.wav",
    "PODSND2.wav",  "POD.wav",      "PFORBA.wav",   "MYSHOT.wav",   "MODUP.wav",
    "MODDST.wav",   "MODBUMP.wav",  "LEVEL.wav",    "LAND.wav",     "KICKSOME.wav",
    "GRENADE.wav",  "FSHIELD.wav",  "EXPL.wav",     "ENG1.wav",     "DINK.wav",
    "CCITY3.wav",   "CCITY2A.wav",  "CCITY1A.wav",  "BOOM.wav",     "ALERT_01.WAV",
    "ALERT_02.WAV", "ALERT_03.WAV", "ALERT_04.WAV", "DENY_01.WAV",  "DENY_02.WAV",
    "TRACKER.WAV",  "HIT1B.WAV",    "CLUSTER.WAV",  "POP1.WAV",     "POP2.WAV",
    "BIGEXP1.WAV",  "LASER.WAV",    "HIT1.WAV",     "LAZYOU.WAV",   "SHOT.WAV",
    "HVYHIT.WAV",   "MISSILE.WAV",  "EXPLO5.WAV",   "EXPLO9.WAV",   "MORTAR.WAV",
    "EXPLBOT.WAV",  "ROCKSND.WAV",  "ARM1.WAV",     "STARB.WAV",    "TELEPORT.WAV",
    "TOWER7.WAV",   "TOWER2.WAV",   "gauss.wav",    "eject.wav",    "pulse.wav",
    "select.wav",   "deselect.wav", "pickup.wav",   "jstart.wav",   "walk.wav",
    "head.wav",     "hover.wav",    "step.wav",     "collide.wav",  "dropping.wav",
    "copy.wav",     "mayday.wav",   "resupply.wav", "roger.wav",    "tower.wav",
    "unable.wav",   "bolt.wav",     "zap.wav",      "bumpwall.wav", "elevloop.wav",
    "elev-att.wav", "hitsgrnd.wav", "lift-01.wav",  "rain1c.wav",   "rain2c.wav",
    "rain3c.wav",   "thunder1.wav", "thunder2.wav", "glass.wav",    "drop1.wav",
    "drop2.wav",    "drop3.wav",    "glass1.wav",   "glass2.wav",   "glass3.wav",
    "humm.wav",     "jungle1.wav",  "jungle2.wav",  "jungle3.wav",  "wind1.wav",
    "wind2.wav",    "wind3.wav",    "factory1.wav", "factory2.wav", "drip.wav",
    "electric.wav", "repair.wav",   "bless.wav",
};

/*
 * Returns the sample video card list as one constant string with CRLF line ends: comment lines
 * starting with ';', then three NEW_CARD … END_CARD blocks. Each block has a NAME, an ENUM number
 * and DEFAULT_ settings given as TRUE or FALSE, and the second and third add DISABLE_ entries. The
 * pointer refers to a string literal, so it never needs freeing and stays valid for the whole run.
 */
#include "tools/options_data/sample_cards.h"

namespace options_data {

// Our own list of cards. The first is the one the video page falls back to.
const char* sampleVideoCards() {
  return
    "; Known 3D video cards: chipset number, recommended settings and the\r\n"
    "; settings a card cannot run well. Keys are case-sensitive.\r\n"
    "\r\n"
    "NEW_CARD\r\n"
    "NAME 3Dfx Reference Card\r\n"
    "ENUM 1\r\n"
    "DEFAULT_HIRESTEXTURES TRUE\r\n"
    "DEFAULT_8BITTEXTURES FALSE\r\n"
    "DEFAULT_FOG TRUE\r\n"
    "DEFAULT_DYNAMICLIGHTING TRUE\r\n"
    "DEFAULT_SKYDOME TRUE\r\n"
    "DEFAULT_FILTER TRUE\r\n"
    "END_CARD\r\n"
    "\r\n"
    "NEW_CARD\r\n"
    "NAME Budget 3D Accelerator\r\n"
    "ENUM 2\r\n"
    "DEFAULT_HIRESTEXTURES FALSE\r\n"
    "DISABLE_HIRESTEXTURES TRUE\r\n"
    "DEFAULT_8BITTEXTURES TRUE\r\n"
    "DEFAULT_FOG FALSE\r\n"
    "DISABLE_FOG TRUE\r\n"
    "DEFAULT_DYNAMICLIGHTING FALSE\r\n"
    "DEFAULT_SKYDOME TRUE\r\n"
    "DEFAULT_FILTER TRUE\r\n"
    "END_CARD\r\n"
    "\r\n"
    "NEW_CARD\r\n"
    "NAME Combined 2D/3D Board\r\n"
    "ENUM 3\r\n"
    "DEFAULT_HIRESTEXTURES FALSE\r\n"
    "DEFAULT_8BITTEXTURES FALSE\r\n"
    "DEFAULT_FOG TRUE\r\n"
    "DEFAULT_DYNAMICLIGHTING FALSE\r\n"
    "DISABLE_DYNAMICLIGHTING TRUE\r\n"
    "DEFAULT_SKYDOME FALSE\r\n"
    "DEFAULT_FILTER FALSE\r\n"
    "DISABLE_FILTER TRUE\r\n"
    "END_CARD\r\n";
}

}  // namespace options_data

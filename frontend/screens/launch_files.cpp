/*
 * Formats the message for a launch file that could not be written, and derives a client loadout
 * name from a script name.
 */
#include "frontend/screens/launch_files.h"

#include "frontend/screens/message_boxes.h"

void ReportLaunchFileFailure(const std::string& file, int32_t nextState) {
  // An empty name gets a general phrase; any other is quoted.
  const std::string what = file.empty() ? "the squad's file" : "'" + file + "'";
  const std::string text = "Unable to write " + what +
                           ", so the game cannot start. Check that the game's folder can be "
                           "written to and that the disk is not full.";
  ShowMessageBox(text.c_str(), nextState);
}

std::string ClientLoadoutFileName(const std::string& scriptFile) {
  if (scriptFile.size() < 3) return {};
  // Only the last three characters change, so the dot stays.
  return scriptFile.substr(0, scriptFile.size() - 3) + "cfg";
}

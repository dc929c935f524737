/*
 * Program entry: passes the command line, as platform::commandLineTail returns it, to LaunchMain
 * and exits with LaunchMain's result.
 */
#include "launch/launch_helper.h"
#include "platform/os/process.h"

int main(int argc, char** argv) {
  return LaunchMain(platform::commandLineTail(argc, argv));
}

#include "client/core/client_services.h"

#include <ctime>

namespace {
ClientServices gLeastServices;
ClientServices* gServices = &gLeastServices;
}  // namespace

void ClientServices::LocalDate(int32_t* month, int32_t* day) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  *month = local.tm_mon + 1;
  *day = local.tm_mday;
}

ClientServices& clientServices() {
  return *gServices;
}

void setClientServices(ClientServices* services) {
  gServices = services ? services : &gLeastServices;
}

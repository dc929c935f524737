// A pod's request for an item to be delivered to a drop point: checked for
// ownership, kind and, for towers and ground units, a flat and free drop
// point, then handed to the drop requests (or the server).
#pragma once

#include <cstdint>

#include "client/sim/angle_math.h"

class PhysicalObject;

// What the request asks of the pods, the inventory, the towers, the drop
// requests and the network. The defaults do nothing but report
// to the call probe; the owning modules replace them.
class DeliveryServices {
 public:
  virtual ~DeliveryServices() = default;
  virtual bool Paused();
  virtual PhysicalObject* FindPod(int32_t id);
  virtual bool PodCanAct(PhysicalObject* pod);
  virtual WorldPoint PlayerDropPosition();
  virtual int32_t InventoryCount(int32_t team, int32_t type);
  virtual int32_t TowerCount(int32_t team);
  virtual bool TowerWithin(const WorldPoint& point, int32_t radius);
  virtual bool IsArtifact(int32_t type);
  virtual bool AiPointMode();
  virtual void GiveItem(PhysicalObject* pod, int32_t type);
  virtual void SendRequestToServer(int32_t type, const WorldPoint& point);
  virtual void MakeDropRequest(int32_t type, int32_t team, int32_t podId, const WorldPoint& point);
};
// Null puts the default services back. The caller keeps them alive.
void setDeliveryServices(DeliveryServices* services);
bool DeliveryServicesConnected();

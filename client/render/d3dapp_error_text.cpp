#include "client/render/d3dapp_error_text.h"

#include "client/util/directx_error_text.h"

const char* D3DAppErrorText(uint32_t code) {
  // The framework's list has no text for the Z-buffer's video-memory code.
  const char* text = code == 0x887602EAu ? nullptr : DirectXErrorText(code);
  return text ? text : "Unrecognized error value.";
}

// COM initialisation of the calling thread.
#pragma once

#include <cstdint>

namespace vx {

class ComPort {
 public:
  virtual ~ComPort() = default;
  // Initialises COM for the calling thread as a single-threaded apartment; an HRESULT.
  virtual std::int32_t initialize_apartment() = 0;
  // Undoes one initialisation of the calling thread.
  virtual void uninitialize() = 0;
};

}  // namespace vx

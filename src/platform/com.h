// COM initialisation of the calling thread.
#pragma once

namespace vx {

class ComPort {
 public:
  virtual ~ComPort() = default;
  // Initialises COM for the calling thread as a single-threaded apartment; an HRESULT.
  virtual long initialize_apartment() = 0;
  // Undoes one initialisation of the calling thread.
  virtual void uninitialize() = 0;
};

}  // namespace vx

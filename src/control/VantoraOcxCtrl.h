// The control object: the bodies of the fifteen script methods and the life of an instance.
// The COM object of the ActiveX layer owns one and forwards each script call to it.
#pragma once

namespace vx {

class CVantoraOcxCtrl {
 public:
  // Initialises COM for the calling thread as a single-threaded apartment and takes a
  // reference to the two channel locks.
  CVantoraOcxCtrl();
  // Releases the locks and the COM initialisation, unless a debounced request was let
  // through (or the module loaded) less than 2000 ms ago.
  ~CVantoraOcxCtrl();
  CVantoraOcxCtrl(const CVantoraOcxCtrl&) = delete;
  CVantoraOcxCtrl& operator=(const CVantoraOcxCtrl&) = delete;

 private:
  bool m_bComInitialized = false;
};

}  // namespace vx

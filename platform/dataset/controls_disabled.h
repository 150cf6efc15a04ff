#pragma once
// Bound views stop following a client dataset while code walks it, and are told once at the end.

#include "platform/dataset/client_dataset.h"

namespace platform::dataset {

class ControlsDisabled {
 public:
  explicit ControlsDisabled(ClientDataSet& dataSet) : dataSet_(dataSet) { dataSet_.disableControls(); }
  ~ControlsDisabled() { dataSet_.enableControls(); }
  ControlsDisabled(const ControlsDisabled&) = delete;
  ControlsDisabled& operator=(const ControlsDisabled&) = delete;

 private:
  ClientDataSet& dataSet_;
};

}  // namespace platform::dataset

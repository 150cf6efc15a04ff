#pragma once
// Failures of the in-memory datasets, with the platform's messages.

#include <stdexcept>
#include <string>

namespace platform::dataset {

// Any misuse of a dataset: closed, not in edit mode, unknown field or index, bad filter.
class DataSetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value that cannot be converted to the field's type ("'x' is not a valid integer value").
class ConversionError : public DataSetError {
 public:
  using DataSetError::DataSetError;
};

// A data-packet file that cannot be opened, created or read, or whose fields do not match.
class FileError : public DataSetError {
 public:
  using DataSetError::DataSetError;
};

}  // namespace platform::dataset

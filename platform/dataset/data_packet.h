#pragma once
// The client dataset's XML data-packet format, as the platform writes and reads it:
//
//   <?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>
//   <FIELD attrname="CodCalc" fieldtype="i4"/>...</FIELDS><PARAMS/></METADATA>
//   <ROWDATA><ROW CodCalc="1" .../></ROWDATA></DATAPACKET>
//
// (one line in the file). Values are the Windows-1252 bytes themselves, with & < > " '
// escaped; line breaks and other control characters stay as they are. A null value has no
// attribute. Field types: i2 (Smallint), i4 (Integer), string with WIDTH (String),
// bin.hex with SUBTYPE="Text" (Memo).
//
// A packet with a change log (PARAMS CHANGE_LOG, ROW RowState) is read as the rows it ends up
// with: inserted and modified rows count, original versions of modified rows and deleted rows
// do not.

#include <string>
#include <string_view>
#include <vector>

#include "platform/dataset/field.h"

namespace platform::dataset {

struct DataPacket {
  std::vector<FieldDef> fields;
  std::vector<std::vector<Value>> rows;
};

std::string writeDataPacket(const DataPacket& packet);
// Raises FileError naming what is wrong with the packet.
DataPacket readDataPacket(std::string_view bytes);

}  // namespace platform::dataset

#include "document/map_document.h"

namespace quarrix {

MapDocument::~MapDocument() = default;
void MapDocument::open_map(const std::string&) {
  throw IoError("not built", 0);
}
void MapDocument::make_working_copy() {}
void MapDocument::close_map() {}
std::string MapDocument::save_as(const std::string&) {
  return "not built";
}

}  // namespace quarrix

#include "search/search_form.h"

namespace quarrix {

void open_search_form(ProgramState&) {}

}  // namespace quarrix

#include "page.h"

namespace picture {

void writePage(std::ostream& out, const Dialogue& /*dialogue*/, const std::string& before,
               const std::string& after) {
    out << "<!DOCTYPE html>\n" << before << after;
}

}  // namespace picture

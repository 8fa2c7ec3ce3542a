#include "kest/gfx/core/loadreport.h"

namespace kest {

bool D3D_ReportLoadErrors = true;

} // namespace kest

// Whether failed image loads of the Direct3D texture loader are logged
// (D3D_SetReportErrors sets it too). On at start; the engine's self-tests
// switch it off while they make widgets with missing images. A plain process-wide switch, main thread only; builds
// without Direct3D keep it too.
#ifndef KEST_GFX_CORE_LOADREPORT_H
#define KEST_GFX_CORE_LOADREPORT_H

namespace kest {

extern bool D3D_ReportLoadErrors;

} // namespace kest

#endif

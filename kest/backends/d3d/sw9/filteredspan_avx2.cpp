// The filtered spans eight pixels at once. This source alone is built for
// AVX2 (CMakeLists.txt); raster.cpp calls it only where the processor has
// it.
#include "kest/backends/d3d/sw9/filteredspan.h"

namespace kest {
namespace d3d9sw {

#if defined(__AVX2__)
void DrawFilteredSpansAvx2(const CFilterSetup& setup, const CFilterRow* rows, int count)
{
    CFilteredSpan<CLanes256>(setup).Draw(rows, count);
}

bool Avx2SpansBuilt() { return true; }
#else
void DrawFilteredSpansAvx2(const CFilterSetup&, const CFilterRow*, int) {}

bool Avx2SpansBuilt() { return false; }
#endif

} // namespace d3d9sw
} // namespace kest

// The filtered spans eight pixels at once. This source alone is built for
// AVX2 (CMakeLists.txt); raster.cpp calls it only where the processor has
// it.
#include "kest/backends/d3d/sw9/filteredspan.h"

namespace kest {
namespace d3d9sw {

#if defined(__AVX2__)
void DrawFilteredSpanAvx2(const CFilterSetup& setup, std::uint32_t* out, int count, std::int32_t fu,
                          std::int32_t fv)
{
    CFilteredSpan<CLanes256>(setup).Draw(out, count, fu, fv);
}

bool Avx2SpansBuilt() { return true; }
#else
void DrawFilteredSpanAvx2(const CFilterSetup&, std::uint32_t*, int, std::int32_t, std::int32_t) {}

bool Avx2SpansBuilt() { return false; }
#endif

} // namespace d3d9sw
} // namespace kest

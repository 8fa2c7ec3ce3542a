// The calculator on any text: a finite result, never a crash.
#include "fuzz/fuzzsupport.h"

#include "kest/utils/calculator/calculator.h"

#include <cmath>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kest_fuzz::SetUpQuietProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Both calculators are made once per process, so any state they keep carries over to the next
    // input.
    static kest::CCalculator<double> doubles;
    static kest::CCalculator<float> floats;
    // isfinite rejects NaN as well as both infinities, and the abort makes libFuzzer report the
    // input.
    if (!std::isfinite(doubles.Calculate(input))) std::abort();
    if (!std::isfinite(floats.Calculate(input))) std::abort();
    return 0;
}
